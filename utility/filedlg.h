// Internal pieces of the file dialogs shared by the open/save, search and extensions dialogs
// and their tests: control identifiers, the listing thread and its request record, and the
// rules that turn what the user typed into a listing.
#pragma once
#include <atomic>
#include <initializer_list>
#include <new>

#include "runtime/runtime.h"

#include "utility/morlane1.h"

// Dialog templates and their controls.
#define DLG_FILEOPEN 900
#define DLG_FILESAVE 910
#define DLG_FILESEARCH 920
#define DLG_EXTENSIONS 930

#define DID_HELP 3
#define DID_STATIC 0xFFFF
#define DID_SEARCH 9
#define DID_ADD 10
#define DID_CHANGE 11
#define DID_DELETE 12
#define DID_EXTENSIONS 13

#define IDC_FILE_DRIVE 901
#define IDC_FILE_DIRECTORY 902
#define IDC_FILE_LIST 903
#define IDC_FILE_NAME 904

#define IDC_SEARCH_DRIVES 921
#define IDC_SEARCH_RESULTS 922
#define IDC_SEARCH_MASK 923
#define IDC_SEARCH_LABEL 924
#define IDC_SEARCH_PATH 925
#define IDC_SEARCH_MASKLABEL 926

#define IDC_EXT_LIST 931
#define IDC_EXT_EXT 932
#define IDC_EXT_DESC 933
#define IDC_EXT_EXTLABEL 934
#define IDC_EXT_DESCLABEL 935

#define UM_LIST (WM_USER + 300)
#define UM_EDITMODE (WM_USER + 301)

// Listing requests (second parameter of UM_LIST to the listing thread).
#define LIST_SEARCH 1
#define LIST_DIRECTORIES 2
#define LIST_FILES 3
#define LIST_ALL 4

// The ring holds enough entries that a folder of many thousand files is handed over in a few
// hundred rounds rather than in one for every handful of entries; a notification takes at most
// a ringful, which the dialog files away in well under a millisecond.
#define CLISTRING 256     // slots of the request's ring
#define CLISTBATCH 256    // entries the dialog takes per notification

// The record through which a dialog asks its listing thread for entries and receives them.
// The thread writes only cProduced and the slots; the dialog writes cConsumed, fStop and,
// before a request starts, everything else.
struct LISTREQUEST {
    HWND hwndNotify;
    ULONG ulDrives;
    CHAR szDirectory[CCHMAXPATH];   // with drive and a trailing backslash
    CHAR szMask[CCHMAXMASK];
    std::atomic<ULONG> fStop;
    std::atomic<ULONG> cProduced;
    std::atomic<ULONG> cConsumed;
    CHAR achKind[CLISTRING];        // 'D' directory, 'F' file
    CHAR aszText[CLISTRING][CCHMAXPATH];
    BOOL fFilter;
    LONG cFilter;
    CHAR aszFilter[CMAXEXTENSIONS][CCHMAXEXT];
    HEV hevRoom;                    // posted when the dialog frees a slot of a full ring, or stops
};
typedef LISTREQUEST* PLISTREQUEST;

// A dialog's listing thread.
struct LISTTHREAD {
    TID tid;
    std::atomic<HMQ> hmq;
    HEV hevStarted;
};

// Starts the thread and waits until its message queue exists; FALSE when it could not start.
BOOL StartListThread(LISTTHREAD* plt);
// Asks the thread to end and waits for it.
void StopListThread(LISTTHREAD* plt);
// Clears the counters and the stop flag and names the window to notify.
void ResetListRequest(PLISTREQUEST plr, HWND hwndNotify);
// Tells the thread to stop the request at its next check.
void StopListRequest(PLISTREQUEST plr);
// Stops the request and the thread, waits for it and releases what the request holds.
void EndListThread(LISTTHREAD* plt, PLISTREQUEST plr);
// Posts a request of the given kind, retrying until the queue takes it.
void PostListRequest(LISTTHREAD* plt, PLISTREQUEST plr, ULONG ulKind);
// Answers a WM_SEM2 of the listing thread: hands each entry of the ring to pfnEntry, at most
// CLISTBATCH of them unless the request is finished. Entries left over are announced again to
// hwnd, so that the dialog repaints and takes input between batches.
typedef void (*PFNLISTENTRY)(void* pv, CHAR chKind, PSZ pszText);
void ReceiveListBatch(HWND hwnd, PLISTREQUEST plr, BOOL fFinished, PFNLISTENTRY pfnEntry, void* pv);

// How a name or mask typed by the user is listed.
enum MASKKIND { MASK_EXTENSIONS, MASK_TYPED, MASK_FILENAME };
// No ".": a mask over the known extensions; a "." and a wildcard: the mask as typed; a "."
// and no wildcard: a file name.
MASKKIND KindOfName(PCSZ pszName);
// Fills the request's mask and filter for the name box's text of the open and save dialog.
void SetListMask(PLISTREQUEST plr, PCSZ pszName, const FILEPARMS* pfp);
// The same for the search dialog: a "." means the mask as typed, otherwise the known extensions.
void SetSearchMask(PLISTREQUEST plr, PCSZ pszMask, const FILEPARMS* pfp);
// The number of valid extension entries of a record, within 0 and CMAXEXTENSIONS.
LONG KnownExtensions(const FILEPARMS* pfp);
// The filter list from the known extensions, skipping an extension equal to the one before it.
void BuildFilter(PLISTREQUEST plr, const FILEPARMS* pfp);
// TRUE when a found name passes the request's filter.
BOOL PassesFilter(const LISTREQUEST* plr, PCSZ pszName);
// TRUE when the name holds one of the characters a file name or mask may not contain.
BOOL HasIllegalCharacter(PCSZ pszName);

// A dialog's instance data in window word 0, made when the dialog starts and freed with it.
template <class INST> INST* DialogInstance(HWND hwnd) { return static_cast<INST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }
template <class INST> INST* NewDialogInstance(HWND hwnd) {
    auto* pi = new (RTALLOC(sizeof(INST))) INST{};
    WinSetWindowPtr(hwnd, QWL_USER, pi);
    return pi;
}
template <class INST> void FreeDialogInstance(HWND hwnd, INST* pi) {
    WinSetWindowPtr(hwnd, QWL_USER, nullptr);
    pi->~INST();
    RTFREE(pi);
}

// Ends the listing thread of a dialog that has one (members lt and lr), then frees its data.
template <class INST> void DestroyListingDialog(HWND hwnd) {
    INST* pi = DialogInstance<INST>(hwnd);
    if (pi == nullptr) return;
    EndListThread(&pi->lt, &pi->lr);
    FreeDialogInstance(hwnd, pi);
}

LONG ListItemCount(HWND hwnd);

// Drive box contents: "A:", "B:", ... for every drive present.
void FillDriveList(HWND hwndList);
// Root, ancestors and the directory itself ("\", "\DIR", "\DIR\SUB") for a path behind the
// drive whose last backslash ends the directory ("\DIR\SUB\*.BMP" or "\DIR\SUB\").
void FillDirectoryChain(HWND hwndCombo, PCSZ pszPath);
// Moves pszItem to the top of a combination box's list, removing an equal item first.
void PushHistory(HWND hwndCombo, PCSZ pszItem);
void LoadHistory(HWND hwndCombo, const FILEPARMS* pfp);
void StoreHistory(HWND hwndCombo, PFILEPARMS pfp);
// Joins the parts into a path of CCHMAXPATH bytes; FALSE (and an empty path) when too long.
BOOL JoinPath(PSZ pszOut, std::initializer_list<PCSZ> parts);
// Copies at most cb - 1 characters and ends them.
void CopyText(PSZ pszOut, size_t cb, PCSZ psz);

// Maps the home folder and the mounted volumes to drive letters, once per process.
void MapPlaceDrives(void);

// The extensions dialog on pfp, owned by hwndOwner; TRUE when the list was accepted.
BOOL EditExtensions(HWND hwndOwner, PFILEPARMS pfp);

// The dialog procedures, for hosts that run the dialogs without their modal entry points.
MRESULT FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SearchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ExtensionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The module's resources (the dialog templates) and their count.
const CPRESOURCE* Morlane1Resources(ULONG* pcResources);
// The module's dialog templates, registered with its resources.
extern const DLGTEMPLATE dlgFileOpen;
extern const DLGTEMPLATE dlgFileSave;
extern const DLGTEMPLATE dlgFileSearch;
extern const DLGTEMPLATE dlgExtensions;
