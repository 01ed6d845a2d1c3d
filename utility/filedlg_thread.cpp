// The file dialogs' listing thread: lists a directory's subdirectories and files, or searches
// whole drives, and hands the entries to its dialog through the request's ring of slots.
// A slow disk therefore never blocks the dialog, and the stop flag ends a request at the
// thread's next check.
#include <cstring>

#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "utility/filedlg.h"

namespace {
constexpr ULONG kListStack = 65536;
constexpr ULONG kFilesOnly = FILE_NORMAL;
constexpr ULONG kDirectoriesOnly = MUST_HAVE_DIRECTORY | FILE_DIRECTORY;

// Work space of one request, kept off the stack so deep directory trees fit the thread's stack.
struct LISTWORK {
    PLISTREQUEST plr;
    HAB hab;
    bool fBatches;                // notify the dialog of many entries at a time
    FILEFINDBUF3 ffb;
    CHAR szPath[CCHMAXPATH];      // the directory being searched, ending in a backslash
    CHAR szSpec[CCHMAXPATH];
};

bool Stopped(const LISTWORK* pw) { return pw->plr->fStop.load(std::memory_order_acquire) != 0; }

// Posts to the notify window, retrying while its queue is full; gives up when the window is gone.
void Notify(LISTWORK* pw, ULONG ulFinished) {
    while (!WinPostMsg(pw->plr->hwndNotify, WM_SEM2, MPFROMLONG(ulFinished), nullptr)) {
        if (ERRORIDERROR(WinGetLastError(pw->hab)) != PMERR_QUEUE_FULL) return;
        DosSleep(1);
    }
}

bool RingFull(const LISTREQUEST* plr, ULONG cProduced) { return cProduced - plr->cConsumed.load() >= CLISTRING; }

// Waits for a free slot: at most a millisecond at a time, and no longer than until the dialog
// takes an entry from the full ring or stops the request.
void WaitForRoom(LISTWORK* pw, ULONG cProduced) {
    PLISTREQUEST plr = pw->plr;
    while (!Stopped(pw) && RingFull(plr, cProduced)) {
        ULONG cPosts = 0;
        DosResetEventSem(plr->hevRoom, &cPosts);
        if (!Stopped(pw) && RingFull(plr, cProduced)) DosWaitEventSem(plr->hevRoom, 1);
    }
}

// Whether the dialog is told of the entry just written, cWaiting being the entries in the ring.
// A search's finds are few and far between: each is announced when it is the only one in the
// ring, and while the dialog has entries to take, it takes every one that arrives meanwhile.
// A directory's entries come faster than the dialog wakes up, so announcing each would wake it
// for one or two of them every time: they are announced half a ring at a time, the first at
// once, and the dialog's timer takes any that a slow disk leaves in the ring meanwhile.
bool AnnounceEntry(const LISTWORK* pw, ULONG cProduced, ULONG cWaiting) {
    if (!pw->fBatches) return cWaiting == 1;
    return cProduced == 1 || cWaiting == CLISTRING / 2;
}

// Puts one entry into the ring once a slot is free; false when the request was stopped.
bool WriteEntry(LISTWORK* pw, CHAR chKind, PCSZ pszText) {
    PLISTREQUEST plr = pw->plr;
    ULONG cProduced = plr->cProduced.load(std::memory_order_relaxed);
    WaitForRoom(pw, cProduced);
    if (Stopped(pw)) return false;
    ULONG iSlot = cProduced % CLISTRING;
    plr->achKind[iSlot] = chKind;
    CopyText(plr->aszText[iSlot], CCHMAXPATH, pszText);
    plr->cProduced.store(cProduced + 1);
    if (AnnounceEntry(pw, cProduced + 1, cProduced + 1 - plr->cConsumed.load())) Notify(pw, 0);
    return true;
}

// Starts a search of pszSpec; the found name is in pw->ffb. The dialog's lists sort their
// entries themselves, so a listing asks for names only and has the first one at once; a
// search over drives reports them by name, as its results list keeps them as they come.
bool FindFirst(LISTWORK* pw, PCSZ pszSpec, HDIR* phdir, ULONG flAttribute, bool fByName = false) {
    ULONG c = 1;
    auto pfnFind = fByName ? DosFindFirst : CpFindNamesFirst;
    return pfnFind(pszSpec, phdir, flAttribute, &pw->ffb, sizeof pw->ffb, &c, FIL_STANDARD) == NO_ERROR;
}

bool FindNext(LISTWORK* pw, HDIR hdir) {
    ULONG c = 1;
    return !Stopped(pw) && DosFindNext(hdir, &pw->ffb, sizeof pw->ffb, &c) == NO_ERROR;
}

bool Compose(PSZ pszOut, PCSZ pszDirectory, PCSZ pszName) { return JoinPath(pszOut, {pszDirectory, pszName}); }

// Subdirectories of the request's directory, as paths without the drive.
void ListDirectories(LISTWORK* pw) {
    PLISTREQUEST plr = pw->plr;
    HDIR hdir = HDIR_SYSTEM;
    if (!Compose(pw->szSpec, plr->szDirectory, "*") || !FindFirst(pw, pw->szSpec, &hdir, kDirectoriesOnly)) return;
    do {
        if (pw->ffb.achName[0] == '.') continue;
        if (Compose(pw->szPath, plr->szDirectory + 2, pw->ffb.achName) && !WriteEntry(pw, 'D', pw->szPath)) break;
    } while (FindNext(pw, hdir));
    DosFindClose(hdir);
}

// Files of the request's directory that pass its mask and filter, by name alone.
void ListFiles(LISTWORK* pw) {
    PLISTREQUEST plr = pw->plr;
    HDIR hdir = HDIR_SYSTEM;
    if (Stopped(pw) || !Compose(pw->szSpec, plr->szDirectory, plr->szMask) ||
        !FindFirst(pw, pw->szSpec, &hdir, kFilesOnly))
        return;
    do {
        if (PassesFilter(plr, pw->ffb.achName) && !WriteEntry(pw, 'F', pw->ffb.achName)) break;
    } while (FindNext(pw, hdir));
    DosFindClose(hdir);
}

// Links to directories are not followed, so that a link to one of its own ancestors cannot
// make a search loop.
bool IsLinkedDirectory(LISTWORK* pw, PCSZ pszName) {
    return !Compose(pw->szSpec, pw->szPath, pszName) || CpIsLink(pw->szSpec);
}

void SearchFiles(LISTWORK* pw) {
    HDIR hdir = HDIR_CREATE;
    if (!Compose(pw->szSpec, pw->szPath, pw->plr->szMask) || !FindFirst(pw, pw->szSpec, &hdir, kFilesOnly, true)) return;
    do {
        if (!PassesFilter(pw->plr, pw->ffb.achName)) continue;
        if (Compose(pw->szSpec, pw->szPath, pw->ffb.achName) && !WriteEntry(pw, 'F', pw->szSpec)) break;
    } while (FindNext(pw, hdir));
    DosFindClose(hdir);
}

// Searches pw->szPath and, depth first, its subdirectories; pw->szPath is as it was on return.
void SearchTree(LISTWORK* pw) {
    if (Stopped(pw)) return;
    SearchFiles(pw);
    HDIR hdir = HDIR_CREATE;
    if (Stopped(pw) || !Compose(pw->szSpec, pw->szPath, "*") || !FindFirst(pw, pw->szSpec, &hdir, kDirectoriesOnly, true))
        return;
    size_t cchPath = std::strlen(pw->szPath);
    do {
        if (pw->ffb.achName[0] == '.' || IsLinkedDirectory(pw, pw->ffb.achName)) continue;
        // The subdirectory's path, ending in a backslash for its own search; skipped when too long.
        if (!JoinPath(pw->szSpec, {pw->szPath, pw->ffb.achName, "\\"})) continue;
        std::strcpy(pw->szPath, pw->szSpec);
        pw->szPath[std::strlen(pw->szPath) - 1] = '\0';
        bool fWritten = WriteEntry(pw, 'D', pw->szPath);
        std::strcat(pw->szPath, "\\");
        if (fWritten) SearchTree(pw);
        pw->szPath[cchPath] = '\0';
    } while (FindNext(pw, hdir));
    DosFindClose(hdir);
}

void SearchDrives(LISTWORK* pw) {
    ULONG ulDrives = pw->plr->ulDrives;
    CHAR szRoot[] = "A:\\";
    for (ULONG iBit = 0; iBit < 26 && (ulDrives >> iBit) != 0 && !Stopped(pw); ++iBit, ++szRoot[0]) {
        if ((ulDrives & (1u << iBit)) == 0) continue;
        if (!WriteEntry(pw, 'D', szRoot)) break;
        std::strcpy(pw->szPath, szRoot);
        SearchTree(pw);
    }
}

void RunRequest(LISTWORK* pw, ULONG ulKind) {
    switch (ulKind) {
    case LIST_SEARCH: SearchDrives(pw); break;
    case LIST_DIRECTORIES: ListDirectories(pw); break;
    case LIST_FILES: ListFiles(pw); break;
    case LIST_ALL:
        ListDirectories(pw);
        ListFiles(pw);
        break;
    default: break;
    }
    Notify(pw, 1);
}

void ListThread(void* pv) {
    auto* plt = static_cast<LISTTHREAD*>(pv);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    auto* pw = static_cast<LISTWORK*>(RTALLOC(sizeof(LISTWORK)));
    plt->hmq.store(hmq);
    DosPostEventSem(plt->hevStarted);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) {
        if (qmsg.msg != UM_LIST) continue;
        pw->plr = static_cast<PLISTREQUEST>(PVOIDFROMMP(qmsg.mp1));
        pw->hab = hab;
        pw->fBatches = LONGFROMMP(qmsg.mp2) != LIST_SEARCH;
        RunRequest(pw, LONGFROMMP(qmsg.mp2));
    }
    RTFREE(pw);
    plt->hmq.store(0);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
}  // namespace

BOOL StartListThread(LISTTHREAD* plt) {
    plt->hmq.store(0);
    if (DosCreateEventSem(nullptr, &plt->hevStarted, 0, FALSE) != NO_ERROR) return FALSE;
    plt->tid = RtBeginThread(ListThread, kListStack, plt);
    BOOL fStarted = plt->tid != static_cast<TID>(-1);
    if (fStarted) WinWaitEventSem(plt->hevStarted, SEM_INDEFINITE_WAIT);
    DosCloseEventSem(plt->hevStarted);
    return fStarted;
}

void StopListThread(LISTTHREAD* plt) {
    for (HMQ hmq; (hmq = plt->hmq.load()) != 0 && !WinPostQueueMsg(hmq, WM_QUIT, nullptr, nullptr);) DosSleep(1);
    DosWaitThread(&plt->tid, DCWW_WAIT);
}

void ResetListRequest(PLISTREQUEST plr, HWND hwndNotify) {
    if (plr->hevRoom == 0) DosCreateEventSem(nullptr, &plr->hevRoom, 0, FALSE);
    plr->fStop.store(0);
    plr->cProduced.store(0);
    plr->cConsumed.store(0);
    plr->hwndNotify = hwndNotify;
}

// Without a listing thread (it could not start) the request ends at once, empty.
void PostListRequest(LISTTHREAD* plt, PLISTREQUEST plr, ULONG ulKind) {
    for (HMQ hmq; (hmq = plt->hmq.load()) != 0;) {
        if (WinPostQueueMsg(hmq, UM_LIST, MPFROMP(plr), MPFROMLONG(ulKind))) return;
        DosSleep(1);
    }
    WinPostMsg(plr->hwndNotify, WM_SEM2, MPFROMLONG(1), nullptr);
}

void StopListRequest(PLISTREQUEST plr) {
    plr->fStop.store(1);
    if (plr->hevRoom) DosPostEventSem(plr->hevRoom);
}

void EndListThread(LISTTHREAD* plt, PLISTREQUEST plr) {
    StopListRequest(plr);
    StopListThread(plt);
    if (plr->hevRoom) DosCloseEventSem(plr->hevRoom);
    plr->hevRoom = 0;
}

// The counters are sequentially consistent: a thread that writes its counter and then reads the
// other's always sees what the other wrote before its own read, so no notification is lost.
// The thread waiting on a full ring is woken once the batch is taken, not for every slot.
void ReceiveListBatch(HWND hwnd, PLISTREQUEST plr, BOOL fFinished, PFNLISTENTRY pfnEntry, void* pv) {
    CHAR szText[CCHMAXPATH];
    bool fWasFull = false;
    for (LONG cTaken = 0;; ++cTaken) {
        ULONG cConsumed = plr->cConsumed.load(std::memory_order_relaxed);
        ULONG cProduced = plr->cProduced.load();
        if (cConsumed == cProduced) break;
        if (!fFinished && cTaken == CLISTBATCH) {
            WinPostMsg(hwnd, WM_SEM2, MPFROMLONG(0), nullptr);
            break;
        }
        ULONG iSlot = cConsumed % CLISTRING;
        CHAR chKind = plr->achKind[iSlot];
        CopyText(szText, sizeof szText, plr->aszText[iSlot]);
        fWasFull |= cProduced - cConsumed >= CLISTRING;
        plr->cConsumed.store(cConsumed + 1);
        pfnEntry(pv, chKind, szText);
    }
    if (fWasFull) DosPostEventSem(plr->hevRoom);
}
