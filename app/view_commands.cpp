// The window commands of the view: Size to fit, Scale to window, Realize palette, Background
// and Full screen.
#include "app/view_internal.h"

namespace {

// The frame rectangle of the scaled picture around the client's centre, moved onto the desktop
// (the part of it where the frame keeps its window manager's decorations in view).
void SizeToFit(HWND hwnd, PWINDATA pw) {
    RECTL rclDesk;
    PmQueryWorkArea(pw->hwndFrame, &rclDesk);
    POINTL ptlCentre{pw->cxClient / 2, pw->cyClient / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &ptlCentre, 1);
    RECTL r{ptlCentre.x - pw->cxScaled / 2, ptlCentre.y - pw->cyScaled / 2, 0, 0};
    r.xRight = r.xLeft + pw->cxScaled;
    r.yTop = r.yBottom + pw->cyScaled;
    WinCalcFrameRect(pw->hwndFrame, &r, FALSE);
    if (r.xLeft < rclDesk.xLeft) WinOffsetRect(pw->hab, &r, rclDesk.xLeft - r.xLeft, 0);
    if (r.yBottom < rclDesk.yBottom) WinOffsetRect(pw->hab, &r, 0, rclDesk.yBottom - r.yBottom);
    if (r.xRight > rclDesk.xRight) {
        r.xLeft = std::max<LONG>(rclDesk.xLeft, r.xLeft + rclDesk.xRight - r.xRight);
        r.xRight = rclDesk.xRight;
    }
    if (r.yTop > rclDesk.yTop) {
        r.yBottom = std::max<LONG>(rclDesk.yBottom, r.yBottom + rclDesk.yTop - r.yTop);
        r.yTop = rclDesk.yTop;
    }
    WinSetWindowPos(pw->hwndFrame, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_RESTORE | SWP_MOVE | SWP_SIZE);
}

void SetScrollBarsParent(PWINDATA pw, HWND hwndParent) {
    WinSetParent(pw->hwndVertScroll, hwndParent, FALSE);
    WinSetParent(pw->hwndHorzScroll, hwndParent, FALSE);
}

// Scale to window removes the scroll bars from the frame; the frame's new layout sends the
// WM_SIZE that recomputes the zoom and the display.
void ScaleToWindow(PWINDATA pw) {
    pw->fScale = !pw->fScale;
    if (pw->fScale) {
        pw->xScroll = pw->yScroll = 0;
        SetScrollBarsParent(pw, HWND_OBJECT);
    } else {
        pw->xScroll = 0;
        pw->yScroll = std::max<LONG>(0, PelsOf(pw, (LONG)CurrentBlock(pw)->bmp2.cy) - pw->cyClient);
        SetScrollBarsParent(pw, pw->hwndFrame);
    }
    WinSendMsg(pw->hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_VERTSCROLL | FCF_HORZSCROLL), 0);
    if (!pw->fScale) {
        WinInvalidateRect(pw->hwndVertScroll, nullptr, FALSE);
        WinInvalidateRect(pw->hwndHorzScroll, nullptr, FALSE);
        WinInvalidateRect(pw->hwndStatus, nullptr, FALSE);
    }
}

void Background(HWND hwnd, PWINDATA pw) {
    struct {
        LONG lColor, lPattern;
    } rec{pw->lBackColor, pw->lBackPattern};
    if (RunAppDialog(hwnd, pw, DLGI_BACKGROUND, &rec) != DID_OK) return;
    pw->lBackColor = rec.lColor;
    pw->lBackPattern = rec.lPattern;
    GpiSetColor(pw->hpsWindow, pw->lBackColor);
    GpiSetPattern(pw->hpsWindow, pw->lBackPattern);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The frame controls that full screen takes away and gives back.
void SetFrameControlsParent(PWINDATA pw, HWND hwndParent) {
    const HWND ahwnd[] = {pw->hwndSysMenu, pw->hwndTitleBar, pw->hwndMinMax, pw->hwndMenu};
    for (HWND h : ahwnd) WinSetParent(h, hwndParent, FALSE);
    if (pw->fInfoArea) WinSetParent(pw->hwndStatus, hwndParent, FALSE);
    if (!pw->fScale) SetScrollBarsParent(pw, hwndParent);
}

void EnterFullScreen(PWINDATA pw) {
    pw->fFullScreen = TRUE;
    SWP swp{};
    WinQueryWindowPos(pw->hwndFrame, &swp);
    pw->flRestore = swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE);
    WinSetWindowPos(pw->hwndFrame, 0, 0, 0, 0, 0, SWP_HIDE | SWP_MINIMIZE);
    SetFrameControlsParent(pw, HWND_OBJECT);
    WinSetWindowPos(pw->hwndFrame, 0, 0, 0, 0, 0, SWP_SHOW | SWP_MAXIMIZE);
}

}  // namespace

void ViewCommand(HWND hwnd, PWINDATA pw, USHORT idCommand) {
    switch (idCommand) {
    case IDM_SIZETOFIT:
        if (PictureOpen(pw)) SizeToFit(hwnd, pw);
        break;
    case IDM_SCALE:
        if (PictureOpen(pw)) ScaleToWindow(pw);
        break;
    case IDM_REALIZE:
        if (!pw->fPaletteDevice) break;
        pw->fRealize = !pw->fRealize;
        if (PictureOpen(pw)) WinSendMsg(hwnd, UM_DISPLAY, 0, 0);
        break;
    case IDM_BACKGROUND:
        Background(hwnd, pw);
        break;
    case IDM_FULLSCREEN:
        if (PictureOpen(pw) && !pw->fFullScreen) EnterFullScreen(pw);
        break;
    }
}

void ViewLeaveFullScreen(HWND, PWINDATA pw) {
    if (!pw->fFullScreen) return;
    pw->fFullScreen = FALSE;
    WinSetWindowPos(pw->hwndFrame, 0, 0, 0, 0, 0, SWP_HIDE | SWP_MINIMIZE);
    SetFrameControlsParent(pw, pw->hwndFrame);
    WinSetWindowPos(pw->hwndFrame, 0, 0, 0, 0, 0, SWP_SHOW | (pw->flRestore ? pw->flRestore : SWP_RESTORE));
    // The frame lays its controls out again now that they are shown: the client gets its size.
    WinSendMsg(pw->hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_SYSMENU | FCF_TITLEBAR | FCF_MINMAX | FCF_MENU), 0);
}
