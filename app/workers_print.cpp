// The print thread: runs print jobs one at a time in posting order, always on the unconverted
// master the job names.
#include "app/workers_internal.h"
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"

namespace {

void Print(HAB hab, PPRINTJOB pjob) {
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
    // StartOne reads this as soon as it wakes, so it is stored before the post. The post comes
    // even without a queue, or StartOne would wait forever.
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
        // After a successful post the record belongs to the main window and must not be touched
        // here. Otherwise it is freed, but not the picture block, which the job only points to.
        if (!PostResult(hab, hwndMain, UM_PRINTDONE, pjob)) FreePrintJob(pjob);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
