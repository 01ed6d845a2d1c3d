// The worker thread: reads and saves files, builds display bitmaps and copies pictures to the
// clipboard, one request at a time in posting order. Converting is the costly step, so the
// worker keeps the last converted picture (one master, one mode) for the display, a following
// save and a following copy.
#include <cstring>

#include "app/workers_internal.h"
#include "platform/cp/cp.h"

namespace {

struct Worker {
    HAB hab = 0;
    HMQ hmq = 0;
    HWND hwndMain = 0;
    HDC hdc = 0;
    HPS hps = 0;
    BITMAPINFOHEADER2 bmp2Device{};
    // The conversion cache.
    PBITMAPDATAHEADER pbmdCached = nullptr;
    ULONG idCached = 0;
    LONG iCachedMode = 0;
    PREPARED prep{};   // display bitmap made ahead for the block just read
};

void OpenPresentationSpace(Worker* pw) {
    pw->hdc = DevOpenDC(pw->hab, OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL sizl{0, 0};
    pw->hps = GpiCreatePS(pw->hab, pw->hdc, &sizl, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
    LONG alFormats[2] = {1, 8};
    GpiQueryDeviceBitmapFormats(pw->hps, 2, alFormats);
    pw->bmp2Device.cbFix = sizeof(BITMAPINFOHEADER2);
    pw->bmp2Device.cPlanes = (USHORT)alFormats[0];
    pw->bmp2Device.cBitCount = (USHORT)alFormats[1];
}

void EmptyCache(Worker* pw) {
    if (pw->pbmdCached) DosFreeMem(pw->pbmdCached);
    pw->pbmdCached = nullptr;
    pw->idCached = 0;
}

// The picture a save, display or copy works on: the master itself in mode 0, else its
// converted copy, from the cache when it holds this master in this mode. pfCancel is read
// between rows while converting; a display cancelled meanwhile leaves the cache empty and
// gets no picture.
LONG ChoosePicture(Worker* pw, PREQUEST preq, volatile ULONG* pfCancel, PBITMAPDATAHEADER* ppbmd) {
    if (pw->pbmdCached && (preq->id != pw->idCached || preq->iConvert == 0 || preq->iConvert != pw->iCachedMode))
        EmptyCache(pw);
    pw->iCachedMode = preq->iConvert;
    *ppbmd = nullptr;
    if (preq->iConvert == 0) {
        *ppbmd = preq->pbmd;
        return 0;
    }
    if (pw->pbmdCached) {
        *ppbmd = pw->pbmdCached;
        return 0;
    }
    PBITMAPDATAHEADER pbmdCopy;
    LONG rc = DUPLICATEBITMAP(preq->pbmd, &pbmdCopy);
    if (rc != 0) return rc;
    CONVERTBITMAP(pbmdCopy, (ULONG)preq->iConvert, pfCancel);
    if (*pfCancel) {
        DosFreeMem(pbmdCopy);
        return 0;
    }
    DosSetMem(pbmdCopy, pbmdCopy->cbSize, PAG_READ | PAG_EXECUTE);
    pw->pbmdCached = pbmdCopy;
    pw->idCached = preq->id;
    *ppbmd = pbmdCopy;
    return 0;
}

volatile ULONG* CancelFlagOf(PREQUEST preq) { return reinterpret_cast<volatile ULONG*>(&preq->fCancel); }

// ---- Read and save ------------------------------------------------------------------------

void Read(Worker* pw, PREQUEST preq) {
    DropPrepared(&pw->prep);
    if (!TakeEarlyRead(preq, &pw->prep)) {
        ULONG idFormat = 0;
        preq->rc = IMPORTBITMAP(preq->szFileName, &preq->pbmd, &idFormat);
        preq->idFormat = (LONG)idFormat;
    }
    FillErrorInfo(pw->hab, preq->rc, &preq->perrinfo);
}

void Save(Worker* pw, PREQUEST preq) {
    volatile ULONG fNever = 0;
    PBITMAPDATAHEADER pbmd;
    preq->rc = ChoosePicture(pw, preq, &fNever, &pbmd);
    if (preq->rc == 0) preq->rc = EXPORTBITMAP(pbmd, (ULONG)preq->idFormat, preq->szFileName);
    FillErrorInfo(pw->hab, preq->rc, &preq->perrinfo);
}

// ---- Display ------------------------------------------------------------------------------

LONG BuildBitmap(Worker* pw, PREQUEST preq, PBITMAPDATAHEADER pbmd) {
    PBITMAPDATAHEADER pbmdScaled = nullptr;
    if ((ULONG)preq->cx != pbmd->bmp2.cx || (ULONG)preq->cy != pbmd->bmp2.cy) {
        LONG rc = RESIZEBITMAP(pbmd, &pbmdScaled, (ULONG)preq->cx, (ULONG)preq->cy);
        if (rc != 0) return rc;
        pbmd = pbmdScaled;
    }
    preq->hbm = MakeDisplayBitmap(pw->hps, pbmd);
    if (pbmdScaled) DosFreeMem(pbmdScaled);
    return preq->hbm ? 0 : ERR_PMCALL;
}

void Display(Worker* pw, PREQUEST preq) {
    if ((preq->hbm = TakePreparedBitmap(&pw->prep, preq)) != 0) {
        preq->rc = 0;
        return;
    }
    PBITMAPDATAHEADER pbmd;
    preq->rc = ChoosePicture(pw, preq, CancelFlagOf(preq), &pbmd);
    if (preq->rc == 0 && !preq->fCancel) {
        if (preq->fRealize) {
            ULONG cColors = pbmd->bmp2.cclrUsed ? pbmd->bmp2.cclrUsed : 1;
            preq->hpal = GpiCreatePalette(pw->hab, LCOL_OVERRIDE_DEFAULT_COLORS, LCOLF_CONSECRGB, cColors,
                                          reinterpret_cast<const ULONG*>(pbmd->argbColor));
            if (preq->hpal) GpiSelectPalette(pw->hps, preq->hpal);
            else preq->rc = ERR_PMCALL;
        }
        if (preq->rc == 0) preq->rc = BuildBitmap(pw, preq, pbmd);
        if (preq->hpal) {
            GpiSelectPalette(pw->hps, 0);
            if (preq->rc != 0) {
                GpiDeletePalette(preq->hpal);
                preq->hpal = 0;
            }
        }
    }
    FillErrorInfo(pw->hab, preq->rc, &preq->perrinfo);
}

// ---- Copy ---------------------------------------------------------------------------------

// Puts the bitmap and the block's copy on the clipboard, which takes each one it accepts (the
// handle is then set to 0); on failure the clipboard is left empty.
LONG FillClipboard(Worker* pw, HBITMAP* phbm, PVOID* ppvShared, ULONG ulClipFormat) {
    if (!WinOpenClipbrd(pw->hab)) return ERR_PMCALL;
    WinEmptyClipbrd(pw->hab);
    LONG rc = ERR_PMCALL;
    if (WinSetClipbrdData(pw->hab, *phbm, CF_BITMAP, CFI_HANDLE)) {
        *phbm = 0;
        if (WinSetClipbrdData(pw->hab, reinterpret_cast<LHANDLE>(*ppvShared), ulClipFormat, CFI_POINTER)) {
            *ppvShared = nullptr;
            rc = 0;
        }
    }
    if (rc != 0) WinEmptyClipbrd(pw->hab);
    WinCloseClipbrd(pw->hab);
    return rc;
}

// The picture goes to the clipboard as a system bitmap and, for this program, as a copy of
// its block in the private format.
void Copy(Worker* pw, PREQUEST preq) {
    volatile ULONG fNever = 0;
    PBITMAPDATAHEADER pbmd;
    preq->rc = ChoosePicture(pw, preq, &fNever, &pbmd);
    PVOID pvShared = nullptr;
    HBITMAP hbm = 0;
    if (preq->rc == 0)
        preq->rc = (LONG)DosAllocSharedMem(&pvShared, nullptr, pbmd->cbSize, OBJ_GIVEABLE | PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (preq->rc == 0) {
        memcpy(pvShared, pbmd, BITMAPDATA_HEADER_PAGE);
        memcpy(static_cast<PBYTE>(pvShared) + BITMAPDATA_HEADER_SIZE, BlockPixels(pbmd), pbmd->bmp2.cbImage);
        preq->rc = LOADBITMAP(pw->hab, pbmd, &hbm);
        if (preq->rc == 0) preq->rc = FillClipboard(pw, &hbm, &pvShared, preq->ulClipFormat);
    }
    if (hbm) GpiDeleteBitmap(hbm);
    if (pvShared) DosFreeMem(pvShared);
    FillErrorInfo(pw->hab, preq->rc, &preq->perrinfo);
}

// ---- The thread ---------------------------------------------------------------------------

// A result the main window can no longer take: what the worker made for it goes.
void Discard(ULONG msgDone, PREQUEST preq) {
    if ((msgDone == UM_LOADDONE || msgDone == UM_READCLIPBOARD) && preq->rc == 0 && preq->pbmd) DosFreeMem(preq->pbmd);
    if (msgDone == UM_DISPLAYDONE) {
        if (preq->hbm) GpiDeleteBitmap(preq->hbm);
        if (preq->hpal) GpiDeletePalette(preq->hpal);
    }
    FreeRequest(preq);
}

void ReadClipboardJob(Worker* pw, PREQUEST preq) { ReadClipboard(pw->hab, preq); }

struct Job {
    ULONG msg, msgDone;   // msgDone 0: the request names its result message
    void (*pfn)(Worker*, PREQUEST);
};
constexpr Job kJobs[] = {
    {UM_READFILE, UM_LOADDONE, Read},
    {UM_SAVEFILE, UM_SAVEDONE, Save},
    {UM_DISPLAY, UM_DISPLAYDONE, Display},
    {UM_COPY, UM_COPYDONE, Copy},
    {UM_READCLIPBOARD, 0, ReadClipboardJob},
};

void Handle(Worker* pw, const QMSG& qmsg) {
    for (const Job& job : kJobs) {
        if (qmsg.msg != job.msg) continue;
        auto* preq = static_cast<PREQUEST>(PVOIDFROMMP(qmsg.mp1));
        job.pfn(pw, preq);
        const ULONG msgDone = job.msgDone ? job.msgDone : preq->msgResult;
        if (!PostResult(pw->hab, pw->hwndMain, msgDone, preq)) Discard(msgDone, preq);
        return;
    }
}

}  // namespace

// The display bitmap keeps the picture's own 8-bit palette form: the window system turns only
// the rectangle being painted into screen pixels, so the bitmap takes a quarter of the memory
// of a true-colour one and builds with a copy of the rows.
HBITMAP MakeDisplayBitmap(HPS hps, PBITMAPDATAHEADER pbmd) {
    BITMAPINFOHEADER2 bmp2 = pbmd->bmp2;
    bmp2.cbFix = sizeof(BITMAPINFOHEADER2);
    return GpiCreateBitmap(hps, &bmp2, CBM_INIT, BlockPixels(pbmd), reinterpret_cast<PBITMAPINFO2>(&pbmd->bmp2));
}

// FNV-1a over the header page and the pixels, eight bytes a step.
uint64_t Fingerprint(const BITMAPDATAHEADER* pbmd) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const BYTE* pb, size_t cb) {
        size_t i = 0;
        for (uint64_t w; i + 8 <= cb; i += 8) {
            memcpy(&w, pb + i, 8);
            h = (h ^ w) * 1099511628211ull;
        }
        for (; i < cb; ++i) h = (h ^ pb[i]) * 1099511628211ull;
    };
    mix(reinterpret_cast<const BYTE*>(pbmd), BITMAPDATA_HEADER_PAGE);
    mix(BlockPixels(pbmd), pbmd->bmp2.cbImage);
    return h;
}

void WorkerThread(void* pvThreadInfo) {
    auto* pti = static_cast<PTHREADINFO>(pvThreadInfo);
    Worker w;
    w.hwndMain = pti->hwndMain;
    w.hab = WinInitialize(0);
    w.hmq = WinCreateMsgQueue(w.hab, 0);
    pti->hmq = w.hmq;
    DosPostEventSem(pti->hevStarted);
    if (w.hmq == 0) {
        WinTerminate(w.hab);
        return;
    }
    OpenPresentationSpace(&w);
    QMSG qmsg;
    while (WinGetMsg(w.hab, &qmsg, 0, 0, 0)) Handle(&w, qmsg);
    EmptyCache(&w);
    DropPrepared(&w.prep);
    DiscardEarlyRead();
    GpiDestroyPS(w.hps);
    DevCloseDC(w.hdc);
    WinDestroyMsgQueue(w.hmq);
    WinTerminate(w.hab);
}
