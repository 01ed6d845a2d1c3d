// The file search dialog (template 920): searches the chosen drives for a mask on the listing
// thread, shows the directory being searched and the files found grouped under their
// directories, and opens one of them. Search turns into Stop while a search runs.
#include <cstring>
#include <new>

#include "runtime/runtime.h"
#include "utility/filedlg.h"
#include "utility/services.h"

namespace {
// Runs the file search dialog. Search checks the input and sends UM_LIST, on which StartSearch
// fills the list request and passes it to the listing thread. The thread's WM_SEM2 messages then
// bring entries in batches through ReceiveEntries, until the finishing one restores the controls.
// Selecting a file line rebuilds its full path from the list, and Close writes the outcome back to
// the caller's FILEPARMS.
constexpr LONG kMaskLimit = 256;
constexpr LONG kRowsMax = 200;     // measuring gives up here: a list taller than this never scrolls
// The leading blank is also what marks a file line: ResultSelected takes a line that starts with
// anything else for a directory.
constexpr char kIndent[] = "     ";
constexpr char kNoFiles[] = "No files!";

struct SEARCHINST {
    HWND hwndDrives, hwndResults, hwndMask, hwndSearching, hwndPath, hwndMaskLabel, hwndSearch, hwndOpen;
    LISTTHREAD lt;
    PFILEPARMS pfp;
    // Shared with the listing thread while a search runs, so it must not be reset or refilled
    // before that search has reported its end.
    LISTREQUEST lr;
    LONG cFound;
    LONG cRows;
    LONG iNewest;           // the last line appended by the batch being taken, or -1
    BOOL fSearching;
    BOOL fListFocus;
    // The directory line written last; a find in another directory starts a new group.
    CHAR szGroup[CCHMAXPATH];
    // The path that Close hands to the caller; it belongs to the current selection while the Open
    // button is enabled.
    CHAR szSelected[CCHMAXPATH];
};

LONG AppendItem(HWND hwnd, PCSZ psz) {
    return LONGFROMMR(WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(LIT_END)), MPFROMP(psz)));
}

void ItemText(HWND hwnd, LONG i, PSZ pszText) {
    WinSendMsg(hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(i, CCHMAXPATH), MPFROMP(pszText));
}

// The rows the result list shows at once: the first line count at which it can scroll.
LONG MeasureRows(HWND hwndList) {
    LONG cRows = 0;
    for (LONG i = 0; i < kRowsMax; ++i) {
        // AppendItem returns the index of the new line: with ten visible rows, the eleventh line
        // is the first that allows a scroll to index 1, and its index is 10.
        cRows = AppendItem(hwndList, "");
        if (WinSendMsg(hwndList, LM_SETTOPINDEX, MPFROMLONG(1), nullptr)) break;
    }
    WinSendMsg(hwndList, LM_DELETEALL, nullptr, nullptr);
    return cRows;
}

ULONG SelectedDrives(HWND hwndDrives) {
    ULONG ulDrives = 0;
    for (LONG i = LIT_FIRST;
         (i = LONGFROMMR(WinSendMsg(hwndDrives, LM_QUERYSELECTION, MPFROMLONG(i), nullptr))) != LIT_NONE;) {
        CHAR szDrive[4];
        ItemText(hwndDrives, i, szDrive);
        // Clearing bit 0x20 turns a lower-case letter into upper case: "c:" sets bit 2, so A and C
        // together give 5.
        ulDrives |= 1u << ((szDrive[0] & ~0x20) - 'A');
    }
    return ulDrives;
}

// Bits of drives that have no line in the list select nothing, and so are missing from the mask
// that Close stores later.
void SelectDrives(HWND hwndDrives, ULONG ulDrives) {
    for (LONG i = 0, c = ListItemCount(hwndDrives); i < c; ++i) {
        CHAR szDrive[4];
        ItemText(hwndDrives, i, szDrive);
        if (ulDrives & (1u << ((szDrive[0] & ~0x20) - 'A')))
            WinSendMsg(hwndDrives, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE));
    }
}

// ---- Starting -------------------------------------------------------------------------------
MRESULT InitDialog(HWND hwnd, PFILEPARMS pfp) {
    auto* pi = NewDialogInstance<SEARCHINST>(hwnd);
    pi->pfp = pfp;
    pi->hwndDrives = WinWindowFromID(hwnd, IDC_SEARCH_DRIVES);
    pi->hwndResults = WinWindowFromID(hwnd, IDC_SEARCH_RESULTS);
    pi->hwndMask = WinWindowFromID(hwnd, IDC_SEARCH_MASK);
    pi->hwndSearching = WinWindowFromID(hwnd, IDC_SEARCH_LABEL);
    pi->hwndPath = WinWindowFromID(hwnd, IDC_SEARCH_PATH);
    pi->hwndMaskLabel = WinWindowFromID(hwnd, IDC_SEARCH_MASKLABEL);
    pi->hwndSearch = WinWindowFromID(hwnd, DID_SEARCH);
    pi->hwndOpen = WinWindowFromID(hwnd, DID_OK);
    CENTREWINDOWONOWNER(hwnd);
    // The result can be ignored: without a thread, PostListRequest reports the end at once and the
    // search shows no files.
    StartListThread(&pi->lt);
    // Measuring fills the result list with blank lines and then empties it, so it has to come
    // before any results.
    pi->cRows = MeasureRows(pi->hwndResults);
    MapPlaceDrives();
    FillDriveList(pi->hwndDrives);
    // The drive lines must exist before they can be selected.
    SelectDrives(pi->hwndDrives, pfp->ulDrives);
    LoadHistory(pi->hwndMask, pfp);
    WinSetWindowText(pi->hwndMask, pfp->szFileName);
    WinSendMsg(pi->hwndMask, EM_SETTEXTLIMIT, MPFROMSHORT(kMaskLimit), nullptr);
    WinSetFocus(HWND_DESKTOP, pi->hwndMask);
    // TRUE tells the dialog manager that the focus has been set here, so it does not move it to
    // its own choice.
    return MRFROMLONG(TRUE);
}

// ---- Searching ------------------------------------------------------------------------------
void ShowSearching(const SEARCHINST* pi, BOOL fSearching) {
    WinShowWindow(pi->hwndMaskLabel, !fSearching);
    WinShowWindow(pi->hwndMask, !fSearching);
    WinShowWindow(pi->hwndSearching, fSearching);
    WinShowWindow(pi->hwndPath, fSearching);
    // The button keeps its id under both texts; Search looks at fSearching to tell which of the
    // two was meant.
    WinSetWindowText(pi->hwndSearch, fSearching ? "~Stop" : "~Search");
    // With the list locked, the selection that Close reads during a search is still the one the
    // search was started with.
    WinEnableWindow(pi->hwndDrives, !fSearching);
}

void StartSearch(HWND hwnd, SEARCHINST* pi, ULONG ulDrives) {
    // Clears the stop flag and both ring counters, which is right only when no search is running;
    // Search sees to that by not sending UM_LIST while fSearching is set.
    ResetListRequest(&pi->lr, hwnd);
    pi->lr.ulDrives = ulDrives;
    CHAR szMask[kMaskLimit];
    WinQueryWindowText(pi->hwndMask, sizeof szMask, szMask);
    SetSearchMask(&pi->lr, szMask, pi->pfp);
    WinSetWindowText(pi->hwndPath, "");
    ShowSearching(pi, TRUE);
    WinSendMsg(pi->hwndResults, LM_DELETEALL, nullptr, nullptr);
    WinEnableWindow(pi->hwndResults, FALSE);
    WinEnableWindow(pi->hwndOpen, FALSE);
    pi->fSearching = TRUE;
    pi->cFound = 0;
    // An empty group differs from every directory, so the first find writes its directory line.
    pi->szGroup[0] = '\0';
    // Comes last because the thread may read the mask and drives as soon as the request is posted.
    PostListRequest(&pi->lt, &pi->lr, LIST_SEARCH);
}

// Keeps the newest line in view at the bottom, unless the user is working in the list. The list
// is scrolled once a batch: each scroll lays the whole list out again.
void FollowNewest(const SEARCHINST* pi, LONG iLine) {
    if (pi->fListFocus || iLine < pi->cRows) return;
    WinSendMsg(pi->hwndResults, LM_SETTOPINDEX, MPFROMLONG(iLine - pi->cRows + 1), nullptr);
}

// Splits pszPath in place, so the caller's text is changed: "C:\DIR\A.TXT" becomes the directory
// "C:\DIR" and the name "A.TXT".
void AddFound(SEARCHINST* pi, PSZ pszPath) {
    char* pBackslash = std::strrchr(pszPath, '\\');
    if (pBackslash == nullptr) return;
    *pBackslash = '\0';
    CHAR szDirectory[CCHMAXPATH];
    // A file in a root leaves just "C:", which gets its backslash back to read "C:\".
    RtSnprintf(szDirectory, sizeof szDirectory, "%s%s", pszPath, std::strlen(pszPath) == 2 ? "\\" : "");
    // Comparing with the last group is enough, since the thread reports a directory's own files
    // before it enters the subdirectories.
    if (std::strcmp(szDirectory, pi->szGroup) != 0) {
        CopyText(pi->szGroup, sizeof pi->szGroup, szDirectory);
        AppendItem(pi->hwndResults, szDirectory);
    }
    CHAR szLine[CCHMAXPATH];
    RtSnprintf(szLine, sizeof szLine, "%s%s", kIndent, pBackslash + 1);
    pi->iNewest = AppendItem(pi->hwndResults, szLine);
    if (pi->cFound++ == 0) WinEnableWindow(pi->hwndResults, TRUE);
}

void FinishSearch(SEARCHINST* pi) {
    // From here on, WM_SEM2 messages still in the queue are ignored by SearchDlgProc.
    pi->fSearching = FALSE;
    ShowSearching(pi, FALSE);
    if (pi->cFound == 0)
        WinSendMsg(pi->hwndResults, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP(kNoFiles));
}

void TakeEntry(void* pv, CHAR chKind, PSZ pszText) {
    auto* pi = static_cast<SEARCHINST*>(pv);
    // Directories on their own only update the path display; they reach the result list with their
    // first file.
    if (chKind == 'D') WinSetWindowText(pi->hwndPath, pszText);
    else AddFound(pi, pszText);
}

void ReceiveEntries(HWND hwnd, SEARCHINST* pi, BOOL fFinished) {
    // Stays -1 when the batch brings directories alone, and the list is then not scrolled.
    pi->iNewest = -1;
    // With fFinished set, the whole ring is emptied without the batch limit, so cFound is final
    // when FinishSearch tests it.
    ReceiveListBatch(hwnd, &pi->lr, fFinished, TakeEntry, pi);
    if (pi->iNewest >= 0) FollowNewest(pi, pi->iNewest);
    if (fFinished) FinishSearch(pi);
}

// ---- The user's choices ---------------------------------------------------------------------
void Search(HWND hwnd, SEARCHINST* pi) {
    if (pi->fSearching) {
        // The dialog stays in its searching state until the thread's finishing message arrives, so
        // a new search cannot start on a request still in use.
        StopListRequest(&pi->lr);
        return;
    }
    ULONG ulDrives = SelectedDrives(pi->hwndDrives);
    CHAR szMask[kMaskLimit];
    WinQueryWindowText(pi->hwndMask, sizeof szMask, szMask);
    // The first reason that applies is shown. As backslash and colon count as illegal, a mask with
    // a path is refused too.
    PCSZ pszRefusal = ulDrives == 0 ? "No disk(s) selected for search."
                      : szMask[0] == '\0' ? "No file name/mask specified."
                      : HasIllegalCharacter(szMask) ? "Illegal character(s) in file name/mask." : nullptr;
    if (pszRefusal) {
        SETINFOMESSAGE(hwnd, pi->pfp->pszTitle, pszRefusal);
        return;
    }
    PushHistory(pi->hwndMask, szMask);
    // Sent rather than posted, so StartSearch has run when this returns; it reads the mask from
    // the entry field again.
    WinSendMsg(hwnd, UM_LIST, nullptr, MPFROMLONG(ulDrives));
}

void Close(HWND hwnd, SEARCHINST* pi, BOOL fOpen) {
    StopListRequest(&pi->lr);
    pi->pfp->ulDrives = SelectedDrives(pi->hwndDrives);
    // Both buffers hold CCHMAXPATH bytes, so the whole array is copied; after a cancel the
    // caller's szFileName stays as it was.
    if (fOpen) std::memcpy(pi->pfp->szFileName, pi->szSelected, sizeof pi->szSelected);
    StoreHistory(pi->hwndMask, pi->pfp);
    WinDismissDlg(hwnd, fOpen);
}

MRESULT Command(HWND hwnd, USHORT id) {
    SEARCHINST* pi = DialogInstance<SEARCHINST>(hwnd);
    switch (id) {
    case DID_SEARCH: Search(hwnd, pi); break;
    case DID_OK:
        // The enabled Open button stands for a filled szSelected, so the command is ignored while
        // it is disabled.
        if (WinIsWindowEnabled(pi->hwndOpen)) Close(hwnd, pi, TRUE);
        break;
    case DID_CANCEL: Close(hwnd, pi, FALSE); break;
    case DID_EXTENSIONS: EditExtensions(hwnd, pi->pfp); break;
    default: break;
    }
    return nullptr;
}

// A file line makes its full path the one Open takes; a directory line leaves nothing to open.
void ResultSelected(SEARCHINST* pi) {
    LONG i = LONGFROMMR(WinSendMsg(pi->hwndResults, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
    if (i < 0) return;
    CHAR szLine[CCHMAXPATH];
    ItemText(pi->hwndResults, i, szLine);
    if (szLine[0] != ' ') {
        WinEnableWindow(pi->hwndOpen, FALSE);
        return;
    }
    CHAR szDirectory[CCHMAXPATH] = "";
    // Walks up to the nearest line without an indent, which is the directory the file was grouped
    // under.
    for (LONG j = i - 1; j >= 0; --j) {
        ItemText(pi->hwndResults, j, szDirectory);
        if (szDirectory[0] != ' ') break;
    }
    PCSZ pszName = szLine + std::strspn(szLine, " ");
    // A root such as "C:\" is three characters long and already ends in a backslash; "C:\DIR"
    // needs one added.
    PCSZ pszSeparator = std::strlen(szDirectory) == 3 ? "" : "\\";
    // On failure JoinPath has emptied szSelected, so Open must not stay enabled from an earlier
    // selection.
    if (!JoinPath(pi->szSelected, {szDirectory, pszSeparator, pszName})) {
        WinEnableWindow(pi->hwndOpen, FALSE);
        return;
    }
    WinEnableWindow(pi->hwndOpen, TRUE);
}

MRESULT Control(HWND hwnd, USHORT id, USHORT usCode) {
    SEARCHINST* pi = DialogInstance<SEARCHINST>(hwnd);
    if (pi == nullptr || id != IDC_SEARCH_RESULTS) return nullptr;
    switch (usCode) {
    // While the list has the focus, FollowNewest leaves its scroll position alone.
    case LN_SETFOCUS: pi->fListFocus = TRUE; break;
    case LN_KILLFOCUS: pi->fListFocus = FALSE; break;
    case LN_SELECT: ResultSelected(pi); break;
    case LN_ENTER:
        if (WinIsWindowEnabled(pi->hwndOpen)) Close(hwnd, pi, TRUE);
        else WinAlarm(HWND_DESKTOP, WA_WARNING);
        break;
    default: break;
    }
    return nullptr;
}

}  // namespace

MRESULT SearchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SEARCHINST* pi = DialogInstance<SEARCHINST>(hwnd);
    switch (msg) {
    case WM_INITDLG: return InitDialog(hwnd, static_cast<PFILEPARMS>(PVOIDFROMMP(mp2)));
    // In this dialog UM_LIST carries the drive mask in mp2; the message of the same name to the
    // listing thread carries the request and its kind.
    case UM_LIST: StartSearch(hwnd, pi, LONGFROMMP(mp2)); return nullptr;
    case WM_SEM2:
        // A batch message can still be queued after the finishing one has emptied the ring, and it
        // must not end the search a second time.
        if (pi == nullptr || !pi->fSearching) break;
        ReceiveEntries(hwnd, pi, LONGFROMMP(mp1) != 0);
        return nullptr;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_CONTROL: return Control(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_DESTROY: DestroyListingDialog<SEARCHINST>(hwnd); break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

extern "C" BOOL FILESEARCHDLG(HWND hwndOwner, PFILEPARMS pfp) {
    // Close passes TRUE when a file was accepted; every other result, an error value included,
    // becomes FALSE.
    return WinDlgBox(HWND_DESKTOP, hwndOwner, SearchDlgProc, Morlane1Module(), DLG_FILESEARCH, pfp) == TRUE;
}
