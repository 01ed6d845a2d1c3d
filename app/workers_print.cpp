// The print thread: runs print jobs one at a time in posting order, always on the unconverted
// master the job names.
#include "app/workers_internal.h"
#include "platform/cp/cp.h"

// The printing export comes with the image library's print work; until it is linked in, a
// job fails with the window-system result.
extern "C" LONG PRINTBITMAP(HAB hab, PBITMAPDATAHEADER pbmd, PCSZ pszQueue, PCSZ pszComment, BYTE bResolution,
                            LONG lBorder, LONG lArea, LONG lRed, LONG lGreen, LONG lBlue, LONG lBrightness,
                            BOOL fSharpen, BOOL fColor) __attribute__((weak));

namespace {

void Print(HAB hab, PPRINTJOB pjob) {
    if (&PRINTBITMAP == nullptr) {
        pjob->rc = ERR_PMCALL;
        pjob->perrinfo = nullptr;
        return;
    }
    pjob->rc = PRINTBITMAP(hab, pjob->pbmd, pjob->szQueue, pjob->szDocument, pjob->bResolution, pjob->lBorder,
                           pjob->lArea, pjob->lRed, pjob->lGreen, pjob->lBlue, pjob->lBrightness, pjob->fSharpen,
                           pjob->fColor);
    FillErrorInfo(hab, pjob->rc, &pjob->perrinfo);
}

}  // namespace

void PrintThread(void* pvThreadInfo) {
    auto* pti = static_cast<PTHREADINFO>(pvThreadInfo);
    HWND hwndMain = pti->hwndMain;
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    pti->hmq = hmq;
    DosPostEventSem(pti->hevStarted);
    if (hmq == 0) {
        WinTerminate(hab);
        return;
    }
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) {
        if (qmsg.msg != UM_PRINT) continue;
        auto* pjob = static_cast<PPRINTJOB>(PVOIDFROMMP(qmsg.mp1));
        Print(hab, pjob);
        if (!PostResult(hab, hwndMain, UM_PRINTDONE, pjob)) FreePrintJob(pjob);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
