// Dialog 600, File new: the size of the new, empty picture and its fill colour, one of the 16
// colour indices of a 2 x 8 value set.
#include "app/dialogs/colorcells.h"
#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
// Gives each cell its own colour index as its value: index 9 goes to row 2, column 2, the same
// mapping that SelectedColor reverses.
MRESULT Create(HWND hwnd) {
    HWND hwndColors = WinWindowFromID(hwnd, IDC_NEW_COLOR);
    for (LONG k = 0; k < kCellRows * kCellColumns; ++k) WinSendMsg(hwndColors, VM_SETITEM, CellOfColor(k), MPFROMLONG(k));
    return MRFROMLONG(FALSE);
}

void LoadFields(HWND hwnd, const FILENEWDATA* pfn) {
    SetItemNumber(hwnd, IDC_NEW_WIDTH, static_cast<ULONG>(pfn->cx));
    SetItemNumber(hwnd, IDC_NEW_HEIGHT, static_cast<ULONG>(pfn->cy));
    WinSendDlgItemMsg(hwnd, IDC_NEW_COLOR, VM_SELECTITEM, CellOfColor(pfn->lColor), nullptr);
}

// A field that cannot be read as a number leaves the record's old value in place. The range is not
// tested here, because Command lets OK through only with both dimensions from 1 to 4096.
void StoreFields(HWND hwnd, FILENEWDATA* pfn) {
    SHORT s = 0;
    if (WinQueryDlgItemShort(hwnd, IDC_NEW_WIDTH, &s, FALSE)) pfn->cx = static_cast<USHORT>(s);
    if (WinQueryDlgItemShort(hwnd, IDC_NEW_HEIGHT, &s, FALSE)) pfn->cy = static_cast<USHORT>(s);
    pfn->lColor = SelectedColor(WinWindowFromID(hwnd, IDC_NEW_COLOR));
}

MRESULT Command(HWND hwnd, USHORT id) {
    LONG cx = 0, cy = 0;
    // Cancel skips the checks. For OK the height is read only after the width has passed, so one
    // message appears at a time and the focus stays on the first bad field. The values read are
    // dropped; StoreFields reads them again.
    if (id != DID_OK || (ReadDimension(hwnd, IDC_NEW_WIDTH, &cx) && ReadDimension(hwnd, IDC_NEW_HEIGHT, &cy)))
        EndOkOrCancel(hwnd, id);
    return nullptr;
}
}  // namespace

extern "C" MRESULT FileNewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return Create(hwnd);
    case UM_SETDATA: LoadFields(hwnd, static_cast<const FILENEWDATA*>(mp1)); return nullptr;
    case UM_QUERYDATA: StoreFields(hwnd, static_cast<FILENEWDATA*>(mp1)); return nullptr;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, DID_OK));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
