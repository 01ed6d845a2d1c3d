// Dialog 350, Preferences: which file dialogs the program uses and what the title shows.
#include <cstddef>

#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
// The dialog is reused: every button of a group is set, not only the one to check.
void CheckOneOf(HWND hwnd, const ULONG* aidGroup, size_t cButtons, ULONG idChecked) {
    for (size_t i = 0; i < cButtons; ++i) WinCheckButton(hwnd, aidGroup[i], aidGroup[i] == idChecked);
}

void LoadFields(HWND hwnd, const PREFSDATA* pp) {
    static const ULONG aidDialogs[] = {IDC_PREF_STANDARD, IDC_PREF_ALTERNATIVE};
    static const ULONG aidTitle[] = {IDC_PREF_FULLPATH, IDC_PREF_FILENAME, IDC_PREF_NONAME};
    CheckOneOf(hwnd, aidDialogs, 2, pp->fAltDialogs ? IDC_PREF_ALTERNATIVE : IDC_PREF_STANDARD);
    CheckOneOf(hwnd, aidTitle, 3, pp->fFullPath ? IDC_PREF_FULLPATH : pp->fNoName ? IDC_PREF_NONAME : IDC_PREF_FILENAME);
}

void StoreFields(HWND hwnd, PREFSDATA* pp) {
    pp->fAltDialogs = WinQueryButtonCheckstate(hwnd, IDC_PREF_STANDARD) ? 0 : 1;
    pp->fFullPath = WinQueryButtonCheckstate(hwnd, IDC_PREF_FULLPATH) ? 1 : 0;
    pp->fNoName = pp->fFullPath || WinQueryButtonCheckstate(hwnd, IDC_PREF_FILENAME) ? 0 : 1;
}

}  // namespace

extern "C" MRESULT PreferencesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_SETDATA: LoadFields(hwnd, static_cast<const PREFSDATA*>(mp1)); return nullptr;
    case UM_QUERYDATA: StoreFields(hwnd, static_cast<PREFSDATA*>(mp1)); return nullptr;
    case WM_COMMAND: return EndOkOrCancel(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, DID_OK));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
