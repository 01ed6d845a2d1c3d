// The start-up read: the picture named on the command line is read on a thread of its own
// from the first moment, while the window system starts, and handed to the worker's first
// read of the same file.
#include <cstring>

#include "app/workers_internal.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

struct EarlyRead {
    BOOL fStarted = FALSE;
    TID tid = 0;
    HEV hevDone = 0;
    CHAR szFileName[CCHMAXPATH] = {};   // host form: names in any form are compared as host paths
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    PREPARED prep = {};
};
EarlyRead g_early;   // written by the start-up thread, then read only by the worker

// Reads the file and makes its display bitmap while the window system starts: the first
// paint then only copies pixels to the screen.
void ReadThread(void*) {
    g_early.rc = IMPORTBITMAP(g_early.szFileName, &g_early.pbmd, &g_early.idFormat);
    if (g_early.rc == 0) {
        g_early.prep.hbm = MakeDisplayBitmap(0, g_early.pbmd);
        g_early.prep.pbmd = g_early.pbmd;
        g_early.prep.ullFingerprint = Fingerprint(g_early.pbmd);
    }
    DosPostEventSem(g_early.hevDone);
}

void Drop() {
    if (g_early.rc != 0) return;
    if (g_early.prep.hbm) GpiDeleteBitmap(g_early.prep.hbm);
    DosFreeMem(g_early.pbmd);
}

// Waits for the read to end and forgets it; TRUE when it was started.
BOOL Finish() {
    if (!g_early.fStarted) return FALSE;
    g_early.fStarted = FALSE;
    DosWaitEventSem(g_early.hevDone, SEM_INDEFINITE_WAIT);
    DosCloseEventSem(g_early.hevDone);
    DosWaitThread(&g_early.tid, DCWW_WAIT);
    return TRUE;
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
    CHAR szHost[CCHMAXPATH];
    if (CpHostPath(preq->szFileName, szHost, sizeof szHost) != NO_ERROR || strcmp(g_early.szFileName, szHost) != 0) {
        Drop();
        return FALSE;
    }
    preq->rc = g_early.rc;
    if (g_early.rc == 0) {
        preq->pbmd = g_early.pbmd;
        preq->idFormat = (LONG)g_early.idFormat;
        *pprep = g_early.prep;
    }
    return TRUE;
}

void DiscardEarlyRead(void) {
    if (Finish()) Drop();
}
