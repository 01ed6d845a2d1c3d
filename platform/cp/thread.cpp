// Sleeping, priorities and waiting for threads started by the runtime.
#include "platform/cp/cp.h"
#include "runtime/thread.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <ctime>

namespace {

thread_local void (*tlsWaitService)(void) = nullptr;

// Waits for a thread; a thread with a wait service checks and serves in turns instead of
// blocking, so that what it must answer meanwhile is answered.
RtWaitResult WaitServing(TID* ptid, bool fWait) {
    if (!fWait || tlsWaitService == nullptr) return RtThreadWait(ptid, fWait);
    for (;;) {
        TID tid = *ptid;
        RtWaitResult r = RtThreadWait(&tid, false);
        if (r != RTWAIT_RUNNING) {
            *ptid = tid;
            return r;
        }
        tlsWaitService();
    }
}

// Nice values standing for the priority classes; the delta moves within a class by one nice
// step for every eight levels, at least one step (a higher priority is a lower nice value).
int NiceOfClass(ULONG ulClass, int niceNow) {
    switch (ulClass) {
        case PRTYC_IDLETIME: return 19;
        case PRTYC_REGULAR: return 0;
        case PRTYC_TIMECRITICAL: return -10;
        case PRTYC_FOREGROUNDSERVER: return -5;
        default: return niceNow;
    }
}

int NiceStep(LONG delta) {
    if (delta == 0) return 0;
    int steps = int(delta) / 8;
    if (steps == 0) steps = delta > 0 ? 1 : -1;
    return -steps;
}

// Best effort: a change the host refuses (raising priority without the right) is not an error.
void ApplyNice(long lKernelId, ULONG ulClass, LONG delta) {
    errno = 0;
    int niceNow = getpriority(PRIO_PROCESS, id_t(lKernelId));
    if (niceNow == -1 && errno != 0) return;
    int nice = NiceOfClass(ulClass, niceNow) + NiceStep(delta);
    if (nice < -20) nice = -20;
    if (nice > 19) nice = 19;
    if (nice != niceNow) setpriority(PRIO_PROCESS, id_t(lKernelId), nice);
}

}  // namespace

extern "C" {

APIRET DosSleep(ULONG msec) {
    if (msec == 0) {
        sched_yield();
        return NO_ERROR;
    }
    struct timespec ts{time_t(msec / 1000), long(msec % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return NO_ERROR;
}

APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG PorTid) {
    if (scope > PRTYS_THREAD || ulClass > PRTYC_FOREGROUNDSERVER || delta < -31 || delta > 31)
        return ERROR_INVALID_PARAMETER;
    if (scope == PRTYS_THREAD) {
        long lKernelId = RtThreadKernelId(TID(PorTid));
        if (lKernelId < 0) return ERROR_INVALID_THREADID;
        ApplyNice(lKernelId, ulClass, delta);
        return NO_ERROR;
    }
    if (PorTid != 0) return ERROR_INVALID_PROCID;
    ApplyNice(RtThreadKernelId(1), ulClass, delta);
    return NO_ERROR;
}

void CpSetWaitService(void (*pfnServe)(void)) { tlsWaitService = pfnServe; }

APIRET DosWaitThread(TID* ptid, ULONG option) {
    if (ptid == nullptr || (option != DCWW_WAIT && option != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
    if (*ptid != 0 && RtThreadKernelId(*ptid) == RtThreadKernelId(0)) return ERROR_INVALID_THREADID;
    TID tid = *ptid;
    switch (WaitServing(&tid, option == DCWW_WAIT)) {
        case RTWAIT_ENDED: *ptid = tid; return NO_ERROR;
        case RTWAIT_RUNNING: return ERROR_THREAD_NOT_TERMINATED;
        default: return ERROR_INVALID_THREADID;
    }
}

}  // extern "C"
