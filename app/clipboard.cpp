// Clipboard exchange, crop and merge of the main window: Copy (done on the worker), Paste,
// Peek and Merge (the clipboard read on the worker, so that a program slow to hand over its
// picture, or a true-colour picture being reduced, never stops the window), and Crop and Merge
// placing a rectangle on the picture with the tracking rectangle.
#include "app/clipboard.h"
#include "app/mainwnd_internal.h"
#include "app/view.h"
#include "platform/cp/cp.h"
#include "utility/morlane1.h"

namespace {

constexpr LONG kTrackSide = 64;
constexpr USHORT kPeekPaste = 4, kPeekMerge = 5;   // the peek dialog's buttons

void SetPointer(LONG idPointer) { WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, idPointer, FALSE)); }

// The tracking set-up shared by Crop and Merge, for the first step.
TRACKINFO TrackInfo(const WINDATA* pw) {
    TRACKINFO ti{};
    ti.cxBorder = ti.cyBorder = 2;
    ti.cxKeyboard = ti.cyKeyboard = 4;
    ti.rclTrack.xLeft = (pw->cxClient - kTrackSide) / 2;
    ti.rclTrack.yBottom = (pw->cyClient - kTrackSide) / 2;
    ti.rclTrack.xRight = ti.rclTrack.xLeft + kTrackSide;
    ti.rclTrack.yTop = ti.rclTrack.yBottom + kTrackSide;
    ti.rclBoundary = pw->rclPicture;
    ti.ptlMinTrackSize = POINTL{16, 16};
    ti.ptlMaxTrackSize = POINTL{pw->cxScaled, pw->cyScaled};
    ti.fs = TF_MOVE | TF_SETPOINTERPOS | TF_STANDARD | TF_ALLINBOUNDARY;
    return ti;
}

}  // namespace

RECTL PictureRectOf(const WINDATA* pw, const RECTL& rcl) {
    // Pels times the ratio are hundredths of device pixels; the zoom is picture pixels per
    // hundred device pixels.
    const LONG z = pw->lZoom, h = z / 2, r = RatioOf(pw);
    const LONG x = ((rcl.xLeft + pw->xScroll - pw->rclPicture.xLeft) * r + h) / z;
    const LONG y = ((rcl.yBottom + pw->yScroll - pw->rclPicture.yBottom) * r + h) / z;
    const LONG cx = ((rcl.xRight - rcl.xLeft) * r + h) / z;
    const LONG cy = ((rcl.yTop - rcl.yBottom) * r + h) / z;
    return RECTL{x, y, x + cx, y + cy};
}

namespace {

// The user moves a square inside the picture, then sizes it by its right and bottom edges.
// FALSE when either step is cancelled; else the rectangle in picture pixels.
BOOL PlaceRectangle(HWND hwnd, PWINDATA pw, PRECTL prclPicture) {
    TRACKINFO ti = TrackInfo(pw);
    SetPointer(SPTR_MOVE);
    BOOL fPlaced = WinTrackRect(hwnd, 0, &ti);
    if (fPlaced) {
        SetPointer(SPTR_SIZENESW);
        ti.fs = TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS | TF_STANDARD | TF_ALLINBOUNDARY;
        fPlaced = WinTrackRect(hwnd, 0, &ti);
    }
    SetPointer(SPTR_ARROW);
    if (fPlaced) *prclPicture = PictureRectOf(pw, ti.rclTrack);
    return fPlaced;
}

void ReadClipboardFor(PWINDATA pw, ULONG msgResult, USHORT idCommand) {
    PostRequest(&pw->tiWorker, UM_READCLIPBOARD, NewClipboardRequest(pw->atomClipboard, msgResult, idCommand));
}

void Copy(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    const ULONG id = pw->aidLevel[pw->cEdits];
    PBITMAPDATAHEADER pbmd = MasterLock(pw, id);
    PostRequest(&pw->tiWorker, UM_COPY, NewCopyRequest(id, pbmd, pw->iConvert, pw->atomClipboard));
    if (pw->cCopies++ == 0) SetStatusFlags(hwnd, pw, ST_COPYING, 0);
}

// The open picture is closed only when the clipboard's picture has been read: a failed paste
// leaves it and its levels as they were.
void Paste(HWND hwnd, PWINDATA pw) {
    if (pw->fsStatus & ST_LOADMASK) return;
    SetStatusFlags(hwnd, pw, ST_PASTING, 0);
    ReadClipboardFor(pw, UM_LOADDONE, IDM_PASTE);   // the load result makes it the new picture
}

void Crop(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    PBITMAPDATAHEADER pbmd = CurrentBlock(pw);
    SetStatusFlags(hwnd, pw, ST_CROPPING, 0);
    RECTL rcl;
    BOOL fPlaced = PlaceRectangle(hwnd, pw, &rcl);
    SetStatusFlags(hwnd, pw, 0, ST_CROPPING);
    if (!fPlaced) return;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    LONG rc = CUTBITMAP(pbmd, &pbmdNew, &rcl);
    if (rc != 0) SETERRORMESSAGE(hwnd, "Lumivane - Error", "Error cropping image.", (ULONG)rc, nullptr);
    else WinSendMsg(hwnd, UM_NEWBITMAP, MPFROMP(pbmdNew), 0);
}

// Peek with the clipboard's picture: the dialog takes what it shows while it gets its record.
void Peek(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    if (preq->rc != 0) {
        SETERRORMESSAGE(hwnd, "Lumivane - Error", "Error peeking clipboard contents.", (ULONG)preq->rc, preq->perrinfo);
        preq->perrinfo = nullptr;
        return;
    }
    PEEKDATA pd{PictureOpen(pw) ? 1 : 0, preq->pbmd};
    ULONG ulButton = RunAppDialog(hwnd, pw, DLGI_PEEK, &pd);
    DosFreeMem(preq->pbmd);
    preq->pbmd = nullptr;
    if (ulButton == kPeekPaste) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_PASTE), 0);
    if (ulButton == kPeekMerge) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDM_MERGE), 0);
}

// The clipboard's picture scaled into a placed rectangle of the current one.
LONG MergeInto(HWND hwnd, PWINDATA pw, PBITMAPDATAHEADER* ppbmdClip, PBITMAPDATAHEADER* ppbmdNew, BOOL* pfCancelled) {
    RECTL rcl;
    *pfCancelled = !PlaceRectangle(hwnd, pw, &rcl);
    if (*pfCancelled) return 0;
    const ULONG cx = (ULONG)(rcl.xRight - rcl.xLeft), cy = (ULONG)(rcl.yTop - rcl.yBottom);
    if (cx != (*ppbmdClip)->bmp2.cx || cy != (*ppbmdClip)->bmp2.cy) {
        PBITMAPDATAHEADER pbmdSized = nullptr;
        LONG rc = RESIZEBITMAP(*ppbmdClip, &pbmdSized, cx, cy);
        if (rc != 0) return rc;
        DosFreeMem(*ppbmdClip);
        *ppbmdClip = pbmdSized;
    }
    return MERGEBITMAP(CurrentBlock(pw), *ppbmdClip, ppbmdNew, rcl.xLeft, rcl.yBottom);
}

void Merge(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    LONG rc = preq->rc;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    BOOL fCancelled = FALSE;
    if (rc == 0 && PictureOpen(pw)) {
        SetStatusFlags(hwnd, pw, ST_MERGING, 0);
        rc = MergeInto(hwnd, pw, &preq->pbmd, &pbmdNew, &fCancelled);
    }
    if (preq->rc == 0) {
        DosFreeMem(preq->pbmd);
        preq->pbmd = nullptr;
    }
    SetStatusFlags(hwnd, pw, 0, ST_MERGING);
    if (rc != 0) {
        SETERRORMESSAGE(hwnd, "Lumivane - Error", "Error merging image.", (ULONG)rc, preq->perrinfo);
        preq->perrinfo = nullptr;
    } else if (!fCancelled && pbmdNew) {
        WinSendMsg(hwnd, UM_NEWBITMAP, MPFROMP(pbmdNew), 0);
    }
}

}  // namespace

void ClipboardCommand(HWND hwnd, PWINDATA pw, USHORT idCmd) {
    switch (idCmd) {
    case IDM_COPY: Copy(hwnd, pw); break;
    case IDM_PASTE: Paste(hwnd, pw); break;
    case IDM_MERGE:
        if (!(pw->fsStatus & ST_LOADMASK) && PictureOpen(pw)) ReadClipboardFor(pw, UM_READCLIPBOARD, IDM_MERGE);
        break;
    case IDM_PEEK:
        if (!(pw->fsStatus & ST_LOADMASK)) ReadClipboardFor(pw, UM_READCLIPBOARD, IDM_PEEK);
        break;
    case IDM_CROP: Crop(hwnd, pw); break;
    }
}

MRESULT ClipboardCopyDone(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    MasterRelease(pw, preq->id);
    if (preq->rc != 0) {
        SETERRORMESSAGE(hwnd, "Lumivane - Error", "Error copying file.", (ULONG)preq->rc, preq->perrinfo);
        preq->perrinfo = nullptr;
    }
    FreeRequest(preq);
    if (--pw->cCopies == 0) SetStatusFlags(hwnd, pw, 0, ST_COPYING);
    return 0;
}

// A clipboard read for Merge or Peek has come back from the worker.
MRESULT ClipboardRead(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    if (preq->idCommand == IDM_PEEK) Peek(hwnd, pw, preq);
    else Merge(hwnd, pw, preq);
    if (preq->rc == 0 && preq->pbmd) DosFreeMem(preq->pbmd);
    FreeRequest(preq);
    return 0;
}
