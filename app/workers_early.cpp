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
};
EarlyRead g_early;   // written by the start-up thread, then read only by the worker

void ReadThread(void*) {
    g_early.rc = IMPORTBITMAP(g_early.szFileName, &g_early.pbmd, &g_early.idFormat);
    DosPostEventSem(g_early.hevDone);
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

BOOL TakeEarlyRead(PREQUEST preq) {
    if (!Finish()) return FALSE;
    CHAR szHost[CCHMAXPATH];
    if (CpHostPath(preq->szFileName, szHost, sizeof szHost) != NO_ERROR || strcmp(g_early.szFileName, szHost) != 0) {
        if (g_early.rc == 0) DosFreeMem(g_early.pbmd);
        return FALSE;
    }
    preq->rc = g_early.rc;
    if (g_early.rc == 0) {
        preq->pbmd = g_early.pbmd;
        preq->idFormat = (LONG)g_early.idFormat;
    }
    return TRUE;
}

void DiscardEarlyRead(void) {
    if (Finish() && g_early.rc == 0) DosFreeMem(g_early.pbmd);
}
