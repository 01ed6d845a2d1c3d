// Template 400: Edit peek.
#include "resources/resources.h"

namespace {
// Lays out the peek dialog as one table whose first row is the frame and whose other rows are its
// controls, the preview standing above the buttons because y counts up from the bottom edge.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The preview lies one unit inside the line frame on each side: it spans 7 to 237 across, the
// frame 6 to 238.
const DLGTITEM aItems[] = {
    {WC_FRAME, "Edit peek", kFrame, 0, 0, 244, 164, DLG_PEEK, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, nullptr, SS_FGNDFRAME | WS_VISIBLE, 6, 28, 232, 120, DID_STATIC, 0, nullptr},
    {WC_BITMAPPREVIEW, nullptr, WS_VISIBLE, 7, 29, 230, 118, IDC_PEEK_PREVIEW, 0, nullptr},
    {WC_BUTTON, "~Paste", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_PASTE, 0, nullptr},
    {WC_BUTTON, "~Merge", kButton, 65, 6, 54, 16, DID_MERGE, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 124, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 183, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgPeek = {sizeof aItems / sizeof aItems[0], aItems};
