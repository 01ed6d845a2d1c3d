// The file open and save dialogs (templates 900 and 910, one procedure): a drive box, the
// chain of directories, the files that pass the mask and the extension filter, and a name box
// with its history. Directories and files come from the dialog's listing thread in batches, so
// a slow disk or a huge folder never blocks the dialog.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "utility/filedlg.h"
#include "utility/name_runs.h"
#include "utility/services.h"

namespace {
constexpr LONG kNameLimit = 256;
constexpr ULONG kRefreshTimer = 1;
constexpr ULONG kRefreshMs = 250;
constexpr char kNoFiles[] = "No files!";

struct FILEDLGINST {
    HWND hwndDrive, hwndDirectory, hwndFiles, hwndName, hwndOk;
    PFILEPARMS pfp;
    LISTREQUEST lr;
    LISTTHREAD lt;
    BOOL fInit;
    BOOL fListing;
    BOOL fFilesShown;                   // the list was drawn during this listing
    HWND hwndFocus;                     // had the focus when the listing disabled the controls
    NameRuns files;                     // the files received during this listing
    size_t cShown;                      // how many of them are in the list
};

LONG Selection(HWND hwnd) {
    return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
}

void InsertSorted(HWND hwnd, PCSZ psz) {
    WinSendMsg(hwnd, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(LIT_SORTASCENDING)), MPFROMP(psz));
}

void SelectExact(HWND hwnd, PCSZ psz) {
    LONG i = LONGFROMMR(WinSendMsg(hwnd, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP(psz)));
    WinSendMsg(hwnd, LM_SELECTITEM, MPFROMLONG(i >= 0 ? i : 0), MPFROMLONG(TRUE));
}

struct TYPED {
    CHAR szDrive[4];
    CHAR szDirectory[CCHMAXPATH];
    CHAR szName[kNameLimit];
};

void ReadTyped(const FILEDLGINST* pi, TYPED* pt) {
    WinQueryWindowText(pi->hwndDrive, sizeof pt->szDrive, pt->szDrive);
    WinQueryWindowText(pi->hwndDirectory, sizeof pt->szDirectory, pt->szDirectory);
    WinQueryWindowText(pi->hwndName, sizeof pt->szName, pt->szName);
}

bool EndsWithBackslash(PCSZ psz) {
    size_t cch = std::strlen(psz);
    return cch > 0 && psz[cch - 1] == '\\';
}

// Drive, directory and, when given, a name, with one backslash between; false when too long.
bool ComposePath(PSZ pszOut, const TYPED* pt, PCSZ pszName) {
    PCSZ pszSeparator = EndsWithBackslash(pt->szDirectory) ? "" : "\\";
    return JoinPath(pszOut, {pt->szDrive, pt->szDirectory, pszSeparator, pszName});
}

void RebuildDirectoryChain(FILEDLGINST* pi, PCSZ pszDirectory) {
    CHAR szChain[CCHMAXPATH];
    RtSnprintf(szChain, sizeof szChain, "%s%s", pszDirectory, std::strcmp(pszDirectory, "\\") == 0 ? "" : "\\");
    WinSendMsg(pi->hwndDirectory, LM_DELETEALL, nullptr, nullptr);
    FillDirectoryChain(pi->hwndDirectory, szChain);
}

void EnableControls(const FILEDLGINST* pi, BOOL fEnable) {
    for (HWND hwnd : {pi->hwndDrive, pi->hwndDirectory, pi->hwndName, pi->hwndOk}) WinEnableWindow(hwnd, fEnable);
}

// ---- Starting -------------------------------------------------------------------------------
void FillNameBox(FILEDLGINST* pi) {
    LoadHistory(pi->hwndName, pi->pfp);
    PCSZ pszMask = std::strrchr(pi->pfp->szFileName, '\\') + 1;
    PushHistory(pi->hwndName, pszMask);
    WinSetWindowText(pi->hwndName, pszMask);
}

MRESULT InitDialog(HWND hwnd, PFILEPARMS pfp) {
    auto* pi = NewDialogInstance<FILEDLGINST>(hwnd);
    pi->pfp = pfp;
    pi->hwndDrive = WinWindowFromID(hwnd, IDC_FILE_DRIVE);
    pi->hwndDirectory = WinWindowFromID(hwnd, IDC_FILE_DIRECTORY);
    pi->hwndFiles = WinWindowFromID(hwnd, IDC_FILE_LIST);
    pi->hwndName = WinWindowFromID(hwnd, IDC_FILE_NAME);
    pi->hwndOk = WinWindowFromID(hwnd, DID_OK);
    CENTREWINDOWONOWNER(hwnd);
    pi->fInit = TRUE;
    WinSendMsg(pi->hwndDrive, EM_SETTEXTLIMIT, MPFROMSHORT(3), nullptr);
    WinSendMsg(pi->hwndDirectory, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), nullptr);
    WinSendMsg(pi->hwndName, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), nullptr);
    StartListThread(&pi->lt);
    MapPlaceDrives();
    FillDriveList(pi->hwndDrive);
    CHAR szDrive[] = {static_cast<CHAR>(pfp->szFileName[0] & ~0x20), pfp->szFileName[1], '\0'};
    SelectExact(pi->hwndDrive, szDrive);
    FillDirectoryChain(pi->hwndDirectory, pfp->szFileName + 2);
    FillNameBox(pi);
    WinPostMsg(hwnd, UM_LIST, MPFROMLONG(LIST_ALL), nullptr);
    pi->fInit = FALSE;
    WinSetFocus(HWND_DESKTOP, pi->hwndName);
    return MRFROMLONG(TRUE);
}

// ---- Listing --------------------------------------------------------------------------------
void StartListing(HWND hwnd, FILEDLGINST* pi, ULONG ulKind) {
    TYPED typed;
    ReadTyped(pi, &typed);
    if (ulKind == LIST_ALL) RebuildDirectoryChain(pi, typed.szDirectory);   // no subdirectories twice
    ResetListRequest(&pi->lr, hwnd);
    if (!ComposePath(pi->lr.szDirectory, &typed, "")) CopyText(pi->lr.szDirectory, CCHMAXPATH, "\\");
    SetListMask(&pi->lr, typed.szName, pi->pfp);
    pi->fListing = TRUE;
    pi->fFilesShown = FALSE;
    pi->files.Clear();
    pi->cShown = 0;
    PostListRequest(&pi->lt, &pi->lr, ulKind);
    pi->hwndFocus = WinQueryFocus(HWND_DESKTOP);
    WinSendMsg(pi->hwndFiles, LM_DELETEALL, nullptr, nullptr);
    WinEnableWindowUpdate(pi->hwndFiles, FALSE);
    WinEnableWindow(pi->hwndFiles, FALSE);
    EnableControls(pi, FALSE);
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRefreshTimer, kRefreshMs);
}

// Files arrive in the folder's order. The list is filled again with all of them in order, every
// item appended at its end: putting each file at its sorted place would move the items behind
// it every time, which for a folder of many thousand files costs far more than the listing.
void InsertReceivedFiles(FILEDLGINST* pi) {
    if (pi->files.Count() == pi->cShown) return;
    std::vector<PSZ> apszFiles;
    apszFiles.reserve(pi->files.Count());
    for (const std::string& name : pi->files.Sorted()) apszFiles.push_back(const_cast<PSZ>(name.c_str()));
    LBOXINFO info{LIT_END, static_cast<ULONG>(apszFiles.size()), 0, 0};
    WinSendMsg(pi->hwndFiles, LM_DELETEALL, nullptr, nullptr);
    WinSendMsg(pi->hwndFiles, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(apszFiles.data()));
    pi->cShown = apszFiles.size();
}

// The file list's redrawing stays suspended during a listing, except that it is drawn as soon
// as the first files are in and then, every kRefreshMs, once at least as many more have come
// as it holds: each refill costs as many insertions as there are files, so all the refills of
// a listing together cost no more than twice the last one.
void ShowReceivedFiles(FILEDLGINST* pi) {
    size_t cNew = pi->files.Count() - pi->cShown;
    if (cNew == 0 || cNew < pi->cShown) return;
    InsertReceivedFiles(pi);
    pi->fFilesShown = TRUE;
    WinEnableWindowUpdate(pi->hwndFiles, TRUE);
    WinUpdateWindow(pi->hwndFiles);
    WinEnableWindowUpdate(pi->hwndFiles, FALSE);
}

// Scrolls the first file that begins with the longest possible part of the typed name to the top.
void ScrollToTypedName(const FILEDLGINST* pi, PCSZ pszName) {
    CHAR szPrefix[kNameLimit];
    CopyText(szPrefix, sizeof szPrefix, pszName);
    for (size_t cch = std::strlen(szPrefix); cch > 0; szPrefix[--cch] = '\0') {
        LONG i = LONGFROMMR(WinSendMsg(pi->hwndFiles, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), MPFROMP(szPrefix)));
        if (i >= 0) {
            WinSendMsg(pi->hwndFiles, LM_SETTOPINDEX, MPFROMLONG(i), nullptr);
            return;
        }
    }
}

// Disabling the controls moved the focus away from the one the user was in; it goes back there,
// or to the name box when that control cannot take it.
void RestoreFocus(HWND hwnd, const FILEDLGINST* pi) {
    HWND hwndBack = pi->hwndFocus;
    if (hwndBack == 0 || !WinIsChild(hwndBack, hwnd) || !WinIsWindowEnabled(hwndBack)) hwndBack = pi->hwndName;
    WinSetFocus(HWND_DESKTOP, hwndBack);
}

void FinishListing(HWND hwnd, FILEDLGINST* pi) {
    InsertReceivedFiles(pi);
    pi->fListing = FALSE;
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRefreshTimer);
    if (ListItemCount(pi->hwndFiles) == 0) {
        WinSendMsg(pi->hwndFiles, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(LIT_END)), MPFROMP(kNoFiles));
    } else {
        CHAR szName[kNameLimit];
        WinQueryWindowText(pi->hwndName, sizeof szName, szName);
        if (KindOfName(szName) == MASK_FILENAME) ScrollToTypedName(pi, szName);
        WinEnableWindow(pi->hwndFiles, TRUE);
    }
    WinEnableWindowUpdate(pi->hwndFiles, TRUE);
    EnableControls(pi, TRUE);
    RestoreFocus(hwnd, pi);
}

void InsertEntry(void* pv, CHAR chKind, PSZ pszText) {
    auto* pi = static_cast<FILEDLGINST*>(pv);
    if (chKind == 'D') InsertSorted(pi->hwndDirectory, pszText);
    else pi->files.Add(pszText);
}

// Each batch of files is sorted as it comes, while the listing thread reads on.
void TakeEntries(HWND hwnd, FILEDLGINST* pi, BOOL fFinished) {
    ReceiveListBatch(hwnd, &pi->lr, fFinished, InsertEntry, pi);
    pi->files.EndRun();
}

void ReceiveEntries(HWND hwnd, FILEDLGINST* pi, BOOL fFinished) {
    TakeEntries(hwnd, pi, fFinished);
    if (fFinished) FinishListing(hwnd, pi);
    else if (!pi->fFilesShown) ShowReceivedFiles(pi);
}

// ---- The user's choices ---------------------------------------------------------------------
bool Refuse(HWND hwnd, const FILEDLGINST* pi, PCSZ pszMessage) {
    SETINFOMESSAGE(hwnd, pi->pfp->pszTitle, pszMessage);
    WinSetFocus(HWND_DESKTOP, pi->hwndName);
    return false;
}

bool IsExistingFile(PCSZ pszPath) {
    FILESTATUS3 fs;
    return DosQueryPathInfo(pszPath, FIL_STANDARD, &fs, sizeof fs) == NO_ERROR && !(fs.attrFile & FILE_DIRECTORY);
}

// A name the folder holds as a file, without a folder separator: the host allows characters
// in names that typed names may not hold (such as "shot 12:30.gif"), and the file list offers
// them.
bool NamesListedFile(const TYPED& typed) {
    CHAR szPath[CCHMAXPATH];
    return std::strpbrk(typed.szName, "/\\") == nullptr && ComposePath(szPath, &typed, typed.szName) &&
           IsExistingFile(szPath);
}

// Open or Save: a mask relists the files, a file name closes the dialog.
void Accept(HWND hwnd, FILEDLGINST* pi) {
    TYPED typed;
    ReadTyped(pi, &typed);
    if (typed.szName[0] == '\0') {
        Refuse(hwnd, pi, "No file name/mask specified.");
        return;
    }
    if (HasIllegalCharacter(typed.szName) && !NamesListedFile(typed)) {
        Refuse(hwnd, pi, "Illegal character(s) in file name/mask.");
        return;
    }
    if (KindOfName(typed.szName) != MASK_FILENAME) {
        PushHistory(pi->hwndName, typed.szName);
        WinSendMsg(hwnd, UM_LIST, MPFROMLONG(LIST_FILES), nullptr);
        return;
    }
    CHAR szPath[CCHMAXPATH];
    if (!ComposePath(szPath, &typed, typed.szName)) {
        Refuse(hwnd, pi, "File name/mask too long.");
        return;
    }
    if (pi->pfp->fMustExist && !IsExistingFile(szPath)) {
        Refuse(hwnd, pi, "Invalid file name or file not found.");
        return;
    }
    std::memcpy(pi->pfp->szFileName, szPath, sizeof szPath);
    PushHistory(pi->hwndName, typed.szName);
    StoreHistory(pi->hwndName, pi->pfp);
    WinDismissDlg(hwnd, TRUE);
}

void Cancel(HWND hwnd, FILEDLGINST* pi) {
    StopListRequest(&pi->lr);
    StoreHistory(pi->hwndName, pi->pfp);
    WinDismissDlg(hwnd, FALSE);
}

MRESULT Command(HWND hwnd, USHORT id) {
    FILEDLGINST* pi = DialogInstance<FILEDLGINST>(hwnd);
    switch (id) {
    case DID_OK: Accept(hwnd, pi); break;
    case DID_CANCEL: Cancel(hwnd, pi); break;
    case DID_EXTENSIONS: EditExtensions(hwnd, pi->pfp); break;
    default: break;
    }
    return nullptr;
}

void FileSelected(FILEDLGINST* pi) {
    LONG i = Selection(pi->hwndFiles);
    if (i < 0) return;
    CHAR szName[kNameLimit];
    WinSendMsg(pi->hwndFiles, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof szName - 1), MPFROMP(szName));
    if (std::strchr(szName, '.') == nullptr) std::strcat(szName, ".");
    WinSetWindowText(pi->hwndName, szName);
}

// A list dropping down puts the current mask back in place of a chosen file.
void ListDropped(FILEDLGINST* pi) {
    WinSendMsg(pi->hwndFiles, LM_SELECTITEM, MPFROMLONG(LIT_NONE), nullptr);
    WinSendMsg(pi->hwndName, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
}

void DirectoryEntered(HWND hwnd, FILEDLGINST* pi) {
    CHAR szDirectory[CCHMAXPATH];
    WinQueryWindowText(pi->hwndDirectory, sizeof szDirectory, szDirectory);
    RebuildDirectoryChain(pi, szDirectory);
    WinSendMsg(hwnd, UM_LIST, MPFROMLONG(LIST_ALL), nullptr);
}

MRESULT Control(HWND hwnd, USHORT id, USHORT usCode) {
    FILEDLGINST* pi = DialogInstance<FILEDLGINST>(hwnd);
    if (pi == nullptr || pi->fInit) return nullptr;
    switch (id) {
    case IDC_FILE_DRIVE:
        if (usCode == CBN_LBSELECT) {
            WinSendMsg(pi->hwndDirectory, LM_DELETEALL, nullptr, nullptr);
            FillDirectoryChain(pi->hwndDirectory, "\\");
        } else if (usCode == CBN_SHOWLIST) {
            ListDropped(pi);
        } else if (usCode == CBN_ENTER) {
            WinSendMsg(hwnd, UM_LIST, MPFROMLONG(LIST_ALL), nullptr);
        }
        break;
    case IDC_FILE_DIRECTORY:
        if (usCode == CBN_SHOWLIST) ListDropped(pi);
        else if (usCode == CBN_ENTER) DirectoryEntered(hwnd, pi);
        break;
    case IDC_FILE_LIST:
        if (usCode == LN_SELECT) FileSelected(pi);
        else if (usCode == LN_ENTER && WinIsWindowEnabled(pi->hwndOk)) Accept(hwnd, pi);
        break;
    case IDC_FILE_NAME:
        if (usCode == CBN_LBSELECT) WinSendMsg(pi->hwndFiles, LM_SELECTITEM, MPFROMLONG(LIT_NONE), nullptr);
        break;
    default: break;
    }
    return nullptr;
}


BOOL ShowFileDialog(HWND hwndOwner, PFILEPARMS pfp, ULONG idDialog) {
    RTASSERT(pfp->szFileName [0] != '\0');
    RTASSERT(pfp->szFileName [1] == ':');
    RTASSERT(pfp->szFileName [2] == '\\');
    RTASSERT(pfp->szFileName [3] != '\0');
    return WinDlgBox(HWND_DESKTOP, hwndOwner, FileDlgProc, Morlane1Module(), idDialog, pfp) == TRUE;
}
}  // namespace

MRESULT FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    FILEDLGINST* pi = DialogInstance<FILEDLGINST>(hwnd);
    switch (msg) {
    case WM_INITDLG: return InitDialog(hwnd, static_cast<PFILEPARMS>(PVOIDFROMMP(mp2)));
    case UM_LIST: StartListing(hwnd, pi, LONGFROMMP(mp1)); return nullptr;
    case WM_SEM2:
        if (pi == nullptr || !pi->fListing) break;
        ReceiveEntries(hwnd, pi, LONGFROMMP(mp1) != 0);
        return nullptr;
    case WM_TIMER:
        if (pi == nullptr || SHORT1FROMMP(mp1) != kRefreshTimer) break;
        if (!pi->fListing) return nullptr;
        TakeEntries(hwnd, pi, FALSE);
        ShowReceivedFiles(pi);
        return nullptr;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_CONTROL: return Control(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_DESTROY: DestroyListingDialog<FILEDLGINST>(hwnd); break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

extern "C" BOOL FILEOPENDLG(HWND hwndOwner, PFILEPARMS pfp) { return ShowFileDialog(hwndOwner, pfp, DLG_FILEOPEN); }

extern "C" BOOL FILESAVEDLG(HWND hwndOwner, PFILEPARMS pfp) { return ShowFileDialog(hwndOwner, pfp, DLG_FILESAVE); }
