// Dialog 500, Edit enlarge/reduce: the new width and height, typed or set from the starting
// size by the proportional-scaling slider (factors 0.10 to 0.99 in steps of 0.01 left of
// the middle, 1.0 to 10.0 in steps of 0.1 from it).
#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
constexpr LONG kFactorOne = 90;   // the slider position of factor 1

struct RESIZEINST {
    HWND hwndWidth;
    HWND hwndHeight;
    HWND hwndSlider;
    LONG cxBase, cyBase;
    LONG cxNew, cyNew;
};

RESIZEINST* InstanceOf(HWND hwnd) { return static_cast<RESIZEINST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

MRESULT Create(HWND hwnd) {
    auto* pi = static_cast<RESIZEINST*>(NewInstance(hwnd, sizeof(RESIZEINST)));
    pi->hwndWidth = WinWindowFromID(hwnd, IDC_RESIZE_WIDTH);
    pi->hwndHeight = WinWindowFromID(hwnd, IDC_RESIZE_HEIGHT);
    pi->hwndSlider = WinWindowFromID(hwnd, IDC_RESIZE_SCALE);
    SetScaleText(pi->hwndSlider, 5, "0.1x");
    SetScaleText(pi->hwndSlider, kFactorOne, "1x");
    SetScaleText(pi->hwndSlider, 175, "10x");
    return MRFROMLONG(FALSE);
}

void ShowSize(HWND hwnd, LONG cx, LONG cy) {
    SetItemNumber(hwnd, IDC_RESIZE_WIDTH, static_cast<ULONG>(cx));
    SetItemNumber(hwnd, IDC_RESIZE_HEIGHT, static_cast<ULONG>(cy));
}

void LoadFields(HWND hwnd, const SIZEDATA* psd) {
    RESIZEINST* pi = InstanceOf(hwnd);
    pi->cxBase = pi->cxNew = psd->cx;
    pi->cyBase = pi->cyNew = psd->cy;
    SetSliderPosition(pi->hwndSlider, kFactorOne);
    ShowSize(hwnd, psd->cx, psd->cy);
}

// Position p scales by (p - 80) / 10 from the middle on, by (p + 10) / 100 below it.
LONG Scaled(LONG lBase, LONG p) {
    long long base = lBase;
    return static_cast<LONG>(p >= kFactorOne ? base * (p - 80) / 10 : base * (p + 10) / 100);
}

void SliderMoved(HWND hwnd) {
    RESIZEINST* pi = InstanceOf(hwnd);
    if (pi == nullptr) return;
    LONG p = SliderPosition(pi->hwndSlider);
    ShowSize(hwnd, Scaled(pi->cxBase, p), Scaled(pi->cyBase, p));
}

// Both fields must hold dimensions; the width is checked first, and only then the size is kept.
void Accept(HWND hwnd) {
    RESIZEINST* pi = InstanceOf(hwnd);
    LONG cx = 0, cy = 0;
    if (!ReadDimension(hwnd, IDC_RESIZE_WIDTH, &cx) || !ReadDimension(hwnd, IDC_RESIZE_HEIGHT, &cy)) return;
    pi->cxNew = cx;
    pi->cyNew = cy;
    WinDismissDlg(hwnd, TRUE);
}

MRESULT Command(HWND hwnd, USHORT id) {
    if (id == DID_OK) Accept(hwnd);
    else EndOkOrCancel(hwnd, id);
    return nullptr;
}
}  // namespace

extern "C" MRESULT ResizeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return Create(hwnd);
    case WM_DESTROY:
        FreeInstance(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case UM_SETDATA: LoadFields(hwnd, static_cast<const SIZEDATA*>(mp1)); return nullptr;
    case UM_QUERYDATA: {
        auto* psd = static_cast<SIZEDATA*>(mp1);
        psd->cx = InstanceOf(hwnd)->cxNew;
        psd->cy = InstanceOf(hwnd)->cyNew;
        return nullptr;
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDC_RESIZE_SCALE && (SHORT2FROMMP(mp1) == SLN_CHANGE || SHORT2FROMMP(mp1) == SLN_SLIDERTRACK))
            SliderMoved(hwnd);
        return nullptr;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, DID_OK));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
