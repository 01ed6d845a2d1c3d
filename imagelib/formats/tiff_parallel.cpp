// Strips spread over a few threads. Strips are independent streams, so each thread takes the
// next strip from a shared counter until none is left or one has failed; the result is the
// failure of the lowest failing strip, as a strip-by-strip loop would return it.
#include <atomic>
#include <system_error>
#include <thread>
#include "imagelib/formats/tiff.h"

namespace {

// A thread is worth starting for about this much work; less is done faster by the caller.
const uint64_t CB_WORK_PER_THREAD = 256 * 1024;

struct STRIPWORK {
    ULONG cStrips;
    PFNSTRIP pfnStrip;
    void* pv;
    std::atomic<ULONG> sNext{0};
    std::atomic<ULONG> sFailed{~0u};   // the lowest strip that failed so far
    LONG arcThread[C_STRIP_THREADS_MAX] = {};
    ULONG asFailedThread[C_STRIP_THREADS_MAX] = {};
};

void RunStrips(STRIPWORK* pw, ULONG iThread) {
    pw->asFailedThread[iThread] = ~0u;
    for (;;) {
        ULONG s = pw->sNext.fetch_add(1, std::memory_order_relaxed);
        if (s >= pw->cStrips || s > pw->sFailed.load(std::memory_order_relaxed)) return;
        LONG rc = pw->pfnStrip(pw->pv, s, iThread);
        if (!rc) continue;
        pw->arcThread[iThread] = rc;
        pw->asFailedThread[iThread] = s;
        ULONG sSeen = pw->sFailed.load(std::memory_order_relaxed);
        while (s < sSeen && !pw->sFailed.compare_exchange_weak(sSeen, s, std::memory_order_relaxed)) {}
        return;
    }
}

}  // namespace

ULONG StripThreadCount(ULONG cStrips, uint64_t cbWork) {
    uint64_t c = cbWork / CB_WORK_PER_THREAD;
    ULONG cProcessors = std::thread::hardware_concurrency();
    if (cProcessors && c > cProcessors) c = cProcessors;
    if (c > C_STRIP_THREADS_MAX) c = C_STRIP_THREADS_MAX;
    if (c > cStrips) c = cStrips;
    return c ? (ULONG)c : 1;
}

LONG ForEachStrip(ULONG cStrips, ULONG cThreads, PFNSTRIP pfnStrip, void* pv) {
    STRIPWORK w;
    w.cStrips = cStrips;
    w.pfnStrip = pfnStrip;
    w.pv = pv;
    std::thread aThreads[C_STRIP_THREADS_MAX];
    ULONG cStarted = 1;
    // A thread that cannot be started leaves its share to the others.
    for (; cStarted < cThreads && cStarted < C_STRIP_THREADS_MAX; cStarted++) {
        try {
            aThreads[cStarted] = std::thread(RunStrips, &w, cStarted);
        } catch (const std::system_error&) {
            break;
        }
    }
    RunStrips(&w, 0);
    for (ULONG i = 1; i < cStarted; i++) aThreads[i].join();
    ULONG sFailed = w.sFailed.load();
    for (ULONG i = 0; sFailed != ~0u && i < cStarted; i++) {
        if (w.asFailedThread[i] == sFailed) return w.arcThread[i];
    }
    return 0;
}
