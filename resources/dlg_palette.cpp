// Template 550: Edit palette.
#include "resources/resources.h"

namespace {
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
// Without WS_TABSTOP, Tab passes over these read-only fields; they only show a slider's value.
constexpr ULONG kValue = ES_READONLY | ES_CENTER | ES_MARGIN | WS_VISIBLE;
// The ribbon strip fills the shaft up to the arm, and SLS_OWNERDRAW lets the owner paint the
// slider's parts.
constexpr ULONG kComponent = SLS_VERTICAL | SLS_LEFT | SLS_RIBBONSTRIP | SLS_OWNERDRAW | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// 256 increments give the positions 0 to 255, one for each value of a colour byte. A spacing of 0
// leaves the control to fit them to its length.
const SLDCDATA components = {sizeof(SLDCDATA), 256, 0, 0, 0};

// Each value field sits above its slider on the same centre: red spans 108 to 144 and 118 to 134,
// both centred on 126. Green and blue repeat this 50 and 100 units further right, so move a pair
// together.
const DLGTITEM aItems[] = {
    {WC_FRAME, "Edit palette", kFrame, 0, 0, 256, 168, DLG_PALETTE, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Color", kGroup, 6, 28, 90, 124, DID_STATIC, 0, nullptr},
    {WC_LISTBOX, nullptr, LS_OWNERDRAW | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 12, 32, 78, 108, IDC_PALETTE_LIST, 0, nullptr},
    {WC_STATIC, "Frequency", kGroup, 102, 104, 148, 48, DID_STATIC, 0, nullptr},
    {WC_FREQUENCY, nullptr, WS_VISIBLE, 108, 108, 136, 32, IDC_PALETTE_FREQUENCY, 0, nullptr},
    {WC_ENTRYFIELD, "0", kValue, 108, 86, 36, 14, IDC_PALETTE_REDVALUE, 0, nullptr},
    {WC_SLIDER, nullptr, kComponent, 118, 28, 16, 56, IDC_PALETTE_RED, 0, &components},
    {WC_ENTRYFIELD, "0", kValue, 158, 86, 36, 14, IDC_PALETTE_GREENVALUE, 0, nullptr},
    {WC_SLIDER, nullptr, kComponent, 168, 28, 16, 56, IDC_PALETTE_GREEN, 0, &components},
    {WC_ENTRYFIELD, "0", kValue, 208, 86, 36, 14, IDC_PALETTE_BLUEVALUE, 0, nullptr},
    {WC_SLIDER, nullptr, kComponent, 218, 28, 16, 56, IDC_PALETTE_BLUE, 0, &components},
    {WC_BUTTON, "~OK", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 65, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgPalette = {sizeof aItems / sizeof aItems[0], aItems};
