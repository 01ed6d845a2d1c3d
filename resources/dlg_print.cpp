// Template 300: Print options.
#include "resources/resources.h"

namespace {
// Describes the print dialog: a frame row, then queue, resolution, area, border, switches, colour
// bias, brightness and push buttons in tab order. The constants hold the styles that rows share,
// and the four sliders also share one block of creation data. Coordinates count up from the bottom
// left corner, so rows with a larger y stand higher.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kText = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
// Lacks WS_GROUP and WS_TABSTOP on purpose: the first button of the set adds both, and the others
// are reached with the arrow keys.
constexpr ULONG kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
// WS_GROUP makes each check box a group of its own, so the arrow keys do not carry the focus from
// one to the other.
constexpr ULONG kCheck = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
constexpr ULONG kSpin = SPBS_NUMERICONLY | SPBS_JUSTRIGHT | SPBS_FASTSPIN | SPBS_MASTER | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
// SLS_OWNERDRAW makes the slider ask its owner to paint its parts; the brightness slider goes
// without it and without the ribbon strip.
constexpr ULONG kBias = SLS_HORIZONTAL | SLS_BOTTOM | SLS_RIBBONSTRIP | SLS_OWNERDRAW | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// 101 increments give the positions 0 to 100, one for each percent. The spacing of 0 leaves the
// distance between them to the control.
const SLDCDATA percent = {sizeof(SLDCDATA), 101, 0, 0, 0};

// The height of the queue's combo box includes its drop-down list. Its top, 136 + 76 = 212, has to
// match the top of the "Queue:" text, 200 + 12, so a change of the list's height needs an opposite
// change of y.
const DLGTITEM aItems[] = {
    {WC_FRAME, "Print options", kFrame, 0, 0, 280, 230, DLG_PRINT, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Queue:", kText, 6, 200, 36, 12, DID_STATIC, 0, nullptr},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 44, 136, 230, 76, IDC_PRINT_QUEUE, 0, nullptr},
    {WC_STATIC, "Resolution", kGroup, 6, 144, 90, 50, DID_STATIC, 0, nullptr},
    {WC_BUTTON, "Low", kRadio | WS_GROUP | WS_TABSTOP, 12, 172, 80, 12, IDC_PRINT_LOW, 0, nullptr},
    {WC_BUTTON, "Medium", kRadio, 12, 160, 80, 12, IDC_PRINT_MEDIUM, 0, nullptr},
    {WC_BUTTON, "High", kRadio, 12, 148, 80, 12, IDC_PRINT_HIGH, 0, nullptr},
    {WC_STATIC, "Area", kGroup, 6, 108, 90, 32, DID_STATIC, 0, nullptr},
    {WC_SPINBUTTON, nullptr, kSpin, 12, 112, 50, 14, IDC_PRINT_AREA, 0, nullptr},
    {WC_STATIC, "%", kText, 65, 113, 10, 12, DID_STATIC, 0, nullptr},
    {WC_STATIC, "Border", kGroup, 6, 72, 90, 32, DID_STATIC, 0, nullptr},
    {WC_SPINBUTTON, nullptr, kSpin, 12, 76, 50, 14, IDC_PRINT_BORDER, 0, nullptr},
    {WC_STATIC, "%", kText, 65, 77, 10, 12, DID_STATIC, 0, nullptr},
    {WC_STATIC, "Miscellaneous", kGroup, 6, 28, 90, 40, DID_STATIC, 0, nullptr},
    {WC_BUTTON, "Sharpen", kCheck, 12, 45, 80, 12, IDC_PRINT_SHARPEN, 0, nullptr},
    {WC_BUTTON, "Color", kCheck, 12, 32, 80, 12, IDC_PRINT_COLOR, 0, nullptr},
    {WC_STATIC, "Color bias", kGroup, 102, 72, 172, 122, DID_STATIC, 0, nullptr},
    {WC_SLIDER, nullptr, kBias, 108, 148, 160, 32, IDC_PRINT_RED, 0, &percent},
    {WC_SLIDER, nullptr, kBias, 108, 112, 160, 32, IDC_PRINT_GREEN, 0, &percent},
    {WC_SLIDER, nullptr, kBias, 108, 76, 160, 32, IDC_PRINT_BLUE, 0, &percent},
    {WC_STATIC, "Brightness", kGroup, 102, 28, 172, 40, DID_STATIC, 0, nullptr},
    {WC_SLIDER, nullptr, SLS_HORIZONTAL | SLS_BOTTOM | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 108, 32, 160, 28,
     IDC_PRINT_BRIGHTNESS, 0, &percent},
    {WC_BUTTON, "~Print", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 65, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgPrint = {sizeof aItems / sizeof aItems[0], aItems};
