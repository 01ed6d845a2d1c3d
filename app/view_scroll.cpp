// Scroll bars and scrolling: the offsets (in pels) move by 8 device pixels a line and a client
// width or height a page; the window's pixels already shown are moved and only the uncovered
// strip is painted.
#include "app/view_internal.h"

namespace {

constexpr LONG kLineDevicePixels = 8;

// Scroll bars count in 16 bits. A picture longer than that is scrolled in units of several
// pels; up to 32767 pels a unit is one pel.
LONG PelsPerUnit(LONG lTotal) { return lTotal / 32768 + 1; }

// A bar position in pels; the last position is the end itself, whatever the rounding.
LONG PelsOfPosition(SHORT sPos, LONG lTotal, LONG lPage) {
    const LONG lEnd = std::max<LONG>(0, lTotal - lPage), k = PelsPerUnit(lTotal);
    return sPos >= lEnd / k ? lEnd : std::max<LONG>(0, sPos) * k;
}

// When visible < total: thumb size, position and range 0 to total - visible, enabled;
// otherwise disabled, with an empty range so that no thumb of an earlier picture stays drawn.
// The enabled state is changed only when it differs.
void SetScrollBar(HWND hwndBar, LONG lPosition, LONG lVisible, LONG lTotal) {
    const BOOL fEnable = lVisible < lTotal;
    if (fEnable) {
        const LONG k = PelsPerUnit(lTotal);
        WinSendMsg(hwndBar, SBM_SETTHUMBSIZE, MPFROM2SHORT(lVisible / k, lTotal / k), 0);
        WinSendMsg(hwndBar, SBM_SETSCROLLBAR, MPFROMSHORT(lPosition / k), MPFROM2SHORT(0, (lTotal - lVisible) / k));
    } else {
        WinSendMsg(hwndBar, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 0));
    }
    if (WinIsWindowEnabled(hwndBar) != fEnable) WinEnableWindow(hwndBar, fEnable);
}

// The new offset for a scroll command, before clamping.
LONG Offset(bool fHorz, USHORT usCmd, SHORT sPos, LONG lOld, LONG lPage, LONG lTotal, LONG lLine) {
    switch (usCmd) {
    case SB_LINEUP: return fHorz ? lOld - lLine : lOld + lLine;               // SB_LINELEFT for the horizontal bar
    case SB_LINEDOWN: return fHorz ? lOld + lLine : lOld - lLine;             // SB_LINERIGHT
    case SB_PAGEUP: return fHorz ? lOld - lPage : lOld + lPage;               // SB_PAGELEFT
    case SB_PAGEDOWN: return fHorz ? lOld + lPage : lOld - lPage;             // SB_PAGERIGHT
    case SB_SLIDERPOSITION: {
        const LONG lPels = PelsOfPosition(sPos, lTotal, lPage);
        return fHorz ? lPels : lTotal - lPage - lPels;
    }
    default: return lOld;   // slider tracking, end of scroll
    }
}

}  // namespace

void SetHorzScrollBar(PWINDATA pw) { SetScrollBar(pw->hwndHorzScroll, pw->xScroll, pw->cxClient, pw->cxScaled); }

void SetVertScrollBar(PWINDATA pw) {
    SetScrollBar(pw->hwndVertScroll, pw->cyScaled - pw->cyClient - pw->yScroll, pw->cyClient, pw->cyScaled);
}

MRESULT ViewScroll(HWND hwnd, PWINDATA pw, ULONG msg, MPARAM, MPARAM mp2) {
    // Scroll bars exist only at zoom 100.
    if (!PictureOpen(pw) || pw->fScale) return 0;
    const bool fHorz = msg == WM_HSCROLL;
    const LONG lTotal = fHorz ? pw->cxScaled : pw->cyScaled;
    const LONG lPage = fHorz ? pw->cxClient : pw->cyClient;
    LONG& lOffset = fHorz ? pw->xScroll : pw->yScroll;
    const LONG lOld = lOffset;
    LONG lNew = Offset(fHorz, SHORT2FROMMP(mp2), (SHORT)SHORT1FROMMP(mp2), lOld, lPage, lTotal,
                       std::max<LONG>(1, PelsOf(pw, kLineDevicePixels)));
    lNew = std::max<LONG>(0, std::min(lNew, lTotal - lPage));
    if (lNew == lOld) return 0;
    lOffset = lNew;
    const LONG k = PelsPerUnit(lTotal);
    if (fHorz) {
        WinSendMsg(pw->hwndHorzScroll, SBM_SETPOS, MPFROMSHORT(lNew / k), 0);
        WinScrollWindow(hwnd, lOld - lNew, 0, &pw->rclPicture, &pw->rclPicture, 0, nullptr, SW_INVALIDATERGN);
    } else {
        WinSendMsg(pw->hwndVertScroll, SBM_SETPOS, MPFROMSHORT((lTotal - lPage - lNew) / k), 0);
        WinScrollWindow(hwnd, 0, lOld - lNew, &pw->rclPicture, &pw->rclPicture, 0, nullptr, SW_INVALIDATERGN);
    }
    return 0;
}

BOOL ViewKey(HWND hwnd, PWINDATA pw, MPARAM mp1, MPARAM mp2) {
    const USHORT fs = SHORT1FROMMP(mp1);
    if (!(fs & KC_VIRTUALKEY) || (fs & (KC_KEYUP | KC_ALT)) || !PictureOpen(pw) || pw->fScale) return FALSE;
    const bool fSideways = (fs & (KC_CTRL | KC_SHIFT)) != 0;
    ULONG msg = WM_VSCROLL;
    USHORT usCmd;
    SHORT sPos = 0;
    switch (SHORT2FROMMP(mp2)) {
    case VK_UP: usCmd = SB_LINEUP; break;
    case VK_DOWN: usCmd = SB_LINEDOWN; break;
    case VK_LEFT: msg = WM_HSCROLL; usCmd = SB_LINELEFT; break;
    case VK_RIGHT: msg = WM_HSCROLL; usCmd = SB_LINERIGHT; break;
    case VK_PAGEUP: msg = fSideways ? WM_HSCROLL : WM_VSCROLL; usCmd = SB_PAGEUP; break;
    case VK_PAGEDOWN: msg = fSideways ? WM_HSCROLL : WM_VSCROLL; usCmd = SB_PAGEDOWN; break;
    case VK_HOME: usCmd = SB_SLIDERPOSITION; sPos = 0; break;
    case VK_END:
        usCmd = SB_SLIDERPOSITION;
        sPos = (SHORT)(std::max<LONG>(0, pw->cyScaled - pw->cyClient) / PelsPerUnit(pw->cyScaled));
        break;
    default: return FALSE;
    }
    ViewScroll(hwnd, pw, msg, MPFROMSHORT(msg == WM_VSCROLL ? FID_VERTSCROLL : FID_HORZSCROLL), MPFROM2SHORT(sPos, usCmd));
    return TRUE;
}
