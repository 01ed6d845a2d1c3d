// Dialog 550, Edit palette: the palette as colour swatches, three sliders for the red, green
// and blue components of the selected colour with their values, and the frequency control's
// graph of the pixels using each entry. Edits change only the dialog's working copy.
#include <algorithm>
#include <cstring>

#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
constexpr LONG kSwatchRing = 4;
constexpr LONG kSwatchesShown = 5;
constexpr LONG kComponentShift[3] = {16, 8, 0};   // red, green, blue in 0x00RRGGBB
constexpr LONG kComponentRgb[3] = {0xFF0000, 0x00FF00, 0x0000FF};
// The component index c, 0 to 2, means the same colour in these tables, in the shift and RGB
// tables above and in the handle arrays of PALETTEINST, so their orders must change together.
constexpr ULONG kSliders[3] = {IDC_PALETTE_RED, IDC_PALETTE_GREEN, IDC_PALETTE_BLUE};
constexpr ULONG kValues[3] = {IDC_PALETTE_REDVALUE, IDC_PALETTE_GREENVALUE, IDC_PALETTE_BLUEVALUE};

// Zeroed by NewInstance when the dialog is created and freed on WM_DESTROY. Only the first cColors
// entries of the two arrays are in use, and iCurrent is the entry that slider moves change.
struct PALETTEINST {
    BOOL fBusy;   // the program itself moves the sliders
    HWND hwndList;
    HWND hwndFrequency;
    HWND ahwndSlider[3];
    HWND ahwndValue[3];
    LONG iCurrent;
    ULONG cColors;
    ULONG aulColors[256];
    ULONG aulCounts[256];
};

PALETTEINST* InstanceOf(HWND hwnd) { return static_cast<PALETTEINST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

MRESULT Create(HWND hwnd) {
    auto* pi = static_cast<PALETTEINST*>(NewInstance(hwnd, sizeof(PALETTEINST)));
    pi->hwndList = WinWindowFromID(hwnd, IDC_PALETTE_LIST);
    pi->hwndFrequency = WinWindowFromID(hwnd, IDC_PALETTE_FREQUENCY);
    for (int c = 0; c < 3; ++c) {
        pi->ahwndSlider[c] = WinWindowFromID(hwnd, kSliders[c]);
        pi->ahwndValue[c] = WinWindowFromID(hwnd, kValues[c]);
    }
    return MRFROMLONG(FALSE);
}

// The working copy is filled before the list is touched, because drawing an item and selecting one
// both read it. Selecting item 0 at the end brings the sliders and the graph's marker to the first
// colour through LN_SELECT.
void LoadFields(HWND hwnd, const PALETTEDATA* ppd) {
    PALETTEINST* pi = InstanceOf(hwnd);
    pi->cColors = std::min<ULONG>(ppd->cColors, 256);
    std::memcpy(pi->aulColors, ppd->aulColors, sizeof pi->aulColors);
    std::memcpy(pi->aulCounts, ppd->aulCounts, sizeof pi->aulCounts);
    WinSendMsg(pi->hwndFrequency, UM_SETFREQUENCIES, MPFROMLONG(static_cast<LONG>(pi->cColors)), pi->aulCounts);
    WinSendMsg(pi->hwndList, LM_DELETEALL, nullptr, nullptr);
    for (ULONG i = 0; i < pi->cColors; ++i)
        WinSendMsg(pi->hwndList, LM_INSERTITEM, MPFROMLONG(LIT_END), const_cast<char*>(""));
    WinSendMsg(pi->hwndList, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
}

// Writes back only the entries in use; the record's remaining colours, its count and its pixel
// counts stay as they were.
void StoreFields(HWND hwnd, PALETTEDATA* ppd) {
    const PALETTEINST* pi = InstanceOf(hwnd);
    std::memcpy(ppd->aulColors, pi->aulColors, pi->cColors * sizeof(ULONG));
}

// For 0x00336699 and c = 1 the shift by 8 gives 0x3366, and the mask leaves 0x66, the green value
// 102.
LONG Component(ULONG ulColor, int c) { return static_cast<LONG>((ulColor >> kComponentShift[c]) & 0xFF); }

void SelectColor(PALETTEINST* pi) {
    LONG i = LONGFROMMR(WinSendMsg(pi->hwndList, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
    if (i < 0 || i >= static_cast<LONG>(pi->cColors)) return;
    // Must be set before the sliders move: their change notices run ComponentMoved, which writes
    // to entry iCurrent and would otherwise overwrite the previously selected colour.
    pi->iCurrent = i;
    WinSendMsg(pi->hwndFrequency, UM_SELECTFREQUENCY, MPFROMLONG(i), nullptr);
    // While this is set, ComponentMoved still updates the value fields but leaves the list alone,
    // so a mere selection does not reset the item's text three times.
    pi->fBusy = TRUE;
    for (int c = 0; c < 3; ++c) SetSliderPosition(pi->ahwndSlider[c], Component(pi->aulColors[i], c));
    pi->fBusy = FALSE;
}

void ComponentMoved(HWND hwnd, PALETTEINST* pi, int c) {
    ULONG ulValue = static_cast<ULONG>(std::clamp<LONG>(SliderPosition(pi->ahwndSlider[c]), 0, 255));
    ULONG& ulColor = pi->aulColors[pi->iCurrent];
    // Clears one component's byte and puts the new value there. Green set to 255 in 0x00336699
    // gives 0x00330099, then 0x0033FF99. The clamp above keeps the value from spilling into a
    // neighbouring byte.
    ulColor = (ulColor & ~(0xFFu << kComponentShift[c])) | (ulValue << kComponentShift[c]);
    SetItemNumber(hwnd, kValues[c], ulValue);
    // Setting the text serves to have the list draw the item again, now in the changed colour.
    if (!pi->fBusy) WinSendMsg(pi->hwndList, LM_SETITEMTEXT, MPFROMLONG(pi->iCurrent), const_cast<char*>(""));
}

MRESULT Control(HWND hwnd, USHORT id, USHORT code) {
    PALETTEINST* pi = InstanceOf(hwnd);
    // Controls can send notices while the dialog has no instance data, before Create has run or
    // after WM_DESTROY.
    if (pi == nullptr) return nullptr;
    if (id == IDC_PALETTE_LIST && code == LN_SELECT) SelectColor(pi);
    for (int c = 0; c < 3; ++c)
        if (id == kSliders[c] && (code == SLN_CHANGE || code == SLN_SLIDERTRACK) && pi->cColors > 0)
            ComponentMoved(hwnd, pi, c);
    return nullptr;
}

// A swatch: the entry's colour inside a 4-pixel ring, black when selected and white when not.
// The list is told the item is drawn and not to highlight it.
MRESULT DrawSwatch(const PALETTEINST* pi, OWNERITEM* poi) {
    // FALSE leaves an item without a palette entry to the list's own drawing.
    if (poi->idItem < 0 || poi->idItem >= static_cast<LONG>(pi->cColors)) return MRFROMLONG(FALSE);
    GpiCreateLogColorTable(poi->hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL rclInner = poi->rclItem;
    WinInflateRect(0, &rclInner, -kSwatchRing, -kSwatchRing);
    // The ring is what remains of this full fill once the inner rectangle is painted over it. The
    // selection state has to be read here, before it is cleared below.
    WinFillRect(poi->hps, &poi->rclItem, poi->fsState ? 0x000000 : 0xFFFFFF);
    WinFillRect(poi->hps, &rclInner, static_cast<LONG>(pi->aulColors[poi->idItem] & 0xFFFFFF));
    poi->fsState = poi->fsStateOld = FALSE;
    return MRFROMLONG(TRUE);
}

MRESULT DrawItem(HWND hwnd, USHORT id, OWNERITEM* poi) {
    PALETTEINST* pi = InstanceOf(hwnd);
    if (id == IDC_PALETTE_LIST) return DrawSwatch(pi, poi);
    // Only the ribbon strip is painted here; for the slider's other parts the answer is FALSE and
    // the slider draws them itself.
    for (int c = 0; c < 3; ++c)
        if (id == kSliders[c] && poi->idItem == SDA_RIBBONSTRIP) return DrawRibbon(poi, kComponentRgb[c]);
    return MRFROMLONG(FALSE);
}

// Five swatches fill the list's height.
MRESULT MeasureItem(HWND hwnd) {
    RECTL rcl;
    WinQueryWindowRect(InstanceOf(hwnd)->hwndList, &rcl);
    // A list 203 pels high gives items of 40; the lower bound keeps the height at 1 or more for a
    // very small list.
    return MRFROMLONG(std::max<LONG>(1, (rcl.yTop - rcl.yBottom) / kSwatchesShown));
}

}  // namespace

extern "C" MRESULT PaletteDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return Create(hwnd);
    case WM_DESTROY:
        FreeInstance(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case UM_SETDATA: LoadFields(hwnd, static_cast<const PALETTEDATA*>(mp1)); return nullptr;
    case UM_QUERYDATA: StoreFields(hwnd, static_cast<PALETTEDATA*>(mp1)); return nullptr;
    case WM_CONTROL: return Control(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_DRAWITEM: return DrawItem(hwnd, SHORT1FROMMP(mp1), static_cast<OWNERITEM*>(mp2));
    case WM_MEASUREITEM: return MeasureItem(hwnd);
    case WM_COMMAND: return EndOkOrCancel(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, DID_OK));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
