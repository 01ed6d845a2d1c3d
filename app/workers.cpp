// Starting and stopping the background threads, posting records to them and back, and the
// request records themselves.
#include <cstring>

#include "app/workers.h"
#include "app/workers_internal.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

constexpr ULONG kThreadStack = 16384;

// Starts one thread and waits until it has made its queue; FALSE when it could not.
BOOL StartOne(void (*pfnThread)(void*), PTHREADINFO pti, HEV hev, HWND hwndMain) {
    pti->hevStarted = hev;
    pti->hwndMain = hwndMain;
    // Zero stands for no queue. The thread stores its handle before posting the semaphore, and
    // both the result below and PostQuit test it.
    pti->hmq = 0;
    pti->tid = RtBeginThread(pfnThread, kThreadStack, pti);
    if (pti->tid == (TID)-1) {
        pti->tid = 0;
        return FALSE;
    }
    WinWaitEventSem(hev, SEM_INDEFINITE_WAIT);
    ULONG cPosts;
    // Both threads share this one semaphore. Left posted by the first, it would let the second
    // wait return at once, before the second thread had stored its queue.
    DosResetEventSem(hev, &cPosts);
    // A thread that got no queue ends by itself but keeps its tid, so WaitFor still waits for it.
    return pti->hmq != 0;
}

// Queues WM_QUIT behind the thread's requests; a full queue is retried while it exists.
void PostQuit(const THREADINFO* pti) {
    if (pti->hmq == 0) return;
    while (!WinPostQueueMsg(pti->hmq, WM_QUIT, 0, 0) && WinQueryQueueInfo(pti->hmq, nullptr, 0)) DosSleep(1);
}

void WaitFor(PTHREADINFO pti) {
    if (pti->tid == 0) return;
    DosWaitThread(&pti->tid, DCWW_WAIT);
    pti->tid = 0;
    pti->hmq = 0;
}

}  // namespace

BOOL StartThreads(PTHREADINFO ptiWorker, PTHREADINFO ptiPrint, HWND hwndMain) {
    HEV hev = 0;
    if (DosCreateEventSem(nullptr, &hev, 0, FALSE) != NO_ERROR) return FALSE;
    BOOL fOk = StartOne(WorkerThread, ptiWorker, hev, hwndMain);
    // StartOne stands before && so that the print thread is started even when the worker failed;
    // fOk is TRUE only if both have queues.
    fOk = StartOne(PrintThread, ptiPrint, hev, hwndMain) && fOk;
    DosCloseEventSem(hev);
    ptiWorker->hevStarted = ptiPrint->hevStarted = 0;
    DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 1, 0);
    return fOk;
}

// Both quits are posted before the first wait, so the two threads work off their queues side by
// side.
void StopThreads(PTHREADINFO ptiWorker, PTHREADINFO ptiPrint) {
    PostQuit(ptiWorker);
    PostQuit(ptiPrint);
    WaitFor(ptiWorker);
    WaitFor(ptiPrint);
}

// The queue must exist, so call this only once the thread has started. After the post the record
// must stay allocated until the thread sends it back.
void PostRequest(const THREADINFO* pti, ULONG msg, PVOID pRecord) {
    while (!WinPostQueueMsg(pti->hmq, msg, MPFROMP(pRecord), 0)) DosSleep(1);
}

BOOL PostResult(HAB hab, HWND hwndMain, ULONG msg, PVOID pRecord) {
    for (;;) {
        if (WinPostMsg(hwndMain, msg, MPFROMP(pRecord), 0)) return TRUE;
        // Only a full queue clears by waiting; a main window already being destroyed (the
        // program ends while this job ran) never takes the result.
        if (ERRORIDERROR(WinGetLastError(hab)) != PMERR_QUEUE_FULL) return FALSE;
        DosSleep(1);
    }
}

void FillErrorInfo(HAB hab, LONG rc, PERRINFO* pperrinfo) {
    *pperrinfo = rc == ERR_PMCALL ? WinGetErrorInfo(hab) : nullptr;
}

// ---- Records ------------------------------------------------------------------------------

PREQUEST NewRequest(void) {
    auto* preq = static_cast<PREQUEST>(RTALLOC(sizeof(REQUEST)));
    // FreeRequest and the display job test pointers and handles that may never have been set, so
    // these must start as 0.
    memset(preq, 0, sizeof(REQUEST));
    return preq;
}

static void CopyName(PSZ pszTo, PCSZ pszFrom) {
    // strncpy writes no terminator when the name fills the space, hence the explicit one; longer
    // names are cut to CCHMAXPATH - 1 characters.
    strncpy(pszTo, pszFrom, CCHMAXPATH - 1);
    pszTo[CCHMAXPATH - 1] = '\0';
}

PREQUEST NewReadRequest(PCSZ pszFileName) {
    PREQUEST preq = NewRequest();
    CopyName(preq->szFileName, pszFileName);
    return preq;
}

PREQUEST NewSaveRequest(ULONG id, PBITMAPDATAHEADER pbmd, LONG iConvert, LONG idFormat, PCSZ pszFileName) {
    PREQUEST preq = NewRequest();
    preq->id = id;
    // Only the pointer is stored, here and in the display and copy requests: the block must stay
    // allocated until the result is back.
    preq->pbmd = pbmd;
    preq->iConvert = iConvert;
    preq->idFormat = idFormat;
    CopyName(preq->szFileName, pszFileName);
    return preq;
}

PREQUEST NewDisplayRequest(ULONG id, PBITMAPDATAHEADER pbmd, LONG iConvert, BOOL fRealize, LONG cx, LONG cy) {
    PREQUEST preq = NewRequest();
    preq->id = id;
    preq->pbmd = pbmd;
    preq->iConvert = iConvert;
    preq->fRealize = fRealize;
    preq->cx = cx;
    preq->cy = cy;
    return preq;
}

PREQUEST NewCopyRequest(ULONG id, PBITMAPDATAHEADER pbmd, LONG iConvert, ULONG ulClipFormat) {
    PREQUEST preq = NewRequest();
    preq->id = id;
    preq->pbmd = pbmd;
    preq->iConvert = iConvert;
    preq->ulClipFormat = ulClipFormat;
    return preq;
}

PREQUEST NewClipboardRequest(ULONG ulClipFormat, ULONG msgResult, ULONG idCommand) {
    PREQUEST preq = NewRequest();
    preq->ulClipFormat = ulClipFormat;
    preq->msgResult = msgResult;
    preq->idCommand = idCommand;
    return preq;
}

// The picture block, bitmap and palette are not freed here; whoever holds the record must take or
// free them first.
void FreeRequest(PREQUEST preq) {
    if (preq == nullptr) return;
    if (preq->perrinfo) WinFreeErrorInfo(preq->perrinfo);
    RTFREE(preq);
}

PPRINTJOB NewPrintJob(const PRINTJOB* pjOptions, ULONG id, PBITMAPDATAHEADER pbmd) {
    auto* pjob = static_cast<PPRINTJOB>(RTALLOC(sizeof(PRINTJOB)));
    *pjob = *pjOptions;
    // The copied options may carry an earlier result. An error pointer kept from them could be
    // freed twice, once through FreePrintJob.
    pjob->rc = 0;
    pjob->perrinfo = nullptr;
    pjob->id = id;
    pjob->pbmd = pbmd;
    return pjob;
}

void FreePrintJob(PPRINTJOB pjob) {
    if (pjob == nullptr) return;
    if (pjob->perrinfo) WinFreeErrorInfo(pjob->perrinfo);
    RTFREE(pjob);
}
