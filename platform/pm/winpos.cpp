// Storing and restoring a frame's place, size and minimised or maximised state in the user
// profile. The restored rectangle is kept on the screen. Where a frame may go so that the
// window manager's decorations stay on the desktop too.
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/pm/pmcore.h"

namespace {
constexpr ULONG kPosVersion = 0x504F5331;   // "POS1"

struct StoredPos {
    ULONG version;
    LONG x, y, cx, cy;
    ULONG fl;
};
}  // namespace

using namespace pm;

extern "C" {

BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
    SWP swp;
    if (pszAppName == nullptr || pszKeyName == nullptr || !WinQueryWindowPos(hwnd, &swp)) return FALSE;
    // A minimised or maximised frame keeps the rectangle it returns to.
    Window* w = FindWindow(hwnd);
    if ((swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) && w && w->widget && w->widget->normalGeometry().isValid()) {
        QRect n = w->widget->normalGeometry();
        swp.x = n.x();
        swp.y = ScreenHeight() - n.y() - n.height();
        swp.cx = n.width();
        swp.cy = n.height();
    }
    StoredPos p{kPosVersion, swp.x, swp.y, swp.cx, swp.cy, swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)};
    return PrfWriteProfileData(HINI_USERPROFILE, pszAppName, pszKeyName, &p, sizeof p);
}

BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
    if (pszAppName == nullptr || pszKeyName == nullptr || FindWindow(hwnd) == nullptr) return FALSE;
    StoredPos p{};
    ULONG cb = sizeof p;
    if (!PrfQueryProfileData(HINI_USERPROFILE, pszAppName, pszKeyName, &p, &cb) || cb != sizeof p || p.version != kPosVersion)
        return FALSE;
    LONG sw = ScreenWidth(), sh = ScreenHeight();
    if (p.cx <= 0 || p.cy <= 0) return FALSE;
    p.cx = std::min(p.cx, sw);
    p.cy = std::min(p.cy, sh);
    p.x = std::clamp<LONG>(p.x, 0, sw - p.cx);
    p.y = std::clamp<LONG>(p.y, 0, sh - p.cy);
    if (!WinSetWindowPos(hwnd, 0, p.x, p.y, p.cx, p.cy, SWP_MOVE | SWP_SIZE)) return FALSE;
    if (p.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, p.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    return TRUE;
}

BOOL PmQueryWorkArea(HWND hwndFrame, PRECTL prcl) {
    Window* w = FindWindow(hwndFrame);
    if (w == nullptr || prcl == nullptr) return FALSE;
    const LONG sw = ScreenWidth(), sh = ScreenHeight();
    *prcl = RECTL{0, 0, sw, sh};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !WindowManagerRunning()) return TRUE;
    // The decorations the manager drew around the frame when it last placed it.
    QMargins decorations;
    if (w->widget && w->widget->isWindow() && w->widget->windowHandle()) decorations = w->widget->windowHandle()->frameMargins();
    QRect area = screen->availableGeometry().marginsRemoved(decorations).translated(-screen->geometry().topLeft());
    if (area.isEmpty()) return TRUE;
    *prcl = RECTL{area.left(), sh - area.top() - area.height(), area.left() + area.width(), sh - area.top()};
    return TRUE;
}

}  // extern "C"
