// Template 600: File new.
#include "resources/resources.h"

namespace {
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
// WS_GROUP makes each field a group of its own, so Tab, not an arrow key, leads from width to
// height.
constexpr ULONG kField = ES_CENTER | ES_MARGIN | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Two rows of eight cells. VS_COLORINDEX lets the control paint them itself from colour indices,
// with no owner drawing.
const VSCDATA cells = {sizeof(VSCDATA), 2, 8};

// Array order is also Tab order. The size row is centred on x = 100, half the frame's width: the
// fields span 32 to 88 and 112 to 168, the "x" 92 to 108.
const DLGTITEM aItems[] = {
    {WC_FRAME, "File new", kFrame, 0, 0, 200, 128, DLG_FILENEW, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Size", kGroup, 6, 76, 188, 34, DID_STATIC, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, kField, 32, 80, 56, 14, IDC_NEW_WIDTH, 0, nullptr},
    {WC_STATIC, "x", SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE, 92, 81, 16, 12, DID_STATIC, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, kField, 112, 80, 56, 14, IDC_NEW_HEIGHT, 0, nullptr},
    {WC_STATIC, "Fill color", kGroup, 6, 28, 188, 46, DID_STATIC, 0, nullptr},
    {WC_VALUESET, nullptr, VS_COLORINDEX | VS_ITEMBORDER | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 12, 32, 176, 30,
     IDC_NEW_COLOR, 0, &cells},
    {WC_BUTTON, "~OK", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 65, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgFileNew = {sizeof aItems / sizeof aItems[0], aItems};
