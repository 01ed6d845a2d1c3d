// Template 500: Edit enlarge/reduce.
#include "resources/resources.h"

namespace {
// Describes the enlarge/reduce dialog: two entry fields for the size, a slider for proportional
// scaling and the push buttons, in tab order after the frame row. The table holds no starting
// values, so fields and slider get theirs at run time.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
constexpr ULONG kField = ES_CENTER | ES_MARGIN | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// 181 increments give the positions 0 to 180, and SLS_SNAPTOINCREMENT keeps the arm from resting
// between two of them.
const SLDCDATA scale = {sizeof(SLDCDATA), 181, 0, 0, 0};

// The fields span 32 to 88 and 112 to 168, with the "x" centred at 100, the middle of the 200 unit
// frame.
const DLGTITEM aItems[] = {
    {WC_FRAME, "Edit enlarge/reduce", kFrame, 0, 0, 200, 128, DLG_RESIZE, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Size", kGroup, 6, 76, 188, 34, DID_STATIC, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, kField, 32, 80, 56, 14, IDC_RESIZE_WIDTH, 0, nullptr},
    {WC_STATIC, "x", SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE, 92, 81, 16, 12, DID_STATIC, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, kField, 112, 80, 56, 14, IDC_RESIZE_HEIGHT, 0, nullptr},
    {WC_STATIC, "Proportional scaling", kGroup, 6, 28, 188, 44, DID_STATIC, 0, nullptr},
    {WC_SLIDER, nullptr, SLS_HORIZONTAL | SLS_BOTTOM | SLS_SNAPTOINCREMENT | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 12, 32,
     176, 28, IDC_RESIZE_SCALE, 0, &scale},
    {WC_BUTTON, "~OK", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 65, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgResize = {sizeof aItems / sizeof aItems[0], aItems};
