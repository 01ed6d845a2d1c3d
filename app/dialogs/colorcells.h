// The 2 x 8 colour and pattern value sets of the file new and window background dialogs:
// cell (r, j) holds colour index (r - 1) * 8 + (j - 1) and pattern symbol (r - 1) * 8 + j.
#pragma once
#include "app/dialogs/dialogs.h"

constexpr USHORT kCellRows = 2;
constexpr USHORT kCellColumns = 8;

inline MPARAM CellOfColor(LONG lColor) {
    return MPFROM2SHORT(lColor / kCellColumns + 1, lColor % kCellColumns + 1);
}
inline MPARAM CellOfPattern(LONG lPattern) { return CellOfColor(lPattern - 1); }

// The cell selected in a value set, as a colour index or a pattern symbol.
inline LONG SelectedColor(HWND hwndValueSet) {
    MRESULT mr = WinSendMsg(hwndValueSet, VM_QUERYSELECTEDITEM, nullptr, nullptr);
    return (SHORT1FROMMR(mr) - 1) * kCellColumns + (SHORT2FROMMR(mr) - 1);
}
inline LONG SelectedPattern(HWND hwndValueSet) { return SelectedColor(hwndValueSet) + 1; }
