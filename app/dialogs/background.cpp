// Dialog 700, Window background: the colour and the fill pattern of the main window's area
// outside the picture. The two value sets preview each other: colour cells are drawn in the
// chosen pattern, pattern cells in the chosen colour.
#include "app/dialogs/colorcells.h"
#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
HWND Colors(HWND hwnd) { return WinWindowFromID(hwnd, IDC_BACK_COLOR); }
HWND Patterns(HWND hwnd) { return WinWindowFromID(hwnd, IDC_BACK_PATTERN); }

void ForEachCell(HWND hwndValueSet, ULONG msg, MPARAM mp2) {
    for (LONG k = 0; k < kCellRows * kCellColumns; ++k) WinSendMsg(hwndValueSet, msg, CellOfColor(k), mp2);
}

MRESULT Create(HWND hwnd) {
    ForEachCell(Colors(hwnd), VM_SETITEMATTR, MPFROM2SHORT(VIA_OWNERDRAW, TRUE));
    ForEachCell(Patterns(hwnd), VM_SETITEMATTR, MPFROM2SHORT(VIA_OWNERDRAW, TRUE));
    return MRFROMLONG(FALSE);
}

void LoadFields(HWND hwnd, const BACKGROUNDDATA* pbd) {
    WinSendMsg(Colors(hwnd), VM_SELECTITEM, CellOfColor(pbd->lColor), nullptr);
    WinSendMsg(Patterns(hwnd), VM_SELECTITEM, CellOfPattern(pbd->lPattern), nullptr);
}

void StoreFields(HWND hwnd, BACKGROUNDDATA* pbd) {
    pbd->lColor = SelectedColor(Colors(hwnd));
    pbd->lPattern = SelectedPattern(Patterns(hwnd));
}

// A cell: a dark grey outline, and inside it the cell's colour or pattern combined with the
// choice of the other value set.
MRESULT DrawCell(HWND hwnd, USHORT id, const OWNERITEM* poi) {
    const RECTL& rcl = poi->rclItem;
    HPS hps = poi->hps;
    LONG k = (LOUSHORT(poi->hItem) - 1) * kCellColumns + (HIUSHORT(poi->hItem) - 1);
    bool fColorCell = id == IDC_BACK_COLOR;
    POINTL ptl{rcl.xLeft, rcl.yBottom};
    GpiSetColor(hps, CLR_DARKGRAY);
    GpiMove(hps, &ptl);
    ptl = {rcl.xRight - 1, rcl.yTop - 1};
    GpiBox(hps, DRO_OUTLINE, &ptl, 0, 0);
    GpiSetBackColor(hps, CLR_BACKGROUND);
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiSetColor(hps, fColorCell ? k : SelectedColor(Colors(hwnd)));
    GpiSetPattern(hps, fColorCell ? SelectedPattern(Patterns(hwnd)) : k + 1);
    ptl = {rcl.xLeft + 1, rcl.yBottom + 1};
    GpiMove(hps, &ptl);
    ptl = {rcl.xRight - 2, rcl.yTop - 2};
    GpiBox(hps, DRO_FILL, &ptl, 0, 0);
    return MRFROMLONG(TRUE);
}

// A new choice in one value set redraws every cell of the other.
MRESULT Control(HWND hwnd, USHORT id, USHORT code) {
    if (code != VN_SELECT) return nullptr;
    if (id == IDC_BACK_COLOR) ForEachCell(Patterns(hwnd), VM_SETITEM, nullptr);
    if (id == IDC_BACK_PATTERN) ForEachCell(Colors(hwnd), VM_SETITEM, nullptr);
    return nullptr;
}

}  // namespace

extern "C" MRESULT BackgroundDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return Create(hwnd);
    case UM_SETDATA: LoadFields(hwnd, static_cast<const BACKGROUNDDATA*>(mp1)); return nullptr;
    case UM_QUERYDATA: StoreFields(hwnd, static_cast<BACKGROUNDDATA*>(mp1)); return nullptr;
    case WM_DRAWITEM: return DrawCell(hwnd, SHORT1FROMMP(mp1), static_cast<const OWNERITEM*>(mp2));
    case WM_CONTROL: return Control(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_COMMAND: return EndOkOrCancel(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, DID_OK));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
