// The frequency control (class "FREQUENCY") of the palette editor: a line through the pixel
// counts of the palette entries, scaled so that the highest count reaches the top, with a base
// line and a marker on the selected entry.
#include <algorithm>

#include "app/dialogs/dlgcommon.h"

namespace {
constexpr LONG kMargin = 8;
constexpr LONG kGraphHeight = 256;   // page units of the highest count

struct FREQINST {
    HPS hps;
    LONG cx, cy;   // the control's size at creation
    LONG iSelected;
    LONG cPoints;
    POINTL aptl[256];
};

FREQINST* InstanceOf(HWND hwnd) { return static_cast<FREQINST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

MRESULT Create(HWND hwnd, const CREATESTRUCT* pcs) {
    auto* pi = static_cast<FREQINST*>(NewInstance(hwnd, sizeof(FREQINST)));
    SIZEL sizl{0, 0};
    pi->hps = GpiCreatePS(WinQueryAnchorBlock(hwnd), WinOpenWindowDC(hwnd), &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    pi->cx = pcs ? pcs->cx : 0;
    pi->cy = pcs ? pcs->cy : 0;
    return nullptr;
}

// Point i is (i, count i x 256 / the highest count); the page of n x 256 units fills the window
// but for a margin.
void SetFrequencies(HWND hwnd, LONG cEntries, const ULONG* paulCounts) {
    FREQINST* pi = InstanceOf(hwnd);
    LONG n = paulCounts ? std::clamp<LONG>(cEntries, 0, 256) : 0;
    ULONG ulMax = n > 0 ? *std::max_element(paulCounts, paulCounts + n) : 0;
    for (LONG i = 0; i < n; ++i) {
        unsigned long long y = ulMax ? static_cast<unsigned long long>(paulCounts[i]) * kGraphHeight / ulMax : 0;
        pi->aptl[i] = POINTL{i, static_cast<LONG>(y)};
    }
    pi->cPoints = n;
    SIZEL sizl{std::max<LONG>(n, 1), kGraphHeight};
    GpiSetPS(pi->hps, &sizl, PU_ARBITRARY);
    RECTL rclViewport{kMargin, kMargin, pi->cx - kMargin, pi->cy - kMargin};
    GpiSetPageViewport(pi->hps, &rclViewport);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd) {
    FREQINST* pi = InstanceOf(hwnd);
    HPS hps = WinBeginPaint(hwnd, pi->hps, nullptr);
    GpiErase(hps);
    if (pi->cPoints > 0) {
        GpiMove(hps, &pi->aptl[0]);
        GpiPolyLine(hps, pi->cPoints - 1, &pi->aptl[1]);
        POINTL aptlBase[2] = {{0, 0}, {pi->cPoints - 1, 0}};
        GpiMove(hps, &aptlBase[0]);
        GpiLine(hps, &aptlBase[1]);
        if (pi->iSelected >= 0 && pi->iSelected < pi->cPoints) {
            GpiSetMarker(hps, MARKSYM_DEFAULT);
            GpiMarker(hps, &pi->aptl[pi->iSelected]);
        }
    }
    WinEndPaint(hps);
}

void Destroy(HWND hwnd) {
    FREQINST* pi = InstanceOf(hwnd);
    if (pi == nullptr) return;
    if (pi->hps) GpiDestroyPS(pi->hps);
    FreeInstance(hwnd);
}
}  // namespace

extern "C" MRESULT FrequencyWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return Create(hwnd, static_cast<const CREATESTRUCT*>(mp2));
    case UM_SETFREQUENCIES: SetFrequencies(hwnd, LONGFROMMP(mp1), static_cast<const ULONG*>(mp2)); return nullptr;
    case UM_SELECTFREQUENCY:
        InstanceOf(hwnd)->iSelected = LONGFROMMP(mp1);
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_DESTROY: Destroy(hwnd); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

extern "C" BOOL RegisterDialogControls(HAB hab) {
    return WinRegisterClass(hab, WC_BITMAPPREVIEW, BitmapWndProc, 0, sizeof(PVOID)) &&
           WinRegisterClass(hab, WC_FREQUENCY, FrequencyWndProc, 0, sizeof(PVOID));
}
