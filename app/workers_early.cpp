// The start-up read: the picture named on the command line is read on a thread of its own
// from the first moment, while the window system starts. The main window takes the result
// at once when it is there by the time the file is opened; otherwise the worker's first read
// of the same file waits for it.
#include <atomic>
#include <cstring>

#include "app/workers_internal.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

struct EarlyRead {
    std::atomic<BOOL> fStarted{FALSE};   // cleared by whichever thread takes the result
    std::atomic<BOOL> fDone{FALSE};      // set by the start-up thread when the result is complete
    std::atomic<HWND> hwndNotify{0};     // gets msgNotify when the read ends
    ULONG msgNotify = 0;
    TID tid = 0;
    HEV hevDone = 0;
    CHAR szFileName[CCHMAXPATH] = {};   // host form: names in any form are compared as host paths
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    PREPARED prep = {};
};
EarlyRead g_early;   // written by the start-up thread, then read only by the thread that takes it

// Reads the file and makes its display bitmap while the window system starts: the first
// paint then only copies pixels to the screen.
void ReadThread(void*) {
    g_early.rc = IMPORTBITMAP(g_early.szFileName, &g_early.pbmd, &g_early.idFormat);
    if (g_early.rc == 0) {
        g_early.prep.hbm = MakeDisplayBitmap(0, g_early.pbmd);
        g_early.prep.pbmd = g_early.pbmd;
    }
    g_early.fDone.store(TRUE, std::memory_order_release);
    DosPostEventSem(g_early.hevDone);
    if (HWND hwnd = g_early.hwndNotify.exchange(0)) WinPostMsg(hwnd, g_early.msgNotify, nullptr, nullptr);
}

void Drop() {
    if (g_early.rc != 0) return;
    DropPrepared(&g_early.prep);
    DosFreeMem(g_early.pbmd);
}

// Waits for the read to end and forgets it; TRUE when this thread took it.
BOOL Finish() {
    if (!g_early.fStarted.exchange(FALSE)) return FALSE;
    DosWaitEventSem(g_early.hevDone, SEM_INDEFINITE_WAIT);
    DosCloseEventSem(g_early.hevDone);
    DosWaitThread(&g_early.tid, DCWW_WAIT);
    return TRUE;
}

BOOL SameFile(PCSZ pszFileName) {
    CHAR szHost[CCHMAXPATH];
    return CpHostPath(pszFileName, szHost, sizeof szHost) == NO_ERROR && strcmp(g_early.szFileName, szHost) == 0;
}

// fHeld: the taker keeps the block from now until its display, so that no other block can
// come to its address meanwhile; otherwise the bitmap is matched by the block's fingerprint.
void Hand(PREQUEST preq, PREPARED* pprep, BOOL fHeld) {
    preq->rc = g_early.rc;
    if (g_early.rc != 0) return;
    preq->pbmd = g_early.pbmd;
    preq->idFormat = (LONG)g_early.idFormat;
    *pprep = g_early.prep;
    pprep->fHeld = fHeld;
    if (!fHeld && pprep->hbm) pprep->ullFingerprint = Fingerprint(g_early.pbmd);
}

}  // namespace

void StartEarlyRead(PCSZ pszFileName) {
    if (g_early.fStarted || pszFileName == nullptr) return;
    if (CpHostPath(pszFileName, g_early.szFileName, sizeof g_early.szFileName) != NO_ERROR) return;
    if (DosCreateEventSem(nullptr, &g_early.hevDone, 0, FALSE) != NO_ERROR) return;
    g_early.tid = RtBeginThread(ReadThread, 16384, nullptr);
    if (g_early.tid == (TID)-1) {
        DosCloseEventSem(g_early.hevDone);
        return;
    }
    g_early.fStarted = TRUE;
}

BOOL TakeEarlyRead(PREQUEST preq, PREPARED* pprep) {
    if (!Finish()) return FALSE;
    if (!SameFile(preq->szFileName)) {
        Drop();
        return FALSE;
    }
    Hand(preq, pprep, FALSE);
    return TRUE;
}

BOOL TakeFinishedEarlyRead(PREQUEST preq, PREPARED* pprep) {
    if (!g_early.fStarted || !g_early.fDone.load(std::memory_order_acquire)) return FALSE;
    if (g_early.rc != 0 || !SameFile(preq->szFileName)) return FALSE;
    if (!Finish()) return FALSE;   // the worker took it meanwhile
    Hand(preq, pprep, TRUE);
    return TRUE;
}

BOOL NotifyWhenEarlyReadEnds(PCSZ pszFileName, HWND hwnd, ULONG msg) {
    if (!g_early.fStarted || !SameFile(pszFileName)) return FALSE;
    g_early.msgNotify = msg;
    g_early.hwndNotify.store(hwnd);
    // Ended meanwhile: whichever of the two finds the window still set posts.
    if (g_early.fDone.load(std::memory_order_acquire) && g_early.hwndNotify.exchange(0)) WinPostMsg(hwnd, msg, nullptr, nullptr);
    return TRUE;
}

void DiscardEarlyRead(void) {
    if (Finish()) Drop();
}

HBITMAP TakePreparedBitmap(PREPARED* pprep, const REQUEST* preq) {
    HBITMAP hbm = 0;
    const BITMAPDATAHEADER* pbmd = preq->pbmd;
    if (pprep->hbm && preq->iConvert == 0 && !preq->fRealize && pbmd == pprep->pbmd && (ULONG)preq->cx == pbmd->bmp2.cx &&
        (ULONG)preq->cy == pbmd->bmp2.cy && (pprep->fHeld || Fingerprint(pbmd) == pprep->ullFingerprint)) {
        hbm = pprep->hbm;
        pprep->hbm = 0;
    }
    DropPrepared(pprep);
    return hbm;
}

void DropPrepared(PREPARED* pprep) {
    if (pprep->hbm) GpiDeleteBitmap(pprep->hbm);
    *pprep = PREPARED{};
}
