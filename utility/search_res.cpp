// Template 920: File search.
#include "utility/filedlg.h"

namespace {
// Describes the file search dialog as constant data: a frame item followed by its controls. The
// row at y 32 is shared: the mask label and combo box start visible, while the searching label and
// path field lack WS_VISIBLE and start hidden in the same place.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kText = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// Positions count up from the lower-left corner, so captions at y 176 sit above lists ending at 52
// + 122 = 174. The combo box height includes its drop-down list, hence y -24: its top edge is at
// -24 + 68 = 44.
const DLGTITEM aItems[] = {
    {WC_FRAME, "File search", kFrame, 0, 0, 316, 200, DLG_FILESEARCH, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "Disks:", kText, 8, 176, 48, 8, DID_STATIC, 0, nullptr},
    {WC_LISTBOX, nullptr, LS_MULTIPLESEL | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 8, 52, 48, 122, IDC_SEARCH_DRIVES, 0, nullptr},
    {WC_STATIC, "Files:", kText, 64, 176, 100, 8, DID_STATIC, 0, nullptr},
    {WC_LISTBOX, nullptr, LS_HORZSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 64, 52, 244, 122, IDC_SEARCH_RESULTS, 0,
     nullptr},
    {WC_STATIC, "Search mask:", kText, 8, 32, 58, 8, IDC_SEARCH_MASKLABEL, 0, nullptr},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWN | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 70, -24, 238, 68, IDC_SEARCH_MASK, 0,
     nullptr},
    {WC_STATIC, "Searching:", SS_TEXT | DT_LEFT | DT_VCENTER, 8, 32, 58, 8, IDC_SEARCH_LABEL, 0, nullptr},
    {WC_STATIC, nullptr, SS_TEXT | DT_LEFT | DT_VCENTER, 70, 32, 238, 8, IDC_SEARCH_PATH, 0, nullptr},
    {WC_BUTTON, "~Search", kButton | BS_DEFAULT | WS_GROUP, 8, 6, 54, 16, DID_SEARCH, 0, nullptr},
    {WC_BUTTON, "~Open", kButton | WS_DISABLED, 66, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Extensions...", kButton, 124, 6, 68, 16, DID_EXTENSIONS, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 196, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 254, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

// The count follows the array, so a new control needs no change here.
const DLGTEMPLATE dlgFileSearch = {sizeof aItems / sizeof aItems[0], aItems};
