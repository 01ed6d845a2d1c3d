// Templates 900 (File open) and 910 (File save), and the table of the module's resources.
#include "utility/filedlg.h"

#include "platform/cp/cp.h"

namespace {
// Builds the open and save dialogs from one list of controls, so that the two stay alike in layout
// and ids and differ in title, dialog id, the text of the default button and the style of the file
// list. Each template pairs an item array with its length, and the resource table points at these
// two templates and at the search and extensions templates. A caller gets the table and its length
// through Morlane1Resources.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
constexpr ULONG kText = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr ULONG kDropList = CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP | WS_VISIBLE | WS_DISABLED;
constexpr ULONG kList = LS_HORZSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kNameBox = CBS_DROPDOWN | WS_TABSTOP | WS_GROUP | WS_VISIBLE | WS_DISABLED;

// Combination boxes sit at the top of their rectangle; the rest is room for the dropped list.
#define FILE_DIALOG_ITEMS(title, id, okText, listStyle)                                                      \
    {WC_FRAME, title, kFrame, 0, 0, 264, 186, id, kFrameFlags, nullptr},                                     \
    {WC_STATIC, "File name/mask:", kText, 8, 162, 176, 8, DID_STATIC, 0, nullptr},                           \
    {WC_COMBOBOX, nullptr, kNameBox, 8, 90, 176, 70, IDC_FILE_NAME, 0, nullptr},                             \
    {WC_STATIC, "Files:", kText, 8, 110, 248, 8, DID_STATIC, 0, nullptr},                                    \
    {WC_LISTBOX, nullptr, listStyle, 8, 28, 248, 80, IDC_FILE_LIST, 0, nullptr},                             \
    {WC_STATIC, "Disk:", kText, 192, 162, 64, 8, DID_STATIC, 0, nullptr},                                    \
    {WC_COMBOBOX, nullptr, kDropList, 192, 90, 64, 70, IDC_FILE_DRIVE, 0, nullptr},                          \
    {WC_STATIC, "Directory:", kText, 8, 136, 248, 8, DID_STATIC, 0, nullptr},                                \
    {WC_COMBOBOX, nullptr, kDropList, 8, 40, 248, 94, IDC_FILE_DIRECTORY, 0, nullptr},                       \
    {WC_BUTTON, okText, kButton | BS_DEFAULT | WS_GROUP, 8, 6, 54, 16, DID_OK, 0, nullptr},                 \
    {WC_BUTTON, "~Extensions...", kButton, 66, 6, 68, 16, DID_EXTENSIONS, 0, nullptr},                      \
    {WC_BUTTON, "~Cancel", kButton, 138, 6, 54, 16, DID_CANCEL, 0, nullptr},                                 \
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 196, 6, 54, 16, DID_HELP, 0, nullptr}

const DLGTITEM aOpenItems[] = {FILE_DIALOG_ITEMS("File open", DLG_FILEOPEN, "~Open", kList)};
// The extra style makes the save dialog's file list start disabled, while the open dialog's list
// starts enabled.
const DLGTITEM aSaveItems[] = {FILE_DIALOG_ITEMS("File save", DLG_FILESAVE, "~Save", kList | WS_DISABLED)};
#undef FILE_DIALOG_ITEMS

// The sizes are those of the DLGTEMPLATE records, a count and a pointer, and do not include the
// item arrays behind them.
const CPRESOURCE aResources[] = {
    {RT_DIALOG, DLG_FILEOPEN, &dlgFileOpen, sizeof dlgFileOpen},
    {RT_DIALOG, DLG_FILESAVE, &dlgFileSave, sizeof dlgFileSave},
    {RT_DIALOG, DLG_FILESEARCH, &dlgFileSearch, sizeof dlgFileSearch},
    {RT_DIALOG, DLG_EXTENSIONS, &dlgExtensions, sizeof dlgExtensions},
};
}  // namespace

// The count comes from the array, so a control added to the macro is counted in both dialogs; at
// present it is 13, the frame included.
const DLGTEMPLATE dlgFileOpen = {sizeof aOpenItems / sizeof aOpenItems[0], aOpenItems};
const DLGTEMPLATE dlgFileSave = {sizeof aSaveItems / sizeof aSaveItems[0], aSaveItems};

// Stores the entry count, now 4, through pcResources, which must not be null; the table is static
// and is not the caller's to release.
const CPRESOURCE* Morlane1Resources(ULONG* pcResources) {
    *pcResources = sizeof aResources / sizeof aResources[0];
    return aResources;
}
