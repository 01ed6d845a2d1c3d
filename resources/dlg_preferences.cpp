// Template 350: Preferences.
#include "resources/resources.h"

namespace {
// Describes the preferences dialog as a frame row followed by two sets of radio buttons and a row
// of push buttons. Row order matters as well as position: it sets the tab order and, together with
// WS_GROUP, decides which radio buttons exclude each other.
constexpr ULONG kFrame = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
constexpr ULONG kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// A set runs from one WS_GROUP row to the next, so "Full path name" must keep the flag or choosing
// it would clear the file dialog choice. Its set has the ids 354, 355, 353 in row order, so an id
// cannot be derived from the button's place.
const DLGTITEM aItems[] = {
    {WC_FRAME, "Preferences", kFrame, 0, 0, 200, 132, DLG_PREFERENCES, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "File dialogs", kGroup, 6, 82, 188, 34, DID_STATIC, 0, nullptr},
    {WC_BUTTON, "Standard", kRadio | WS_GROUP | WS_TABSTOP, 14, 88, 80, 12, IDC_PREF_STANDARD, 0, nullptr},
    {WC_BUTTON, "Alternative", kRadio, 100, 88, 86, 12, IDC_PREF_ALTERNATIVE, 0, nullptr},
    {WC_STATIC, "Window title", kGroup, 6, 26, 188, 54, DID_STATIC, 0, nullptr},
    {WC_BUTTON, "Full path name", kRadio | WS_GROUP | WS_TABSTOP, 14, 56, 170, 12, IDC_PREF_FULLPATH, 0, nullptr},
    {WC_BUTTON, "File name only", kRadio, 14, 44, 170, 12, IDC_PREF_FILENAME, 0, nullptr},
    {WC_BUTTON, "No name", kRadio, 14, 32, 170, 12, IDC_PREF_NONAME, 0, nullptr},
    {WC_BUTTON, "~OK", kButton | BS_DEFAULT | WS_GROUP, 6, 6, 54, 16, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", kButton, 65, 6, 54, 16, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 124, 6, 54, 16, DID_HELP, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgPreferences = {sizeof aItems / sizeof aItems[0], aItems};
