// Template 930: File extensions. The entry fields and their labels take the place of the
// Add, Change and Delete buttons while an entry is edited.
#include "utility/filedlg.h"

namespace {
// Static template data: one array lists the frame followed by its child controls, and the exported
// record at the end hands that array and its length to the dialog code. Two sets of controls share
// the band at about y 28, the three edit buttons and the labelled entry fields, and only the
// buttons start out visible.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
// Without WS_VISIBLE, which kButton has, so labels and fields stay hidden until dialog code shows
// them.
constexpr ULONG kHiddenText = SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG kHiddenEntry = ES_MARGIN | ES_AUTOSCROLL | ES_LEFT | WS_TABSTOP;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

const DLGTITEM aItems[] = {
    {WC_FRAME, "File extensions", kFrame, 0, 0, 224, 164, DLG_EXTENSIONS, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
     nullptr},
    {WC_LISTBOX, nullptr, LS_OWNERDRAW | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 8, 50, 208, 98, IDC_EXT_LIST, 0, nullptr},
    {WC_STATIC, "Ext:", kHiddenText, 8, 31, 20, 10, IDC_EXT_EXTLABEL, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, kHiddenEntry | WS_GROUP, 30, 29, 30, 14, IDC_EXT_EXT, 0, nullptr},
    {WC_STATIC, "Description:", kHiddenText, 66, 31, 52, 10, IDC_EXT_DESCLABEL, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, kHiddenEntry, 120, 29, 96, 14, IDC_EXT_DESC, 0, nullptr},
    {WC_BUTTON, "~Add", kButton | WS_GROUP, 8, 28, 54, 16, DID_ADD, 0, nullptr},
    {WC_BUTTON, "Cha~nge", kButton, 66, 28, 54, 16, DID_CHANGE, 0, nullptr},
    {WC_BUTTON, "~Delete", kButton, 124, 28, 54, 16, DID_DELETE, 0, nullptr},
    {WC_BUTTON, "~OK", kButton | BS_DEFAULT | WS_GROUP, 8, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 66, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgExtensions = {sizeof aItems / sizeof aItems[0], aItems};
