// What the application dialogs share.
#include "app/dialogs/dlgcommon.h"

#include <cstring>

#include "runtime/runtime.h"
#include "utility/morlane1.h"

namespace {
constexpr LONG kMaxDimension = 4096;
constexpr LONG kRgbWhite = 0xFFFFFF;
}  // namespace

// Both messages still go on to the default dialog procedure, so the centring and focus work here
// is added to normal handling and does not replace it.
MRESULT ShowOnOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, HWND hwndFocus) {
    // The visibility test limits centring to the change from hidden to shown; without it a dialog
    // already on screen would jump back to its owner.
    if (msg == WM_ADJUSTWINDOWPOS && (static_cast<PSWP>(mp1)->fl & SWP_SHOW) && !WinIsWindowVisible(hwnd))
        CENTREWINDOWONOWNER(hwnd);
    if (msg == WM_SHOW && SHORT1FROMMP(mp1)) {
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
        if (hwndFocus) WinSetFocus(HWND_DESKTOP, hwndFocus);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EndOkOrCancel(HWND hwnd, USHORT id) {
    if (id == DID_OK) WinDismissDlg(hwnd, TRUE);
    if (id == DID_CANCEL) WinDismissDlg(hwnd, FALSE);
    return nullptr;
}

bool ReadDimension(HWND hwndDlg, ULONG id, LONG* pl) {
    SHORT s = 0;
    if (WinQueryDlgItemShort(hwndDlg, id, &s, FALSE)) {
        // The cast undoes the sign of the SHORT: an entry of 40000 is compared as 40000, not
        // -25536, and fails the upper limit.
        LONG l = static_cast<USHORT>(s);
        if (l > 0 && l <= kMaxDimension) {
            *pl = l;
            return true;
        }
    }
    SETINFOMESSAGE(hwndDlg, "Lumivane", "Invalid dimension, must be integer <= 4096.");
    HWND hwndField = WinWindowFromID(hwndDlg, id);
    WinSetFocus(HWND_DESKTOP, hwndField);
    // The end position lies far beyond a dimension's few digits, so the whole text is selected and
    // the next key replaces it.
    WinSendMsg(hwndField, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), nullptr);
    return false;
}

void SetItemNumber(HWND hwndDlg, ULONG id, ULONG ul) {
    // Ten digits of 4294967295 and the terminating null need 11 bytes.
    char sz[12];
    RtSprintf(sz, "%lu", static_cast<unsigned long>(ul));
    WinSetDlgItemText(hwndDlg, id, sz);
}

LONG SliderPosition(HWND hwndSlider) {
    return LONGFROMMR(
        WinSendMsg(hwndSlider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
}

void SetSliderPosition(HWND hwndSlider, LONG lPosition) {
    WinSendMsg(hwndSlider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
               MPFROMLONG(lPosition));
}

void SetScaleText(HWND hwndSlider, USHORT usPosition, PCSZ pszText) {
    WinSendMsg(hwndSlider, SLM_SETTICKSIZE, MPFROM2SHORT(usPosition, 5), nullptr);
    WinSendMsg(hwndSlider, SLM_SETSCALETEXT, MPFROMSHORT(usPosition), const_cast<PSZ>(pszText));
}

MRESULT DrawRibbon(const OWNERITEM* poi, LONG lRgb) {
    // Switches the presentation space to RGB colours; otherwise the fill would take lRgb as a
    // colour index.
    GpiCreateLogColorTable(poi->hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(poi->hps, &poi->rclItem, WinIsWindowEnabled(poi->hwnd) ? lRgb : kRgbWhite);
    return MRFROMLONG(TRUE);
}

void* NewInstance(HWND hwnd, size_t cb) {
    void* p = RTALLOC(cb);
    RTASSERT(p != nullptr);
    std::memset(p, 0, cb);
    WinSetWindowPtr(hwnd, QWL_USER, p);
    return p;
}

// Clearing the window word after the release makes a second call harmless and lets later messages
// see that the data is gone.
void FreeInstance(HWND hwnd) {
    if (void* p = WinQueryWindowPtr(hwnd, QWL_USER)) RTFREE(p);
    WinSetWindowPtr(hwnd, QWL_USER, nullptr);
}
