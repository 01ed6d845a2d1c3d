// Dialog 300, Print options: the queue, the resolution, the page area and border, the colour
// bias and brightness of black-and-white prints, sharpening, and colour printing. Moving one
// bias slider gives the difference to the other two in proportion, so the three add to 100.
#include <cstring>
#include <vector>

#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
// Runs the print options dialog as a pair of copies between a PRINTJOB and the controls.
// WM_INITDLG allocates the per-window state and fills the queue list, UM_SETDATA puts a job into
// the controls, and UM_QUERYDATA reads them back into a job, so it must arrive while the controls
// still exist. In between, WM_CONTROL keeps the three bias sliders at a sum of 100 and the
// monochrome controls enabled or disabled. The fBusy flag, shared by loading and redistribution,
// stops slider changes made by the code from being handled as the user's.
constexpr ULONG kBiasSliders[3] = {IDC_PRINT_RED, IDC_PRINT_GREEN, IDC_PRINT_BLUE};
// Runs parallel to kBiasSliders: the index from BiasIndex picks the ribbon colour here, so both
// tables must keep the same order.
constexpr LONG kBiasColors[3] = {0xFF0000, 0x00FF00, 0x0000FF};
// The index of a button is the value stored in PRINTJOB::bResolution, so reordering the table
// changes what saved jobs mean.
constexpr ULONG kResolutions[3] = {IDC_PRINT_LOW, IDC_PRINT_MEDIUM, IDC_PRINT_HIGH};
// The controls that matter only for black-and-white prints.
constexpr ULONG kMonochromeOnly[] = {IDC_PRINT_LOW,   IDC_PRINT_MEDIUM, IDC_PRINT_HIGH,       IDC_PRINT_RED,
                                     IDC_PRINT_GREEN, IDC_PRINT_BLUE,   IDC_PRINT_BRIGHTNESS, IDC_PRINT_SHARPEN};

struct PRINTINST {
    // While TRUE, Control ignores every notification. Without it, the sliders that
    // RedistributeBias sets could start another redistribution.
    BOOL fBusy;   // the program itself moves the controls
};

PRINTINST* InstanceOf(HWND hwnd) { return static_cast<PRINTINST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }
HWND Item(HWND hwnd, ULONG id) { return WinWindowFromID(hwnd, id); }

// The print queues are the keys of "PM_SPOOLER_QUEUE": zero-ended names ending with an empty one.
void FillQueues(HWND hwndBox) {
    ULONG cb = 0;
    // A first call asks only for the size of the key list; with no queues defined the list box
    // stays empty.
    if (!PrfQueryProfileSize(HINI_PROFILE, "PM_SPOOLER_QUEUE", nullptr, &cb) || cb == 0) return;
    // Two spare zero bytes end the list even if the profile data lacks its final zeros, so strlen
    // cannot run past the buffer.
    std::vector<char> names(cb + 2, '\0');
    if (!PrfQueryProfileData(HINI_PROFILE, "PM_SPOOLER_QUEUE", nullptr, names.data(), &cb)) return;
    // Each step skips a name and its zero: for "A", "BC" and the empty end, p moves by 2, then by
    // 3, and stops.
    for (const char* p = names.data(); p < names.data() + cb && *p; p += std::strlen(p) + 1)
        WinSendMsg(hwndBox, LM_INSERTITEM, MPFROMLONG(LIT_SORTASCENDING), const_cast<char*>(p));
}

// A null pszLow leaves the scale without text; when it is given, pszHigh must be given too.
void SetUpSlider(HWND hwnd, ULONG id, USHORT usDetent, PCSZ pszLow, PCSZ pszHigh) {
    HWND hwndSlider = Item(hwnd, id);
    if (pszLow) {
        SetScaleText(hwndSlider, 10, pszLow);
        SetScaleText(hwndSlider, 90, pszHigh);
    }
    WinSendMsg(hwndSlider, SLM_ADDDETENT, MPFROMSHORT(usDetent), nullptr);
}

MRESULT Create(HWND hwnd) {
    // The instance comes first, because the messages sent below can bring notifications to
    // Control, which looks it up.
    NewInstance(hwnd, sizeof(PRINTINST));
    FillQueues(Item(hwnd, IDC_PRINT_QUEUE));
    // SPBM_SETLIMITS takes the upper limit first: the border runs from 0 to 49, the area below
    // from 1 to 100.
    WinSendMsg(Item(hwnd, IDC_PRINT_BORDER), SPBM_SETLIMITS, MPFROMLONG(49), MPFROMLONG(0));
    WinSendMsg(Item(hwnd, IDC_PRINT_AREA), SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(1));
    // The three bias detents, 30, 59 and 11, themselves add to 100, so all sliders can rest on
    // their marks together.
    SetUpSlider(hwnd, IDC_PRINT_RED, 30, "0%", "100%");
    SetUpSlider(hwnd, IDC_PRINT_GREEN, 59, nullptr, nullptr);
    SetUpSlider(hwnd, IDC_PRINT_BLUE, 11, nullptr, nullptr);
    SetUpSlider(hwnd, IDC_PRINT_BRIGHTNESS, 50, "Dark", "Light");
    return MRFROMLONG(FALSE);
}

// Works from the check box as it stands, so LoadFields must set that box before calling it.
void EnableForColor(HWND hwnd) {
    BOOL fMonochrome = !WinQueryButtonCheckstate(hwnd, IDC_PRINT_COLOR);
    for (ULONG id : kMonochromeOnly) WinEnableControl(hwnd, id, fMonochrome);
}

// Selects the queue with the given name, or the first one when none matches; an empty list is left
// alone.
void SelectQueue(HWND hwndBox, PCSZ pszQueue) {
    LONG c = LONGFROMMR(WinSendMsg(hwndBox, LM_QUERYITEMCOUNT, nullptr, nullptr));
    LONG iSelect = 0;
    for (LONG i = 0; i < c; ++i) {
        // Holds 12 characters and a zero; longer item texts are cut to that before they are
        // compared.
        char sz[13];
        WinSendMsg(hwndBox, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), sz);
        if (std::strncmp(sz, pszQueue, sizeof sz) == 0) {
            iSelect = i;
            break;
        }
    }
    if (c > 0) WinSendMsg(hwndBox, LM_SELECTITEM, MPFROMLONG(iSelect), MPFROMLONG(TRUE));
}

void LoadFields(HWND hwnd, const PRINTJOB* pj) {
    PRINTINST* pi = InstanceOf(hwnd);
    // Set before any slider moves: otherwise setting red would redistribute against the green and
    // blue of the previous job.
    pi->fBusy = TRUE;
    char szQueue[sizeof pj->szQueue];
    std::memcpy(szQueue, pj->szQueue, sizeof szQueue);
    // The job's name may fill its array without a zero, so the copy is ended here before it is
    // used as a string.
    szQueue[sizeof szQueue - 1] = '\0';
    SelectQueue(Item(hwnd, IDC_PRINT_QUEUE), szQueue);
    // Checks the button whose index equals bResolution and clears the others; a value above 2
    // leaves all three clear.
    for (ULONG i = 0; i < 3; ++i) WinCheckButton(hwnd, kResolutions[i], pj->bResolution == i);
    WinSendMsg(Item(hwnd, IDC_PRINT_BORDER), SPBM_SETCURRENTVALUE, MPFROMLONG(pj->lBorder), nullptr);
    WinSendMsg(Item(hwnd, IDC_PRINT_AREA), SPBM_SETCURRENTVALUE, MPFROMLONG(pj->lArea), nullptr);
    SetSliderPosition(Item(hwnd, IDC_PRINT_RED), pj->lRed);
    SetSliderPosition(Item(hwnd, IDC_PRINT_GREEN), pj->lGreen);
    SetSliderPosition(Item(hwnd, IDC_PRINT_BLUE), pj->lBlue);
    SetSliderPosition(Item(hwnd, IDC_PRINT_BRIGHTNESS), pj->lBrightness);
    WinCheckButton(hwnd, IDC_PRINT_SHARPEN, pj->fSharpen ? 1 : 0);
    WinCheckButton(hwnd, IDC_PRINT_COLOR, pj->fColor ? 1 : 0);
    EnableForColor(hwnd);
    pi->fBusy = FALSE;
}

LONG SpinValue(HWND hwndSpin) {
    LONG l = 0;
    // A buffer length of 0 asks for the value as a number instead of text; l stays 0 if nothing is
    // delivered.
    WinSendMsg(hwndSpin, SPBM_QUERYVALUE, &l, MPFROM2SHORT(0, SPBQ_ALWAYSUPDATE));
    return l;
}

// Controls disabled for colour printing are read as well, so the monochrome settings survive a job
// printed in colour.
void StoreFields(HWND hwnd, PRINTJOB* pj) {
    WinQueryDlgItemText(hwnd, IDC_PRINT_QUEUE, sizeof pj->szQueue, pj->szQueue);
    for (BYTE i = 0; i < 3; ++i)
        if (WinQueryButtonCheckstate(hwnd, kResolutions[i])) {
            // With no button checked this is never reached and the job keeps its former
            // resolution.
            pj->bResolution = i;
            break;
        }
    pj->lBorder = SpinValue(Item(hwnd, IDC_PRINT_BORDER));
    pj->lArea = SpinValue(Item(hwnd, IDC_PRINT_AREA));
    pj->lRed = SliderPosition(Item(hwnd, IDC_PRINT_RED));
    pj->lGreen = SliderPosition(Item(hwnd, IDC_PRINT_GREEN));
    pj->lBlue = SliderPosition(Item(hwnd, IDC_PRINT_BLUE));
    pj->lBrightness = SliderPosition(Item(hwnd, IDC_PRINT_BRIGHTNESS));
    pj->fSharpen = WinQueryButtonCheckstate(hwnd, IDC_PRINT_SHARPEN) ? 1 : 0;
    pj->fColor = WinQueryButtonCheckstate(hwnd, IDC_PRINT_COLOR) ? 1 : 0;
}

// The two other sliders absorb 100 minus the sum, in proportion to their values, taken in the
// cyclic order red, green, blue after the moved one.
void RedistributeBias(HWND hwnd, int iMoved) {
    PRINTINST* pi = InstanceOf(hwnd);
    pi->fBusy = TRUE;
    LONG al[3];
    for (int i = 0; i < 3; ++i) al[i] = SliderPosition(Item(hwnd, kBiasSliders[i]));
    // Moving red from 30 to 50 with green 59 and blue 11 gives d = -20 and a pair sum of 70. The
    // share is -20 * 59 / 70 = -16, so green becomes 43 and blue 100 - 50 - 43 = 7.
    LONG d = 100 - al[0] - al[1] - al[2];
    int iFirst = (iMoved + 1) % 3, iSecond = (iMoved + 2) % 3;
    LONG lPair = al[iFirst] + al[iSecond];
    // With both others at 0 there is no proportion to follow and a division by zero would result,
    // so the difference is halved.
    LONG lShare = lPair == 0 ? d / 2 : d * al[iFirst] / lPair;
    LONG lFirst = al[iFirst] + lShare;
    SetSliderPosition(Item(hwnd, kBiasSliders[iFirst]), lFirst);
    // The second slider takes the remainder rather than its own rounded share, so integer division
    // cannot disturb the sum of 100.
    SetSliderPosition(Item(hwnd, kBiasSliders[iSecond]), 100 - al[iMoved] - lFirst);
    pi->fBusy = FALSE;
}

int BiasIndex(ULONG id) {
    for (int i = 0; i < 3; ++i)
        if (kBiasSliders[i] == id) return i;
    // Tells Control and DrawItem that the control is not a bias slider.
    return -1;
}

MRESULT Control(HWND hwnd, USHORT id, USHORT code) {
    PRINTINST* pi = InstanceOf(hwnd);
    if (pi == nullptr || pi->fBusy) return nullptr;
    // SLN_CHANGE comes when the slider has settled; tracking messages during a drag are ignored,
    // so the other two move once per adjustment.
    if (code == SLN_CHANGE && BiasIndex(id) >= 0) RedistributeBias(hwnd, BiasIndex(id));
    if (id == IDC_PRINT_COLOR && code == BN_CLICKED) EnableForColor(hwnd);
    return nullptr;
}

MRESULT DrawItem(USHORT id, const OWNERITEM* poi) {
    int i = BiasIndex(id);
    // FALSE leaves the drawing to the control itself; only the ribbon strip of a bias slider is
    // painted here.
    if (i < 0 || poi->idItem != SDA_RIBBONSTRIP) return MRFROMLONG(FALSE);
    return DrawRibbon(poi, kBiasColors[i]);
}

}  // namespace

extern "C" MRESULT PrintDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return Create(hwnd);
    case WM_DESTROY:
        FreeInstance(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case UM_SETDATA: LoadFields(hwnd, static_cast<const PRINTJOB*>(mp1)); return nullptr;
    case UM_QUERYDATA: StoreFields(hwnd, static_cast<PRINTJOB*>(mp1)); return nullptr;
    case WM_CONTROL: return Control(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_DRAWITEM: return DrawItem(SHORT1FROMMP(mp1), static_cast<const OWNERITEM*>(mp2));
    case WM_COMMAND: return EndOkOrCancel(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, Item(hwnd, DID_OK));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
