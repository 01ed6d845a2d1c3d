// Centring a window on the desktop or on its owner, size and order unchanged.
#include "utility/services.h"

namespace {
// Computes a window's new position from its own size, the desktop size and, for owner centring,
// the owner's rectangle, then moves it. The arithmetic is kept apart from the window calls, so it
// can run without any window.
struct DESKTOPSIZE {
    LONG cx, cy;
};

DESKTOPSIZE DesktopSize() {
    RECTL rcl{};
    WinQueryWindowRect(HWND_DESKTOP, &rcl);
    return {rcl.xRight, rcl.yTop};
}

// Owner windows are often clients inside a frame: their position is taken on the desktop.
bool OwnerOnDesktop(HWND hwndOwner, SWP* pswp) {
    if (!WinQueryWindowPos(hwndOwner, pswp)) return false;
    // WinQueryWindowPos gives a position relative to the parent, so the owner's own corner (0, 0)
    // is mapped to the desktop instead. The size stays as queried.
    POINTL ptl{0, 0};
    if (!WinMapWindowPoints(hwndOwner, HWND_DESKTOP, &ptl, 1)) return false;
    pswp->x = ptl.x;
    pswp->y = ptl.y;
    return true;
}

// Owner at 500, size 200, window 400, desktop 640: 500 - 100 = 400, which would end at 800, so the
// result is 240. The far edge is checked last and wins: a 700 wide window lands at -60, keeping
// its right or top edge in view.
LONG CentreAxis(LONG ownerPos, LONG ownerSize, LONG size, LONG desktopSize) {
    LONG pos = ownerPos + (ownerSize - size) / 2;
    if (pos < 0) pos = 0;
    if (pos + size > desktopSize) pos = desktopSize - size;
    return pos;
}

// With SWP_MOVE alone, the zero size and the zero order argument are ignored.
BOOL MoveTo(HWND hwnd, PLACEMENT p) { return WinSetWindowPos(hwnd, 0, p.x, p.y, 0, 0, SWP_MOVE); }
}  // namespace

// Not clamped: an oversized window overhangs equally on both sides.
PLACEMENT CentreOnDesktop(LONG cxDesktop, LONG cyDesktop, LONG cx, LONG cy) {
    return {(cxDesktop - cx) / 2, (cyDesktop - cy) / 2};
}

PLACEMENT CentreOnRect(const SWP& owner, LONG cxDesktop, LONG cyDesktop, LONG cx, LONG cy) {
    return {CentreAxis(owner.x, owner.cx, cx, cxDesktop), CentreAxis(owner.y, owner.cy, cy, cyDesktop)};
}

extern "C" BOOL CENTREWINDOWONDESKTOP(HWND hwnd) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) return FALSE;
    DESKTOPSIZE d = DesktopSize();
    return MoveTo(hwnd, CentreOnDesktop(d.cx, d.cy, swp.cx, swp.cy));
}

extern "C" BOOL CENTREWINDOWONOWNER(HWND hwnd) {
    SWP swp;
    if (!WinQueryWindowPos(hwnd, &swp)) return FALSE;
    DESKTOPSIZE d = DesktopSize();
    HWND hwndOwner = WinQueryWindow(hwnd, QW_OWNER);
    SWP owner{};
    // Without a visible owner that can be located, the whole desktop stands in. All four fields
    // are set because a failed mapping leaves owner partly filled.
    if (hwndOwner == 0 || !WinIsWindowVisible(hwndOwner) || !OwnerOnDesktop(hwndOwner, &owner)) {
        owner.x = owner.y = 0;
        owner.cx = d.cx;
        owner.cy = d.cy;
    }
    return MoveTo(hwnd, CentreOnRect(owner, d.cx, d.cy, swp.cx, swp.cy));
}
