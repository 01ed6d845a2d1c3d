// The master registry (the MASTER object window) and the edit history. A registered block is
// read-only and lives while it has locks: one for the history while it is a level and one
// for every background request that uses it. The last release frees it.
#include "app/history.h"

#include <cstring>

#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {
// The history is the array aidLevel of master identifiers, from the base at index 0 to the current
// picture at cEdits; cEdits is -1 while no picture is open. HistoryNewBitmap registers a block and
// thereby takes its first lock, and each lock must be given back by exactly one MasterRelease.
// Undo, fewer levels, collapse and close release identifiers and shift the array. A block that a
// background request still uses outlives its level this way.
constexpr ULONG kSlots = 256;

struct MASTERENTRY {
    ULONG id;
    // The other fields keep old values after the last release, so test this one before using them.
    ULONG cLocks;   // 0: the slot is free
    PBITMAPDATAHEADER pbmd;
};

struct MASTERDATA {
    ULONG idLast;
    MASTERENTRY aMaster[kSlots];
};

MASTERDATA* MasterDataOf(HWND hwnd) { return static_cast<MASTERDATA*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

// Takes over the block and write-protects it over its full cbSize. The search moves to the next
// identifier while its slot is in use: with idLast 5 and slot 6 still locked, the new identifier
// is 7.
ULONG AddMaster(MASTERDATA* pmd, PBITMAPDATAHEADER pbmd) {
    DosSetMem(pbmd, pbmd->cbSize, PAG_READ | PAG_EXECUTE);
    // With every slot locked there is nowhere to go; ten levels and the requests the program
    // makes never come near that.
    ULONG cTried = 0;
    do {
        ++pmd->idLast;
        if (pmd->idLast == 0) ++pmd->idLast;   // 0 names no master
        RTASSERT(++cTried <= kSlots);
    } while (pmd->aMaster[pmd->idLast % kSlots].cLocks != 0);
    MASTERENTRY* pMaster = &pmd->aMaster[pmd->idLast % kSlots];
    pMaster->id = pmd->idLast;
    pMaster->pbmd = pbmd;
    pMaster->cLocks = 1;
    return pmd->idLast;
}

// Identifiers 3 and 259 share slot 3, so comparing the identifier catches one whose slot has been
// reused. The lock check catches one that was released but whose slot has not been reused.
MASTERENTRY* EntryOf(MASTERDATA* pmd, ULONG id) {
    MASTERENTRY* pMaster = &pmd->aMaster[id % kSlots];
    RTASSERT(pMaster->id == id);
    RTASSERT(pMaster->cLocks != 0);
    return pMaster;
}

void ReleaseMaster(MASTERDATA* pmd, ULONG id) {
    MASTERENTRY* pMaster = EntryOf(pmd, id);
    if (--pMaster->cLocks == 0) {
        DosFreeMem(pMaster->pbmd);
        pMaster->pbmd = nullptr;
    }
}

// The image library must deliver this form: one plane of 8 bits, uncompressed, bottom row first.
// cbSize must match exactly because AddMaster protects that many bytes.
void CheckNewBlock(const BITMAPDATAHEADER* pbmdNew) {
    RTASSERT(pbmdNew->cbSize == sizeof (BITMAPDATAHEADER) + pbmdNew->bmp2.cbImage);
    RTASSERT(pbmdNew->bmp2.cbFix == sizeof (BITMAPINFOHEADER2));
    RTASSERT(pbmdNew->bmp2.cx != 0);
    RTASSERT(pbmdNew->bmp2.cy != 0);
    RTASSERT(pbmdNew->bmp2.cPlanes == 1);
    RTASSERT(pbmdNew->bmp2.cBitCount == 8);
    RTASSERT(pbmdNew->bmp2.ulCompression == BCA_UNCOMP);
    RTASSERT(pbmdNew->bmp2.cclrUsed != 0);
    RTASSERT(pbmdNew->bmp2.cclrImportant == 0);
    RTASSERT(pbmdNew->bmp2.usRecording == BRA_BOTTOMUP);
    RTASSERT(pbmdNew->bmp2.ulColorEncoding == BCE_RGB);
}

// Both messages are sent, so the layout has returned before the display starts.
void Redisplay(HWND hwnd) {
    WinSendMsg(hwnd, UM_LAYOUT, nullptr, nullptr);
    WinSendMsg(hwnd, UM_DISPLAY, nullptr, nullptr);
}

// Releases the levels first .. last of the history, in ascending order.
void ReleaseLevels(PWINDATA pw, LONG iFirst, LONG iLast) {
    for (LONG i = iFirst; i <= iLast; ++i) MasterRelease(pw, pw->aidLevel[i]);
}
}  // namespace

extern "C" MRESULT MasterWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        auto* pmd = static_cast<MASTERDATA*>(RTALLOC(sizeof(MASTERDATA)));
        // Zeroed locks mark every slot free, and idLast 0 makes the first identifier 1.
        std::memset(pmd, 0, sizeof *pmd);
        WinSetWindowPtr(hwnd, QWL_USER, pmd);
        return nullptr;
    }
    case WM_DESTROY:
        RTFREE(MasterDataOf(hwnd));
        WinSetWindowPtr(hwnd, QWL_USER, nullptr);
        return nullptr;
    case UM_ADDMASTER: return MRFROMLONG(AddMaster(MasterDataOf(hwnd), static_cast<PBITMAPDATAHEADER>(mp1)));
    case UM_GETMASTER: return MRFROMP(EntryOf(MasterDataOf(hwnd), ULONGFROMMP(mp1))->pbmd);
    case UM_LOCKMASTER: {
        MASTERENTRY* pMaster = EntryOf(MasterDataOf(hwnd), ULONGFROMMP(mp1));
        ++pMaster->cLocks;
        return MRFROMP(pMaster->pbmd);
    }
    case UM_RELEASEMASTER: ReleaseMaster(MasterDataOf(hwnd), ULONGFROMMP(mp1)); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

ULONG MasterAdd(PWINDATA pw, PBITMAPDATAHEADER pbmd) {
    return ULONGFROMMR(WinSendMsg(pw->hwndMaster, UM_ADDMASTER, MPFROMP(pbmd), nullptr));
}

// Takes no lock: the pointer is good only while someone else's lock, normally that of the history,
// keeps the block.
PBITMAPDATAHEADER MasterGet(PWINDATA pw, ULONG id) {
    return static_cast<PBITMAPDATAHEADER>(WinSendMsg(pw->hwndMaster, UM_GETMASTER, MPFROMULONG(id), nullptr));
}

// For a block that must survive later edits. The caller has to pair it with MasterRelease, as
// DocSaveDone and DocPrintDone do.
PBITMAPDATAHEADER MasterLock(PWINDATA pw, ULONG id) {
    return static_cast<PBITMAPDATAHEADER>(WinSendMsg(pw->hwndMaster, UM_LOCKMASTER, MPFROMULONG(id), nullptr));
}

void MasterRelease(PWINDATA pw, ULONG id) { WinSendMsg(pw->hwndMaster, UM_RELEASEMASTER, MPFROMULONG(id), nullptr); }

PBITMAPDATAHEADER CurrentBlock(PWINDATA pw) { return MasterGet(pw, pw->aidLevel[pw->cEdits]); }

// With no undo levels, or with the history full, an older block may be freed here, so a pointer
// got earlier from CurrentBlock may be dead afterwards.
void HistoryNewBitmap(HWND hwnd, PWINDATA pw, PBITMAPDATAHEADER pbmdNew) {
    CheckNewBlock(pbmdNew);
    if (pw->cEdits == -1) {
        pw->cModified = 0;
        pw->cEdits = 0;
    } else if (pw->cUndoLevels == 0) {
        ++pw->cModified;
        MasterRelease(pw, pw->aidLevel[0]);
    } else if (pw->cEdits == pw->cUndoLevels) {
        // The base is kept and the oldest edit is dropped. With three levels, identifiers 5, 6, 7,
        // 8 become 5, 7, 8 and the new one. cModified stays, since the distance from the base is
        // still three.
        MasterRelease(pw, pw->aidLevel[1]);
        std::memmove(&pw->aidLevel[1], &pw->aidLevel[2], sizeof(ULONG) * (pw->cUndoLevels - 1));
    } else {
        ++pw->cEdits;
        ++pw->cModified;
    }
    pw->aidLevel[pw->cEdits] = MasterAdd(pw, pbmdNew);
    Redisplay(hwnd);
    WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
}

void HistoryUndo(HWND hwnd, PWINDATA pw) {
    if (pw->cEdits < 1) return;
    // The title is refreshed only when the count reaches 0, that is, when the picture matches its
    // file again.
    if (--pw->cModified == 0) WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
    MasterRelease(pw, pw->aidLevel[pw->cEdits--]);
    Redisplay(hwnd);
}

void HistoryUndoAll(HWND hwnd, PWINDATA pw) {
    if (pw->cEdits < 1) return;
    while (pw->cEdits > 0) {
        --pw->cModified;
        MasterRelease(pw, pw->aidLevel[pw->cEdits--]);
    }
    WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
    Redisplay(hwnd);
}

void HistorySetLevels(PWINDATA pw, LONG cLevels) {
    // Must come before the assignment below, because the old count names the menu item to uncheck.
    WinSendMsg(pw->hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_UNDOLEVEL0 + pw->cUndoLevels, TRUE),
               MPFROM2SHORT(MIA_CHECKED, 0));
    pw->cUndoLevels = cLevels;
    if (cLevels >= pw->cEdits) return;
    if (cLevels == 0) {
        ReleaseLevels(pw, 0, pw->cEdits - 1);
        pw->aidLevel[0] = pw->aidLevel[pw->cEdits];
    } else {
        // With cEdits 5 and cLevels 2, levels 1 to 3 are released, then 4 and 5 move down to 1 and
        // 2. Copying upwards from index 1 never overwrites a level that is still to be read.
        ReleaseLevels(pw, 1, pw->cEdits - cLevels);
        for (LONG i = 1; i <= cLevels; ++i) pw->aidLevel[i] = pw->aidLevel[i + pw->cEdits - cLevels];
    }
    pw->cEdits = cLevels;
}

// Expects an open picture, since it sets cEdits to 0 in any case. Undo cannot go back past this
// point.
void HistoryCollapse(PWINDATA pw) {
    if (pw->cEdits > 0) {
        ReleaseLevels(pw, 0, pw->cEdits - 1);
        pw->aidLevel[0] = pw->aidLevel[pw->cEdits];
    }
    pw->cEdits = 0;
    pw->cModified = 0;
}

void HistoryClose(PWINDATA pw) {
    while (pw->cEdits >= 0) MasterRelease(pw, pw->aidLevel[pw->cEdits--]);
}
