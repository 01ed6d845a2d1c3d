// Template 700: Window background.
#include "resources/resources.h"

namespace {
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
// The owner paints the cells. WS_GROUP on each value set keeps the arrow keys inside it.
constexpr ULONG kCells = VS_OWNERDRAW | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Two rows of eight, 16 cells, shared by the colour and the pattern set.
const VSCDATA cells = {sizeof(VSCDATA), 2, 8};

// y counts up from the bottom edge: buttons at 6, patterns from 28, colours from 76. Cancel and
// Help have no WS_GROUP, so they stay in OK's group.
const DLGTITEM aItems[] = {
    {WC_FRAME, "Window background", kFrame, 0, 0, 200, 138, DLG_BACKGROUND, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Color", kGroup, 6, 76, 188, 46, DID_STATIC, 0, nullptr},
    {WC_VALUESET, nullptr, kCells, 12, 80, 176, 30, IDC_BACK_COLOR, 0, &cells},
    {WC_STATIC, "Pattern", kGroup, 6, 28, 188, 46, DID_STATIC, 0, nullptr},
    {WC_VALUESET, nullptr, kCells, 12, 32, 176, 30, IDC_BACK_PATTERN, 0, &cells},
    {WC_BUTTON, "~OK", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 65, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

// The count includes the frame, which comes first: 8 here.
const DLGTEMPLATE dlgBackground = {sizeof aItems / sizeof aItems[0], aItems};
