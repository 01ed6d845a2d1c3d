// The status strip: one line of centred text in menu colours along the bottom of the frame,
// below the horizontal scroll bar. The frame subclass reserves its height whenever the frame
// lays out its controls, but only while the status window is the frame's child.
#include "app/status.h"

#include <cstring>

#include "runtime/runtime.h"

namespace {
// Draws the status text and makes the frame leave room for it. Each status window owns one
// STATUSDATA, hung on its QWL_USER word from WM_CREATE to WM_DESTROY; WM_SETWINDOWPARAMS stores
// new text there and WM_PAINT draws it. StatusFrameProc lets the previous frame procedure work
// first and then corrects its answers to three layout messages. Whether it does so depends on the
// status window's parent, which ToggleInfoArea switches between the frame and HWND_OBJECT.
struct STATUSDATA {
    HAB hab;
    HDC hdc;
    HPS hps;
    CHAR szText[100];
    // Average character width of the font, used as the left and right margin of the text.
    LONG cxChar;
    LONG cyLine;   // font's maximum baseline extent plus 3
};

STATUSDATA* StatusDataOf(HWND hwnd) { return static_cast<STATUSDATA*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

MRESULT CreateStatus(HWND hwnd) {
    auto* psd = static_cast<STATUSDATA*>(RTALLOC(sizeof(STATUSDATA)));
    std::memset(psd, 0, sizeof *psd);
    WinSetWindowPtr(hwnd, QWL_USER, psd);
    psd->hab = WinQueryAnchorBlock(hwnd);
    psd->hdc = WinOpenWindowDC(hwnd);
    SIZEL sizl = {0, 0};
    // The presentation space is tied to the window's device context and kept for the window's
    // life, so PaintStatus reuses it instead of building one for each paint.
    psd->hps = GpiCreatePS(psd->hab, psd->hdc, &sizl, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
    FONTMETRICS fm;
    std::memset(&fm, 0, sizeof fm);
    GpiQueryFontMetrics(psd->hps, sizeof fm, &fm);
    psd->cxChar = fm.lAveCharWidth;
    psd->cyLine = fm.lMaxBaselineExt + 3;
    return nullptr;
}

void DestroyStatus(HWND hwnd) {
    STATUSDATA* psd = StatusDataOf(hwnd);
    // Only the presentation space is destroyed: a context from WinOpenWindowDC is closed by the
    // system along with its window.
    GpiDestroyPS(psd->hps);
    RTFREE(psd);
    WinSetWindowPtr(hwnd, QWL_USER, nullptr);
}

MRESULT SetStatusText(HWND hwnd, const WNDPARAMS* pwp) {
    // A change of other window parameters leaves the text as it is. With WPM_TEXT set, a null
    // pointer clears the text, and a long one is cut to 99 characters.
    if (!(pwp->fsStatus & WPM_TEXT)) return nullptr;
    STATUSDATA* psd = StatusDataOf(hwnd);
    PCSZ psz = pwp->pszText ? pwp->pszText : "";
    size_t n = strnlen(psz, sizeof psd->szText - 1);
    std::memcpy(psd->szText, psz, n);
    psd->szText[n] = '\0';
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return nullptr;
}

void PaintStatus(HWND hwnd) {
    STATUSDATA* psd = StatusDataOf(hwnd);
    HPS hps = WinBeginPaint(hwnd, psd->hps, nullptr);
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, SYSCLR_MENU);
    LINEBUNDLE lb;
    std::memset(&lb, 0, sizeof lb);
    lb.lColor = CLR_WHITE;
    GpiSetAttrs(hps, PRIM_LINE, LBB_COLOR, 0, &lb);
    // Window coordinates grow upwards from the bottom, so cyLine - 1 is the top row of a strip
    // cyLine high. With a baseline extent of 16, cyLine is 19 and the white line lies at y = 18.
    POINTL ptl = {0, psd->cyLine - 1};
    GpiMove(hps, &ptl);
    ptl.x = rcl.xRight - 1;
    GpiLine(hps, &ptl);
    // The upper bound of a rectangle is exclusive, so the text stays below the white line.
    RECTL rclText = {psd->cxChar, rcl.yBottom, rcl.xRight - psd->cxChar, psd->cyLine - 1};
    WinDrawText(hps, -1, psd->szText, &rclText, SYSCLR_MENUTEXT, SYSCLR_MENU, DT_CENTER | DT_VCENTER);
    WinEndPaint(hps);
}

// The status window while it belongs to the frame, else 0.
HWND ShownStatus(HWND hwndFrame) {
    HWND hwndStatus = WinWindowFromID(hwndFrame, ID_STATUS);
    return hwndStatus && WinQueryWindow(hwndStatus, QW_PARENT) == hwndFrame ? hwndStatus : 0;
}

// Measures with the frame's font on each call. The + 3 must match the one in CreateStatus, or the
// white line would miss the strip's top row.
LONG StripHeight(HWND hwndFrame) {
    HPS hps = WinGetPS(hwndFrame);
    FONTMETRICS fm;
    std::memset(&fm, 0, sizeof fm);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    return fm.lMaxBaselineExt + 3;
}

LONG FormatWithStatus(HWND hwndFrame, HWND hwndStatus, PSWP aswp, LONG cswp) {
    LONG h = StripHeight(hwndFrame);
    for (LONG i = 0; i < cswp; ++i) {
        ULONG id = WinQueryWindowUShort(aswp[i].hwnd, QWS_ID);
        // Client and vertical bar give up h at the bottom and keep their top edge: with h = 19, y
        // = 30 and cy = 400 become 49 and 381, still ending at 430. The horizontal bar has a fixed
        // height and only moves up.
        if (id == FID_CLIENT || id == FID_VERTSCROLL) {
            aswp[i].y += h;
            aswp[i].cy -= h;
        } else if (id == FID_HORZSCROLL) {
            aswp[i].y += h;
        }
    }
    SWP swpFrame;
    WinQueryWindowPos(hwndFrame, &swpFrame);
    LONG cxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    // One entry past those the previous procedure filled. The array has room for it because
    // WM_QUERYFRAMECTLCOUNT was answered with one more.
    SWP& swp = aswp[cswp];
    std::memset(&swp, 0, sizeof swp);
    // Takes over the flags of the first control so that the strip is moved and shown like the
    // others; SWP_ZORDER makes hwndInsertBehind count.
    swp.fl = (cswp > 0 ? aswp[0].fl : SWP_SIZE | SWP_MOVE | SWP_SHOW) | SWP_ZORDER;
    swp.x = cxBorder;
    swp.y = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    swp.cx = swpFrame.cx - 2 * cxBorder;
    swp.cy = h;
    swp.hwndInsertBehind = HWND_BOTTOM;
    swp.hwnd = hwndStatus;
    return cswp + 1;
}
}  // namespace

extern "C" MRESULT StatusWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return CreateStatus(hwnd);
    case WM_DESTROY: DestroyStatus(hwnd); return nullptr;
    case WM_SETWINDOWPARAMS: return SetStatusText(hwnd, static_cast<const WNDPARAMS*>(mp1));
    case WM_PAINT: PaintStatus(hwnd); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

extern "C" MRESULT StatusFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto pfnFrame = reinterpret_cast<PFNWP>(WinQueryWindowPtr(hwnd, QWL_USER));
    // Runs first because the code below builds on its results: the control count, the calculated
    // rectangle and the filled SWP array.
    MRESULT mr = pfnFrame(hwnd, msg, mp1, mp2);
    HWND hwndStatus = 0;
    if (msg == WM_QUERYFRAMECTLCOUNT || msg == WM_CALCFRAMERECT || msg == WM_FORMATFRAME) hwndStatus = ShownStatus(hwnd);
    if (hwndStatus == 0) return mr;
    switch (msg) {
    case WM_QUERYFRAMECTLCOUNT: return MRFROMLONG(LONGFROMMR(mr) + 1);
    case WM_CALCFRAMERECT: {
        auto* prcl = static_cast<PRECTL>(mp1);
        // A nonzero mp2 asks for the client of a given frame, so the bottom rises by the strip;
        // zero asks for the frame around a given client, so the bottom drops by the same amount.
        // The two directions must stay exact opposites.
        if (prcl) prcl->yBottom += SHORT1FROMMP(mp2) ? StripHeight(hwnd) : -StripHeight(hwnd);
        return mr;
    }
    case WM_FORMATFRAME: return MRFROMLONG(FormatWithStatus(hwnd, hwndStatus, static_cast<PSWP>(mp1), LONGFROMMR(mr)));
    default: return mr;
    }
}

void ToggleInfoArea(PWINDATA pw) {
    pw->fInfoArea = !pw->fInfoArea;
    // The parent has to change before WM_UPDATEFRAME, since ShownStatus looks at it during the new
    // layout. The window is only moved away, not destroyed, so its text survives while hidden.
    WinSetParent(pw->hwndStatus, pw->fInfoArea ? pw->hwndFrame : HWND_OBJECT, FALSE);
    WinSendMsg(pw->hwndFrame, WM_UPDATEFRAME, nullptr, nullptr);
    // WinSetParent was told not to redraw, so the strip that has come back is marked for painting
    // here.
    if (pw->fInfoArea) WinInvalidateRect(pw->hwndStatus, nullptr, FALSE);
}
