// Painting from the display bitmap, the display requests to the worker and their results,
// and the palette.
#include "app/view_internal.h"
#include "utility/morlane1.h"

namespace {

void DeletePalette(PWINDATA pw) {
    if (pw->hpalDisplay == 0) return;
    GpiSelectPalette(pw->hpsMemory, 0);
    GpiSelectPalette(pw->hpsWindow, 0);
    GpiDeletePalette(pw->hpalDisplay);
    pw->hpalDisplay = 0;
}

// The picture's part of the update area, copied from the display bitmap at the scroll
// offsets: only the visible rectangle is transferred, never the whole picture. The picture's
// bitmap is in device pixels, stretched into pels; the logo's is in pels.
void PaintPicture(PWINDATA pw, HPS hps, HRGN hrgnInside) {
    RECTL box;
    GpiQueryRegionBox(hps, hrgnInside, &box);
    if (pw->hbmDisplay == 0) {
        WinFillRect(hps, &box, CLR_WHITE);   // the bitmap is being built
        return;
    }
    const LONG xOffset = (pw->fLogo ? 0 : pw->xScroll) - pw->rclPicture.xLeft;
    const LONG yOffset = (pw->fLogo ? 0 : pw->yScroll) - pw->rclPicture.yBottom;
    auto source = [pw](LONG lPels) { return pw->fLogo ? lPels : DevicePixelsOf(pw, lPels); };
    POINTL aptl[4] = {
        {box.xLeft, box.yBottom},
        {box.xRight, box.yTop},
        {source(xOffset + box.xLeft), source(yOffset + box.yBottom)},
        {source(xOffset + box.xRight), source(yOffset + box.yTop)},
    };
    GpiBitBlt(hps, pw->hpsMemory, 4, aptl, ROP_SRCCOPY, BBO_IGNORE);
}

void Install(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    if (preq->hpal) {
        GpiSelectPalette(pw->hpsMemory, preq->hpal);
        GpiSelectPalette(pw->hpsWindow, preq->hpal);
        if (pw->hpalDisplay) GpiDeletePalette(pw->hpalDisplay);
        pw->hpalDisplay = preq->hpal;
    }
    GpiSetBitmap(pw->hpsMemory, preq->hbm);
    if (pw->hbmDisplay) GpiDeleteBitmap(pw->hbmDisplay);
    pw->hbmDisplay = preq->hbm;
    WinInvalidateRegion(hwnd, pw->hrgnPicture, FALSE);
    if (pw->fPaletteDevice && pw->fRealize) {
        ULONG cChanged = 0;
        WinRealizePalette(hwnd, pw->hpsWindow, &cChanged);
    }
}

}  // namespace

MRESULT ViewPaint(HWND hwnd, PWINDATA pw) {
    PrepareLogo(pw);
    RECTL rclUpdate;
    HPS hps = WinBeginPaint(hwnd, pw->hpsWindow, &rclUpdate);
    HRGN hrgnUpdate = GpiCreateRegion(hps, 1, &rclUpdate);
    if (!pw->fLogo && !PictureOpen(pw)) {
        GpiPaintRegion(hps, hrgnUpdate);
    } else {
        HRGN hrgnPart = GpiCreateRegion(hps, 0, nullptr);
        if (GpiCombineRegion(hps, hrgnPart, hrgnUpdate, pw->hrgnPicture, CRGN_DIFF) != RGN_NULL) GpiPaintRegion(hps, hrgnPart);
        if (GpiCombineRegion(hps, hrgnPart, hrgnUpdate, pw->hrgnPicture, CRGN_AND) != RGN_NULL) PaintPicture(pw, hps, hrgnPart);
        GpiDestroyRegion(hps, hrgnPart);
    }
    GpiDestroyRegion(hps, hrgnUpdate);
    WinEndPaint(hps);
    if (!pw->fPainted) {
        pw->fPainted = TRUE;
        WinPostMsg(hwnd, UM_LOADDIALOGS, nullptr, nullptr);   // once this frame is on the screen
    }
    return 0;
}

MRESULT ViewDisplay(HWND hwnd, PWINDATA pw) {
    if (pw->preqDisplay) pw->preqDisplay->fCancel = TRUE;
    DeleteDisplayBitmap(pw);
    if (!PictureOpen(pw)) return 0;
    const ULONG id = pw->aidLevel[pw->cEdits];
    PBITMAPDATAHEADER pbmd = MasterLock(pw, id);
    PREQUEST preq = NewDisplayRequest(id, pbmd, pw->iConvert, pw->fPaletteDevice && pw->fRealize,
                                      ZoomedPixels((LONG)pbmd->bmp2.cx, pw->lZoom), ZoomedPixels((LONG)pbmd->bmp2.cy, pw->lZoom));
    pw->preqDisplay = preq;
    if ((preq->hbm = TakePreparedBitmap(&pw->prepStart, preq)) != 0) {   // made with the start-up read
        ViewDisplayDone(hwnd, pw, preq);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    PostRequest(&pw->tiWorker, UM_DISPLAY, preq);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    SetStatusFlags(hwnd, pw, ST_WORKING, 0);
    return 0;
}

// Only the newest request is installed: a cancelled or superseded result is thrown away.
MRESULT ViewDisplayDone(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    if (preq->rc != 0) {
        SETERRORMESSAGE(hwnd, "Lumivane - Error", "Error displaying image.", (ULONG)preq->rc, preq->perrinfo);
        preq->perrinfo = nullptr;   // released by the message box
    } else if (preq->fCancel || preq != pw->preqDisplay) {
        if (preq->hbm) GpiDeleteBitmap(preq->hbm);
        if (preq->hpal) GpiDeletePalette(preq->hpal);
    } else if (preq->hbm) {
        Install(hwnd, pw, preq);
    }
    if (preq == pw->preqDisplay) {
        pw->preqDisplay = nullptr;
        SetStatusFlags(hwnd, pw, 0, ST_WORKING);
    }
    MasterRelease(pw, preq->id);
    FreeRequest(preq);
    return 0;
}

MRESULT ViewRealizePalette(HWND hwnd, PWINDATA pw, MPARAM mp1, MPARAM mp2) {
    if (!pw->fPaletteDevice || !pw->fRealize || pw->hpalDisplay == 0) return WinDefWindowProc(hwnd, WM_REALIZEPALETTE, mp1, mp2);
    ULONG cChanged = 0;
    if (WinRealizePalette(hwnd, pw->hpsWindow, &cChanged) > 0 || cChanged > 0) WinInvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

void ViewCancelDisplay(HWND, PWINDATA pw) {
    if (pw->preqDisplay) pw->preqDisplay->fCancel = TRUE;
    pw->preqDisplay = nullptr;
    DeleteDisplayBitmap(pw);
    DeletePalette(pw);
}
