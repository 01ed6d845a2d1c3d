// Template 800: File save as.
#include "resources/resources.h"

namespace {
// Describes the save-as dialog, with the format list, directory line and name field stacked above
// the push buttons. The directory line starts empty and has an id of its own, unlike the fixed
// texts, so that its text can be set at run time.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kText = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The combo box reaches from 16 to 92, where the "Format:" text begins; the closed box shows at
// the top of that range, and the open list drops over the directory and name rows. ES_AUTOSCROLL
// lets a name run past the width of its field.
const DLGTITEM aItems[] = {
    {WC_FRAME, "File save as", kFrame, 0, 0, 248, 118, DLG_SAVEAS, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Format:", kText, 8, 92, 120, 10, DID_STATIC, 0, nullptr},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 8, 16, 232, 76, IDC_SAVEAS_FORMAT, 0, nullptr},
    {WC_STATIC, nullptr, kText, 8, 62, 232, 10, IDC_SAVEAS_DIRECTORY, 0, nullptr},
    {WC_STATIC, "File name:", kText, 8, 50, 120, 10, DID_STATIC, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, ES_MARGIN | ES_AUTOSCROLL | ES_LEFT | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 8, 34, 232, 14,
     IDC_SAVEAS_NAME, 0, nullptr},
    {WC_BUTTON, "~Save", kButton | BS_DEFAULT | WS_GROUP, 8, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~List...", kButton, 67, 6, 54, 16, DID_LIST, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 126, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 185, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgSaveAs = {sizeof aItems / sizeof aItems[0], aItems};
