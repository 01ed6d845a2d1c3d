// Filling the controls the file dialogs share: the drive list, the directory chain and the
// name/mask history.
#include <cstring>

#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "utility/filedlg.h"

namespace {
// Fills list and combination boxes purely through window messages, keeping no state of its own. A
// history lives in the box while the dialog runs: it is loaded from the FILEPARMS record,
// reordered with the newest item at index 0, and written back in that order.
void InsertAt(HWND hwnd, LONG iAt, PCSZ psz) {
    WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(iAt)), MPFROMP(psz));
}
}  // namespace

LONG ListItemCount(HWND hwnd) { return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, nullptr, nullptr)); }

void FillDriveList(HWND hwndList) {
    ULONG ulCurrent = 0, ulMap = 0;
    WinSendMsg(hwndList, LM_DELETEALL, nullptr, nullptr);
    // On failure the list stays empty, as it has already been cleared.
    if (DosQueryCurrentDisk(&ulCurrent, &ulMap) != NO_ERROR) return;
    WinEnableWindowUpdate(hwndList, FALSE);
    CHAR szDrive[] = "A:";
    // Bit 0 stands for A:, so a map of 0x0C lists C: and D:.
    for (ULONG iBit = 0; iBit < 26; ++iBit, ++szDrive[0])
        if (ulMap & (1u << iBit)) InsertAt(hwndList, LIT_END, szDrive);
    WinEnableWindowUpdate(hwndList, TRUE);
}

void FillDirectoryChain(HWND hwndCombo, PCSZ pszPath) {
    CHAR szText[CCHMAXPATH];
    CopyText(szText, sizeof szText, pszPath);
    // Works from the deepest directory up, inserting each at the top: "\DIR\SUB\*.BMP" gives
    // "\DIR\SUB", then "\DIR". Text behind the last backslash is dropped, so a directory must end
    // with one. Existing items are not cleared.
    for (char* pBackslash = std::strrchr(szText, '\\'); pBackslash != nullptr && pBackslash != szText;
         pBackslash = std::strrchr(szText, '\\')) {
        *pBackslash = '\0';
        InsertAt(hwndCombo, 0, szText);
    }
    InsertAt(hwndCombo, 0, "\\");
    // The last item is the deepest directory.
    WinSendMsg(hwndCombo, LM_SELECTITEM, MPFROMLONG(ListItemCount(hwndCombo) - 1), MPFROMLONG(TRUE));
}

// Removing and inserting items moves the box's current item, so the typed text is kept aside.
void PushHistory(HWND hwndCombo, PCSZ pszItem) {
    CHAR szItem[CCHMAXMASK];
    CopyText(szItem, sizeof szItem, pszItem);
    CHAR szTyped[CCHMAXMASK];
    WinQueryWindowText(hwndCombo, sizeof szTyped, szTyped);
    // Searched before the insertion, or the new item itself would be found and deleted.
    LONG iEqual = LONGFROMMR(WinSendMsg(hwndCombo, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(szItem)));
    if (iEqual >= 0) WinSendMsg(hwndCombo, LM_DELETEITEM, MPFROMLONG(iEqual), nullptr);
    InsertAt(hwndCombo, 0, szItem);
    WinSetWindowText(hwndCombo, szTyped);
}

void LoadHistory(HWND hwndCombo, const FILEPARMS* pfp) {
    // Clamped because the count indexes aszHistory.
    LONG cHistory = pfp->cHistory < 0 ? 0 : pfp->cHistory > CMAXHISTORY ? CMAXHISTORY : pfp->cHistory;
    for (LONG i = 0; i < cHistory; ++i) {
        CHAR szItem[CCHMAXMASK];
        CopyText(szItem, sizeof szItem, pfp->aszHistory[i]);
        InsertAt(hwndCombo, LIT_END, szItem);
    }
}

void StoreHistory(HWND hwndCombo, PFILEPARMS pfp) {
    LONG cItems = ListItemCount(hwndCombo);
    // Items past CMAXHISTORY are dropped from the bottom, where PushHistory leaves the oldest.
    pfp->cHistory = cItems > CMAXHISTORY ? CMAXHISTORY : cItems;
    for (LONG i = 0; i < pfp->cHistory; ++i)
        WinSendMsg(hwndCombo, LM_QUERYITEMTEXT, MPFROM2SHORT(i, CCHMAXMASK), MPFROMP(pfp->aszHistory[i]));
}
