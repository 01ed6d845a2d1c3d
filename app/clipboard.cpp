// Clipboard exchange (Copy, Paste, Peek), and Crop and Merge, which place a rectangle on the
// picture with the tracking rectangle. The copying itself runs on the worker; reads happen
// here, the program's own format preferred, and a block in that format from another process
// is checked field by field before anything uses it.
#include "app/clipboard.h"

#include <cstring>

#include "app/mainwnd_internal.h"
#include "platform/cp/cp.h"

#ifndef BITMAP_MAX_PIXELS
#define BITMAP_MAX_PIXELS (1ull << 28)
#endif

namespace {
constexpr ULONG kHeaderBytes = sizeof(BITMAPDATAHEADER);   // the pixels start here

ULONG StrideOf(ULONG cx) { return (cx + 3) & ~3u; }

// ---- Reading the clipboard -------------------------------------------------------------------

// The program's own format: a copy of the block, when the block is sound.
LONG ReadOwnFormat(PWINDATA pw, PBITMAPDATAHEADER* ppbmd) {
    auto* pb = reinterpret_cast<const BYTE*>(WinQueryClipbrdData(pw->hab, pw->atomClipboard));
    ULONG cb = 0;
    if (pb == nullptr || !PmQueryClipbrdDataLength(pw->hab, pw->atomClipboard, &cb) || !ClipboardBlockValid(pb, cb))
        return ERR_PMCALL;
    auto* pbmdClip = reinterpret_cast<PBITMAPDATAHEADER>(const_cast<BYTE*>(pb));
    LONG rc = DUPLICATEBITMAP(pbmdClip, ppbmd);
    if (rc == 0) (*ppbmd)->ulColorMode = DETERMINEPALETTE(*ppbmd);   // not taken on trust
    return rc;
}

struct Unload {
    HAB hab;
    HBITMAP hbm;
    PBITMAPDATAHEADER pbmd;
    LONG rc;
};

// The system bitmap; reducing a true-colour picture to 256 colours takes a moment, so it runs
// beside the interface thread, which keeps painting.
LONG ReadSystemBitmap(PWINDATA pw, PBITMAPDATAHEADER* ppbmd) {
    Unload u{pw->hab, WinQueryClipbrdData(pw->hab, CF_BITMAP), nullptr, ERR_PMCALL};
    if (u.hbm == 0) return ERR_PMCALL;
    PmRunBeside([](PVOID pv) {
        auto* pu = static_cast<Unload*>(pv);
        pu->rc = UNLOADBITMAP(pu->hab, pu->hbm, &pu->pbmd);
    }, &u);
    if (u.rc == 0) *ppbmd = u.pbmd;
    return u.rc;
}

// Reads the clipboard into a new block; the result and, for -1, the error information go into
// the request.
void ReadClipboard(PWINDATA pw, PREQUEST preq) {
    preq->pbmd = nullptr;
    LONG rc = ERR_PMCALL;
    if (WinOpenClipbrd(pw->hab)) {
        rc = ReadOwnFormat(pw, &preq->pbmd);
        if (rc != 0) rc = ReadSystemBitmap(pw, &preq->pbmd);
        PERRINFO perrinfo = rc == ERR_PMCALL ? WinGetErrorInfo(pw->hab) : nullptr;
        WinCloseClipbrd(pw->hab);
        preq->perrinfo = perrinfo;
    } else {
        preq->perrinfo = WinGetErrorInfo(pw->hab);
    }
    preq->rc = rc;
}

void ShowError(HWND hwnd, PCSZ pszText, LONG rc, PERRINFO perrinfo) {
    SETERRORMESSAGE(hwnd, "Lumivane - Error", pszText, static_cast<ULONG>(rc), perrinfo);
}

// ---- Commands ------------------------------------------------------------------------------

void Copy(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    ULONG id = pw->aidLevel[pw->cEdits];
    PBITMAPDATAHEADER pbmd = MasterLock(pw, id);
    PostRequest(&pw->tiWorker, UM_COPY, NewCopyRequest(id, pbmd, pw->iConvert, pw->atomClipboard));
    if (pw->cCopies++ == 0) SetStatusFlags(hwnd, pw, ST_COPYING, 0);
}

void Paste(HWND hwnd, PWINDATA pw) {
    if (pw->fsStatus & ST_LOADMASK) return;
    WinSendMsg(hwnd, UM_CLOSEDOC, nullptr, nullptr);
    SetStatusFlags(hwnd, pw, ST_PASTING, 0);
    PREQUEST preq = NewRequest();
    WinSendMsg(hwnd, UM_READCLIPBOARD, MPFROMP(preq), nullptr);
    WinSendMsg(hwnd, UM_LOADDONE, MPFROMP(preq), nullptr);
}

void Peek(HWND hwnd, PWINDATA pw) {
    REQUEST req{};
    WinSendMsg(hwnd, UM_READCLIPBOARD, MPFROMP(&req), nullptr);
    if (req.rc != 0) {
        ShowError(hwnd, "Error peeking clipboard contents.", req.rc, req.perrinfo);
        return;
    }
    HWND hwndDlg = pw->ahwndDlg[DLGI_PEEK];
    if (hwndDlg == 0) {
        DosFreeMem(req.pbmd);
        NotAvailable(hwnd, "Edit peek");
        return;
    }
    PEEKDATA pd = {PictureOpen(pw) ? 1 : 0, req.pbmd};
    WinSetWindowBits(hwndDlg, QWS_FLAGS, 0, FF_DLGDISMISSED | FF_OWNERDISABLED);
    WinSendMsg(hwndDlg, UM_SETDATA, MPFROMP(&pd), nullptr);
    DosFreeMem(req.pbmd);   // the dialog took what it shows
    ULONG ulResult = WinProcessDlg(hwndDlg);
    if (ulResult == DID_PASTE) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_PASTE), nullptr);
    if (ulResult == DID_MERGE) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MERGE), nullptr);
}

void SetPointer(LONG iptr) { WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, iptr, FALSE)); }

// The user moves a 64-pel square inside the picture, then sizes it by its right and bottom
// edges. FALSE when either step was cancelled.
BOOL PlaceRectangle(HWND hwnd, PWINDATA pw, RECTL* prclWindow) {
    TRACKINFO ti{};
    ti.cxBorder = ti.cyBorder = 2;
    ti.cxKeyboard = ti.cyKeyboard = 4;
    LONG xLeft = (pw->cxClient - 64) / 2, yBottom = (pw->cyClient - 64) / 2;
    ti.rclTrack = {xLeft, yBottom, xLeft + 64, yBottom + 64};
    ti.rclBoundary = pw->rclPicture;
    ti.ptlMinTrackSize = {16, 16};
    ti.ptlMaxTrackSize = {pw->cxScaled, pw->cyScaled};
    ti.fs = TF_MOVE | TF_SETPOINTERPOS | TF_STANDARD | TF_ALLINBOUNDARY;
    SetPointer(SPTR_MOVE);
    BOOL fPlaced = WinTrackRect(hwnd, 0, &ti);
    if (fPlaced) {
        SetPointer(SPTR_SIZENESW);
        ti.fs = TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS | TF_STANDARD | TF_ALLINBOUNDARY;
        fPlaced = WinTrackRect(hwnd, 0, &ti);
    }
    SetPointer(SPTR_ARROW);
    if (fPlaced) *prclWindow = ti.rclTrack;
    return fPlaced;
}

void Crop(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    PBITMAPDATAHEADER pbmd = CurrentBlock(pw);
    SetStatusFlags(hwnd, pw, ST_CROPPING, 0);
    RECTL rclWindow;
    BOOL fPlaced = PlaceRectangle(hwnd, pw, &rclWindow);
    SetStatusFlags(hwnd, pw, 0, ST_CROPPING);
    if (!fPlaced) return;
    RECTL rcl = PlacementToPicture(pw, rclWindow);
    PBITMAPDATAHEADER pbmdNew = nullptr;
    LONG rc = CUTBITMAP(pbmd, &pbmdNew, &rcl);
    if (rc != 0) ShowError(hwnd, "Error cropping image.", rc, nullptr);
    else WinSendMsg(hwnd, UM_NEWBITMAP, MPFROMP(pbmdNew), nullptr);
}

// The clipboard picture sized to the placed rectangle and merged into the current picture.
LONG MergePlaced(PWINDATA pw, PBITMAPDATAHEADER* ppbmdClip, const RECTL& rcl, PBITMAPDATAHEADER* ppbmdNew) {
    ULONG cx = static_cast<ULONG>(rcl.xRight - rcl.xLeft), cy = static_cast<ULONG>(rcl.yTop - rcl.yBottom);
    if (cx != (*ppbmdClip)->bmp2.cx || cy != (*ppbmdClip)->bmp2.cy) {
        PBITMAPDATAHEADER pbmdSized = nullptr;
        LONG rc = RESIZEBITMAP(*ppbmdClip, &pbmdSized, cx, cy);
        if (rc != 0) return rc;
        DosFreeMem(*ppbmdClip);
        *ppbmdClip = pbmdSized;
    }
    return MERGEBITMAP(CurrentBlock(pw), *ppbmdClip, ppbmdNew, rcl.xLeft, rcl.yBottom);
}

void Merge(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    REQUEST req{};
    WinSendMsg(hwnd, UM_READCLIPBOARD, MPFROMP(&req), nullptr);
    LONG rc = req.rc;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    if (rc == 0) {
        SetStatusFlags(hwnd, pw, ST_MERGING, 0);
        RECTL rclWindow;
        if (!PlaceRectangle(hwnd, pw, &rclWindow)) {
            DosFreeMem(req.pbmd);
            SetStatusFlags(hwnd, pw, 0, ST_MERGING);
            return;
        }
        rc = MergePlaced(pw, &req.pbmd, PlacementToPicture(pw, rclWindow), &pbmdNew);
    }
    if (req.pbmd) DosFreeMem(req.pbmd);
    SetStatusFlags(hwnd, pw, 0, ST_MERGING);
    if (rc != 0) ShowError(hwnd, "Error merging image.", rc, req.perrinfo);
    else WinSendMsg(hwnd, UM_NEWBITMAP, MPFROMP(pbmdNew), nullptr);
}
}  // namespace

BOOL ClipboardBlockValid(const BYTE* pb, ULONG cb) {
    if (pb == nullptr || cb < kHeaderBytes) return FALSE;
    const auto* pbmd = reinterpret_cast<const BITMAPDATAHEADER*>(pb);
    const BITMAPINFOHEADER2& h = pbmd->bmp2;
    if (h.cbFix != sizeof(BITMAPINFOHEADER2) || h.cx == 0 || h.cy == 0 || h.cPlanes != 1 || h.cBitCount != 8 ||
        h.ulCompression != BCA_UNCOMP || h.cclrUsed == 0 || h.cclrUsed > 256 || h.cclrImportant != 0 ||
        h.usRecording != BRA_BOTTOMUP || h.ulColorEncoding != BCE_RGB)
        return FALSE;
    unsigned long long cPixels = 1ull * h.cx * h.cy;
    unsigned long long cbImage = 1ull * StrideOf(h.cx) * h.cy;
    return cPixels <= BITMAP_MAX_PIXELS && h.cbImage == cbImage && pbmd->cbSize == kHeaderBytes + cbImage &&
           pbmd->cbSize <= cb;
}

RECTL PlacementToPicture(const WINDATA* pw, const RECTL& r) {
    LONG z = pw->lZoom, h = z / 2;
    LONG x = ((r.xLeft + pw->xScroll - pw->rclPicture.xLeft) * 100 + h) / z;
    LONG y = ((r.yBottom + pw->yScroll - pw->rclPicture.yBottom) * 100 + h) / z;
    LONG cx = ((r.xRight - r.xLeft) * 100 + h) / z;
    LONG cy = ((r.yTop - r.yBottom) * 100 + h) / z;
    return RECTL{x, y, x + cx, y + cy};
}

void ClipboardCommand(HWND hwnd, PWINDATA pw, USHORT idCmd) {
    switch (idCmd) {
    case IDM_COPY: Copy(hwnd, pw); break;
    case IDM_PASTE: Paste(hwnd, pw); break;
    case IDM_PEEK: Peek(hwnd, pw); break;
    case IDM_CROP: Crop(hwnd, pw); break;
    case IDM_MERGE: Merge(hwnd, pw); break;
    }
}

MRESULT ClipboardCopyDone(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    MasterRelease(pw, preq->id);
    if (preq->rc != 0) {
        ShowError(hwnd, "Error copying file.", preq->rc, preq->perrinfo);
        preq->perrinfo = nullptr;
    }
    FreeRequest(preq);
    if (--pw->cCopies == 0) SetStatusFlags(hwnd, pw, 0, ST_COPYING);
    return nullptr;
}

MRESULT ClipboardRead(HWND, PWINDATA pw, PREQUEST preq) {
    ReadClipboard(pw, preq);
    return nullptr;
}
