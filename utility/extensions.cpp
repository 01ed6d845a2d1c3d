// The file extensions dialog (template 930): edits the known extensions of a FILEPARMS in an
// owner-drawn two-column list. Add and Change swap the row of buttons for two entry fields;
// the caller's record changes only when the list is accepted with OK.
#include <cstring>
#include <new>

#include "runtime/runtime.h"
#include "utility/filedlg.h"
#include "utility/services.h"

namespace {
// Both limits count a terminator, as the text limits set in InitDialog show. An item needs one
// terminator and a tab in place of the other, so this leaves a byte to spare.
constexpr LONG kItemMax = CCHMAXEXT + CCHMAXEXTDESC + 1;
constexpr LONG kDescriptionIndent = 8;   // average character widths

// State of one open dialog. Both flags clear means the list is shown; one set means the entry
// fields are. iChange has meaning only while fChanging is set. cItems is kept in step with the
// list box by hand, so code that inserts or deletes an item must adjust it. pfp belongs to the
// caller.
struct EXTINST {
    HWND hwndExt, hwndDesc, hwndExtLabel, hwndDescLabel, hwndList, hwndOk, hwndAdd, hwndChange, hwndDelete;
    BOOL fAdding, fChanging;
    LONG lAveCharWidth, lMaxBaselineExt;
    LONG iChange;
    LONG cItems;
    PFILEPARMS pfp;
};

// pszText must have room for kItemMax characters, the limit passed to the list box.
void ItemText(const EXTINST* pi, LONG i, PSZ pszText) {
    WinSendMsg(pi->hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, kItemMax), MPFROMP(pszText));
}

void Select(const EXTINST* pi, LONG i) { WinSendMsg(pi->hwndList, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE)); }

// The result is negative when nothing is selected; Change and Delete test for that.
LONG Selection(const EXTINST* pi) {
    return LONGFROMMR(WinSendMsg(pi->hwndList, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
}

void EnableItemButtons(const EXTINST* pi, BOOL fEnable) {
    WinEnableWindow(pi->hwndChange, fEnable);
    WinEnableWindow(pi->hwndDelete, fEnable);
}

// Splits "EXT\tdescription" in place; the description is empty when there is no tab.
PCSZ SplitItem(PSZ pszItem) {
    // The result points into pszItem, so it lives only as long as that buffer, and pszItem itself
    // then reads as the extension alone.
    char* pTab = std::strchr(pszItem, '\t');
    if (pTab == nullptr) return "";
    *pTab = '\0';
    return pTab + 1;
}

void MeasureFont(HWND hwnd, EXTINST* pi) {
    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    pi->lAveCharWidth = fm.lAveCharWidth;
    pi->lMaxBaselineExt = fm.lMaxBaselineExt;
}

MRESULT InitDialog(HWND hwnd, PFILEPARMS pfp) {
    auto* pi = NewDialogInstance<EXTINST>(hwnd);
    // The instance is filled before items are inserted, because the list is owner-drawn and
    // DrawItem reads it.
    pi->pfp = pfp;
    pi->hwndExt = WinWindowFromID(hwnd, IDC_EXT_EXT);
    pi->hwndDesc = WinWindowFromID(hwnd, IDC_EXT_DESC);
    pi->hwndExtLabel = WinWindowFromID(hwnd, IDC_EXT_EXTLABEL);
    pi->hwndDescLabel = WinWindowFromID(hwnd, IDC_EXT_DESCLABEL);
    pi->hwndList = WinWindowFromID(hwnd, IDC_EXT_LIST);
    pi->hwndOk = WinWindowFromID(hwnd, DID_OK);
    pi->hwndAdd = WinWindowFromID(hwnd, DID_ADD);
    pi->hwndChange = WinWindowFromID(hwnd, DID_CHANGE);
    pi->hwndDelete = WinWindowFromID(hwnd, DID_DELETE);
    CENTREWINDOWONOWNER(hwnd);
    MeasureFont(hwnd, pi);
    LONG cExtensions = KnownExtensions(pfp);
    for (LONG i = 0; i < cExtensions; ++i) {
        CHAR szItem[kItemMax];
        RtSnprintf(szItem, sizeof szItem, "%.3s\t%.30s", pfp->aExtensions[i].szExt, pfp->aExtensions[i].szDescription);
        // LIT_END keeps the order of the caller's record; sorting applies only to items entered
        // through CommitEntry.
        WinSendMsg(pi->hwndList, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(LIT_END)), MPFROMP(szItem));
    }
    pi->cItems = cExtensions;
    if (pi->cItems > 0) Select(pi, 0);
    else EnableItemButtons(pi, FALSE);
    // One less than each buffer in CommitEntry, so that a full field still fits with its
    // terminator.
    WinSendMsg(pi->hwndExt, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXEXT - 1), nullptr);
    WinSendMsg(pi->hwndDesc, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXEXTDESC - 1), nullptr);
    return nullptr;
}

MRESULT DrawItem(const EXTINST* pi, POWNERITEM poi) {
    CHAR szItem[kItemMax];
    ItemText(pi, poi->idItem, szItem);
    PCSZ pszDescription = SplitItem(szItem);
    LONG clrFore = poi->fsState ? SYSCLR_HILITEFOREGROUND : CLR_NEUTRAL;
    LONG clrBack = poi->fsState ? SYSCLR_HILITEBACKGROUND : SYSCLR_ENTRYFIELD;
    RECTL rcl = poi->rclItem;
    // This call erases the whole row as it draws. The description is drawn second and without
    // DT_ERASERECT, or it would wipe out the extension. With an average width of 6, it starts 8 *
    // 6 = 48 units to the right.
    WinDrawText(poi->hps, -1, szItem, &rcl, clrFore, clrBack, DT_LEFT | DT_VCENTER | DT_ERASERECT);
    rcl.xLeft += kDescriptionIndent * pi->lAveCharWidth;
    WinDrawText(poi->hps, -1, pszDescription, &rcl, clrFore, clrBack, DT_LEFT | DT_VCENTER);
    // Clearing both states tells the list box that the highlight is already drawn; otherwise it
    // would add its own on top.
    poi->fsState = poi->fsStateOld = FALSE;
    return MRFROMLONG(TRUE);
}

// Switches between the button row and the entry fields. It changes windows only; the callers set
// or clear fAdding and fChanging before they send UM_EDITMODE.
void SetEditMode(const EXTINST* pi, BOOL fEdit) {
    for (HWND hwnd : {pi->hwndAdd, pi->hwndChange, pi->hwndDelete}) {
        WinShowWindow(hwnd, !fEdit);
        if (fEdit) WinSendMsg(hwnd, BM_SETDEFAULT, MPFROMLONG(FALSE), nullptr);
    }
    for (HWND hwnd : {pi->hwndExt, pi->hwndDesc, pi->hwndExtLabel, pi->hwndDescLabel}) WinShowWindow(hwnd, fEdit);
    if (!fEdit) return;
    // With OK as the default button, Enter in an entry field commits the entry. The focus moves
    // last, once the field is visible.
    WinSendMsg(pi->hwndOk, BM_SETDEFAULT, MPFROMLONG(TRUE), nullptr);
    WinSetFocus(HWND_DESKTOP, pi->hwndExt);
}

void Add(HWND hwnd, EXTINST* pi) {
    // Checking here keeps cItems within the limit, on which the copy loop in AcceptList relies,
    // and spares the user from typing an entry that cannot be added.
    if (pi->cItems >= CMAXEXTENSIONS) {
        SETINFOMESSAGE(hwnd, pi->pfp->pszTitle, "The list holds no more than 25 extensions.");
        return;
    }
    pi->fAdding = TRUE;
    WinSetWindowText(pi->hwndExt, "");
    WinSetWindowText(pi->hwndDesc, "");
    WinSendMsg(hwnd, UM_EDITMODE, MPFROMLONG(TRUE), nullptr);
}

void Change(HWND hwnd, EXTINST* pi) {
    LONG i = Selection(pi);
    if (i < 0) return;
    pi->fChanging = TRUE;
    // The old item stays in the list until CommitEntry replaces it, so Cancel has nothing to
    // restore.
    pi->iChange = i;
    CHAR szItem[kItemMax];
    ItemText(pi, i, szItem);
    PCSZ pszDescription = SplitItem(szItem);
    WinSetWindowText(pi->hwndExt, szItem);
    WinSetWindowText(pi->hwndDesc, pszDescription);
    WinSendMsg(hwnd, UM_EDITMODE, MPFROMLONG(TRUE), nullptr);
}

void Delete(EXTINST* pi) {
    LONG i = Selection(pi);
    if (i < 0) return;
    WinSendMsg(pi->hwndList, LM_DELETEITEM, MPFROMLONG(i), nullptr);
    // The following item moves up into position i and is selected. With three items, deleting
    // index 1 selects index 1 again; deleting index 2 leaves two items, so the selection returns
    // to 0.
    if (--pi->cItems == 0) EnableItemButtons(pi, FALSE);
    else Select(pi, i < pi->cItems ? i : 0);
}

void CommitEntry(HWND hwnd, EXTINST* pi) {
    CHAR szExt[CCHMAXEXT], szDescription[CCHMAXEXTDESC];
    WinQueryWindowText(pi->hwndExt, sizeof szExt, szExt);
    // The flags stay set on this return, so the dialog remains in edit mode for another try.
    if (szExt[0] == '\0') {
        SETINFOMESSAGE(hwnd, pi->pfp->pszTitle, "No extension specified.");
        return;
    }
    WinQueryWindowText(pi->hwndDesc, sizeof szDescription, szDescription);
    CHAR szItem[kItemMax];
    RtSnprintf(szItem, sizeof szItem, "%s\t%s", RtStrupr(szExt), szDescription);
    // The count grows only for an addition, as a change removes one item and inserts one. The
    // first item brings the Change and Delete buttons back to life.
    if (pi->fAdding && pi->cItems++ == 0) EnableItemButtons(pi, TRUE);
    // The old item goes first: a sorted insertion ahead of it would shift it away from iChange.
    if (pi->fChanging) WinSendMsg(pi->hwndList, LM_DELETEITEM, MPFROMLONG(pi->iChange), nullptr);
    // The sort decides the position, so the index returned by the insertion is the one to select.
    Select(pi, LONGFROMMR(WinSendMsg(pi->hwndList, LM_INSERTITEM, MPFROMSHORT(static_cast<SHORT>(LIT_SORTASCENDING)),
                                     MPFROMP(szItem))));
    pi->fAdding = pi->fChanging = FALSE;
    WinSendMsg(hwnd, UM_EDITMODE, MPFROMLONG(FALSE), nullptr);
}

void AcceptList(HWND hwnd, const EXTINST* pi) {
    for (LONG i = 0; i < pi->cItems; ++i) {
        CHAR szItem[kItemMax];
        ItemText(pi, i, szItem);
        PCSZ pszDescription = SplitItem(szItem);
        CopyText(pi->pfp->aExtensions[i].szExt, CCHMAXEXT, szItem);
        CopyText(pi->pfp->aExtensions[i].szDescription, CCHMAXEXTDESC, pszDescription);
    }
    // Slots past the new count keep their former text; cExtensions marks where the list ends.
    pi->pfp->cExtensions = pi->cItems;
    WinDismissDlg(hwnd, TRUE);
}

MRESULT Command(HWND hwnd, USHORT id) {
    EXTINST* pi = DialogInstance<EXTINST>(hwnd);
    bool fEditing = pi->fAdding || pi->fChanging;
    switch (id) {
    case DID_ADD: Add(hwnd, pi); break;
    case DID_CHANGE: Change(hwnd, pi); break;
    case DID_DELETE: Delete(pi); break;
    // OK and Cancel serve both modes: while an entry is edited they finish or drop that entry, and
    // otherwise they close the dialog.
    case DID_OK:
        if (fEditing) CommitEntry(hwnd, pi);
        else AcceptList(hwnd, pi);
        break;
    case DID_CANCEL:
        if (!fEditing) {
            WinDismissDlg(hwnd, FALSE);
            break;
        }
        pi->fAdding = pi->fChanging = FALSE;
        WinSendMsg(hwnd, UM_EDITMODE, MPFROMLONG(FALSE), nullptr);
        break;
    default: break;
    }
    // Commands are not passed on to WinDefDlgProc, which would dismiss the dialog for any button.
    return nullptr;
}

void Destroy(HWND hwnd) {
    EXTINST* pi = DialogInstance<EXTINST>(hwnd);
    // There is nothing to free if the window goes away before InitDialog has created the instance.
    if (pi == nullptr) return;
    FreeDialogInstance(hwnd, pi);
}
}  // namespace

MRESULT ExtensionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    EXTINST* pi = DialogInstance<EXTINST>(hwnd);
    switch (msg) {
    case WM_INITDLG: return InitDialog(hwnd, static_cast<PFILEPARMS>(PVOIDFROMMP(mp2)));
    // Row height from the font measured in InitDialog, or 0 if the question comes before the
    // instance exists.
    case WM_MEASUREITEM: return MRFROMLONG(pi ? pi->lMaxBaselineExt : 0);
    case WM_DRAWITEM:
        if (pi == nullptr || SHORT1FROMMP(mp1) != IDC_EXT_LIST) break;
        return DrawItem(pi, static_cast<POWNERITEM>(PVOIDFROMMP(mp2)));
    case UM_EDITMODE: SetEditMode(pi, LONGFROMMP(mp1) != 0); return nullptr;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_DESTROY: Destroy(hwnd); break;
    default: break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

BOOL EditExtensions(HWND hwndOwner, PFILEPARMS pfp) {
    // Comparing with TRUE makes a dialog that failed to load, for which WinDlgBox returns
    // DID_ERROR, count as not accepted, like Cancel.
    return WinDlgBox(HWND_DESKTOP, hwndOwner, ExtensionsDlgProc, Morlane1Module(), DLG_EXTENSIONS, pfp) == TRUE;
}
