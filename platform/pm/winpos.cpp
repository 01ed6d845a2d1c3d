// Storing and restoring a frame's place, size and minimised or maximised state in the user
// profile. The restored rectangle is kept on the screen.
#include <algorithm>
#include <QWidget>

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

}  // extern "C"
