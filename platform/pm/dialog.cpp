// Dialogs from templates: creation in dialog units, WM_INITDLG, the modal loop of
// WinProcessDlg with the dismissed and owner-disabled bits, WinDismissDlg, the default
// dialog procedure, and the keys a dialog answers (Enter for the default button, Escape).
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace pm {

// Turns a template into a frame window with child controls, runs it modally in a nested Qt event
// loop, and answers its keys. WinDlgBox chains the steps: load, process, destroy. WinProcessDlg
// and WinDismissDlg meet in the Window record, where the dismissed flag, the result and the
// pointer to the running loop are kept. Program code can destroy a dialog while it handles a
// message, so windows are often looked up again by handle. The flag below is true just while
// CreateDialog makes the frame.
bool creatingDialog = false;

namespace {
struct DialogUnits {
    double x, y;
};

DialogUnits Units() {
    QFontMetrics fm(QApplication::font());
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the font height. With a font 6 wide and 16 high the units are 1.5 and 2.0 pixels.
    return DialogUnits{fm.averageCharWidth() / 4.0, fm.height() / 8.0};
}

// Rounds to the nearest pixel, halves away from zero: 5 units of 1.5 pixels are 7.5 and become 8.
LONG Px(LONG du, double unit) { return static_cast<LONG>(std::lround(du * unit)); }

Window* FirstTabStop(Window* dlg) {
    for (Window* k : SiblingsInOrder(dlg))
        if ((k->style & WS_TABSTOP) && (k->style & WS_VISIBLE) && !(k->style & WS_DISABLED)) return k;
    return nullptr;
}

bool IsPushButton(const Window* w) {
    return w && w->cls->kind == Kind::Button && (w->style & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

Window* DefaultButton(Window* dlg) {
    for (Window* k : SiblingsInOrder(dlg))
        if (IsPushButton(k) && (k->style & BS_DEFAULT) && WinIsWindowEnabled(k->handle) && WinIsWindowVisible(k->handle))
            return k;
    return nullptr;
}

bool CreateControls(HWND hwndDlg, PDLGTEMPLATE pdlgt, DialogUnits u) {
    // Starts at 1 because item 0 describes the dialog frame itself.
    for (ULONG i = 1; i < pdlgt->cItems; ++i) {
        const DLGTITEM& it = pdlgt->paItems[i];
        HWND h = WinCreateWindow(hwndDlg, it.pszClassName, it.pszText, it.flStyle, Px(it.x, u.x), Px(it.y, u.y),
                                 Px(it.cx, u.x), Px(it.cy, u.y), hwndDlg, HWND_TOP, it.id,
                                 const_cast<void*>(it.pCtlData), nullptr);
        // Controls made before the failure stay; the caller destroys the dialog with them.
        if (h == 0) return false;
    }
    return true;
}

HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt, PVOID pCreateParams,
                  HMODULE hmod, ULONG idDlg) {
    if (pdlgt == nullptr || pdlgt->cItems == 0 || pdlgt->paItems == nullptr) {
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    const DLGTITEM& d = pdlgt->paItems[0];
    DialogUnits u = Units();
    ULONG fcf = d.flCreateFlags | ((d.flStyle & FS_DLGBORDER) ? FCF_DLGBORDER : 0) | ((d.flStyle & FS_SIZEBORDER) ? FCF_SIZEBORDER : 0);
    // The title bar's height is taken off the template's: 100 units of 2.0 pixels with a 24 pixel
    // title bar leave 176. The call below keeps at least 1.
    LONG cy = Px(d.cy, u.y) - ((fcf & FCF_TITLEBAR) ? WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) : 0);
    FRAMECDATA fcd{sizeof(FRAMECDATA), fcf, hmod, static_cast<USHORT>(idDlg)};
    creatingDialog = true;
    // WS_VISIBLE is held back so that the dialog appears after its controls exist and WM_INITDLG
    // has been answered; the style is honoured at the end of the function.
    HWND hwnd = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, d.pszText, d.flStyle & ~WS_VISIBLE,
                                Px(d.x, u.x), Px(d.y, u.y), Px(d.cx, u.x), std::max<LONG>(cy, 1), hwndOwner, HWND_TOP,
                                d.id ? d.id : idDlg, &fcd, nullptr);
    creatingDialog = false;
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return 0;
    w->isDialog = true;
    // Set after the frame exists, so messages sent during the frame's own creation do not reach
    // the program's dialog procedure.
    w->pfn = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
    KeepAboveOwner(w);
    ApplyGeometry(w);
    if (!CreateControls(hwnd, pdlgt, u)) {
        WinDestroyWindow(hwnd);
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    Window* first = FirstTabStop(w);
    // A zero reply means the procedure left the focus to us, so the first tab stop gets it. Both
    // windows are looked up anew, because the procedure may have destroyed the dialog or hidden or
    // disabled that control.
    if (Send(w, WM_INITDLG, MPFROMHWND(first ? first->handle : 0), pCreateParams) == nullptr) {
        if ((w = FindWindow(hwnd)) == nullptr) return 0;
        if ((first = FirstTabStop(w)) != nullptr && first->widget) first->widget->setFocus();
    }
    if (FindWindow(hwnd) && (d.flStyle & WS_VISIBLE)) WinShowWindow(hwnd, TRUE);
    // Showing can run program code as well, so the handle is returned just when the dialog still
    // exists.
    return FindWindow(hwnd) ? hwnd : 0;
}

void MakeModal(Window* w, bool modal) {
    if (!w->widget) return;
    Qt::WindowModality m = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (w->widget->windowModality() == m) return;
    bool visible = w->widget->isVisible();
    // Qt applies a new modality when a window is shown, so a visible one has to be hidden and
    // shown again.
    if (visible) w->widget->hide();
    w->widget->setWindowModality(m);
    if (visible) w->widget->show();
}
}  // namespace

namespace {
// The controls of the group holding w: from the nearest WS_GROUP control at or before it up to
// the next WS_GROUP control.
std::vector<Window*> GroupOf(Window* w) {
    std::vector<Window*> all = SiblingsInOrder(w->parent), group;
    size_t i = std::find(all.begin(), all.end(), w) - all.begin();
    size_t start = i;
    while (start > 0 && start < all.size() && !(all[start]->style & WS_GROUP)) --start;
    // With A, B, C, D where A and D have WS_GROUP, asking for C moves start from 2 back to 0 and
    // collects A, B and C. Without an earlier WS_GROUP the group starts at the first control; if w
    // is not among the siblings the group is empty.
    for (size_t k = start; k < all.size(); ++k) {
        if (k > start && (all[k]->style & WS_GROUP)) break;
        group.push_back(all[k]);
    }
    return group;
}

bool Focusable(Window* k) {
    return k->widget && k->widget->focusPolicy() != Qt::NoFocus && WinIsWindowEnabled(k->handle) && WinIsWindowVisible(k->handle);
}

// Arrow keys move within a group of buttons, wrapping at its ends; an automatic radio button
// reached this way is checked, as a click would.
bool MoveInGroup(Window* fw, int step) {
    bool isButton = fw->cls->kind == Kind::Button && (fw->style & BS_PRIMARYSTYLES) != BS_PUSHBUTTON;
    // Push buttons and other kinds of control keep the arrow keys for themselves.
    if (!isButton) return false;
    std::vector<Window*> group = GroupOf(fw);
    size_t n = group.size(), at = std::find(group.begin(), group.end(), fw) - group.begin();
    for (size_t k = 1; k < n; ++k) {
        // A step of -1 wraps round as an unsigned number, and adding n brings the sum back into
        // range: with n 3, at 0 and k 1 the index is 2, the last member.
        Window* next = group[(at + n + static_cast<size_t>(step) * k) % n];
        if (!Focusable(next)) continue;
        next->widget->setFocus(Qt::TabFocusReason);
        if ((next->style & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON) Send(next, BM_CLICK, MPFROMSHORT(FALSE));
        return true;
    }
    // The key counts as used even if no other member can take the focus.
    return true;
}
}  // namespace

// Returns true when the key was used up. Shift does not matter, but with Ctrl or Alt the key is
// left alone.
bool HandleDialogKey(Window* dlg, int qtKey, Qt::KeyboardModifiers mods, QWidget* focus) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (qtKey == Qt::Key_Up || qtKey == Qt::Key_Down || qtKey == Qt::Key_Left || qtKey == Qt::Key_Right) {
        Window* fw = WindowOfWidget(focus);
        if (fw == nullptr || fw->parent != dlg) return false;
        return MoveInGroup(fw, (qtKey == Qt::Key_Up || qtKey == Qt::Key_Left) ? -1 : 1);
    }
    if (qtKey == Qt::Key_Escape) {
        // Posted rather than sent, so the dialog is not dismissed in the middle of handling the
        // key.
        WinPostMsg(dlg->handle, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
    }
    if (qtKey != Qt::Key_Return && qtKey != Qt::Key_Enter) return false;
    Window* fw = WindowOfWidget(focus);
    // A list box handles Enter itself.
    if (fw && fw->cls->kind == Kind::ListBox) return false;
    if (fw && fw->cls->kind == Kind::Combo && fw->parent == dlg) NotifyOwner(fw, CBN_ENTER);
    // A push button with the focus takes precedence over the default button.
    Window* target = IsPushButton(fw) ? fw : DefaultButton(dlg);
    if (target == nullptr) return false;
    Send(target, BM_CLICK, MPFROMSHORT(FALSE));
    return true;
}

// As the window system does, the owner's window is active again once a modal window is gone,
// and the focus goes back where it was (the modal run took it away).
void ReturnFocusAfterModal(HWND hwndOwner, HWND hwndFocusBefore) {
    Window* ownerTop = TopLevelOf(FindWindow(hwndOwner));
    if (ownerTop && ownerTop->widget && ownerTop->widget->isVisible() && ownerTop->widget->isWindow())
        ownerTop->widget->activateWindow();
    Window* before = FindWindow(hwndFocusBefore);
    if (before && before->widget && before->widget->isVisible()) WinSetFocus(HWND_DESKTOP, hwndFocusBefore);
}

}  // namespace pm

using namespace pm;

extern "C" {

HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt, PVOID pCreateParams) {
    return CreateDialog(hwndParent, hwndOwner, pfnDlgProc, pdlgt, pCreateParams, 0, 0);
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    PVOID p = nullptr;
    if (DosGetResource(hmod, RT_DIALOG, idDlg, &p) != NO_ERROR || p == nullptr) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    HWND h = CreateDialog(hwndParent, hwndOwner, pfnDlgProc, static_cast<PDLGTEMPLATE>(p), pCreateParams, hmod, idDlg);
    // The template must last until CreateDialog returns, since the controls are made from it.
    DosFreeResource(p);
    return h;
}

ULONG WinProcessDlg(HWND hwndDlg) {
    Window* w = FindWindow(hwndDlg);
    if (w == nullptr || !w->isDialog) {
        SetError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    // Kept as a handle because w may be gone once the loop ends. The focus is also noted now,
    // before disabling the owner and going modal can move it.
    HWND ownerHandle = w->owner ? w->owner->handle : 0;
    HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
    // The dialog may have been dismissed already, for instance during WM_INITDLG; then no loop
    // runs and its result is returned at once.
    if (!(w->qwsFlags & FF_DLGDISMISSED)) {
        if (ownerHandle && WinIsWindowEnabled(ownerHandle)) {
            WinEnableWindow(ownerHandle, FALSE);
            // Remembers that the owner was disabled here; an owner that was disabled beforehand
            // stays so afterwards.
            w->qwsFlags |= FF_OWNERDISABLED;
        }
        MakeModal(w, true);
        // Shown already by its own procedure or not, the dialog runs as the active window.
        ULONG fl = SWP_ACTIVATE | SWP_ZORDER | ((w->style & WS_VISIBLE) ? 0 : SWP_SHOW);
        WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, fl);
        QEventLoop loop;
        while ((w = FindWindow(hwndDlg)) != nullptr && !(w->qwsFlags & FF_DLGDISMISSED)) {
            // Lets WinDismissDlg end this loop. If the loop ends for another reason, the condition
            // above starts it again.
            w->modalLoop = &loop;
            // After the application was told to quit, exec() returns at once: keep the dialog
            // running on plain event processing until it is dismissed.
            if (loop.exec() < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // The loop is a local object, so a later WinDismissDlg must not find a pointer to it.
        if (w) w->modalLoop = nullptr;
    }
    if (w && (w->qwsFlags & FF_OWNERDISABLED)) {
        // The owner is enabled before it is activated below, as a disabled window cannot take the
        // focus.
        if (FindWindow(ownerHandle)) WinEnableWindow(ownerHandle, TRUE);
        w->qwsFlags &= ~FF_OWNERDISABLED;
    }
    if (w == nullptr) return DID_ERROR;
    MakeModal(w, false);
    // If the focus was in the dialog itself, there is nothing outside to restore and the owner is
    // just activated.
    bool focusWasOutside = focusBefore != hwndDlg && !WinIsChild(focusBefore, hwndDlg);
    ReturnFocusAfterModal(ownerHandle, focusWasOutside ? focusBefore : 0);
    return w->dlgResult;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    HWND h = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    if (h == 0) return DID_ERROR;
    ULONG r = WinProcessDlg(h);
    WinDestroyWindow(h);
    return r;
}

// Hides the dialog without destroying it, so WinProcessDlg can still read the result; destruction
// is left to the caller, as in WinDlgBox. A dialog running without a modal loop is just marked and
// hidden.
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    Window* w = ValidWindow(hwndDlg);
    if (w == nullptr) return FALSE;
    w->dlgResult = usResult;
    w->qwsFlags |= FF_DLGDISMISSED;
    WinShowWindow(hwndDlg, FALSE);
    // Hiding may have run code that destroyed the window, hence the second lookup.
    if ((w = FindWindow(hwndDlg)) != nullptr && w->modalLoop) w->modalLoop->quit();
    return TRUE;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    // The command's id becomes the dialog's result: a button with id 1 makes WinProcessDlg return
    // 1.
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return nullptr;
    case WM_CLOSE:
        // Closing becomes a cancel command, so a program's procedure can treat it like Escape.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return nullptr;
    case WM_CONTROL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CHAR:
        return nullptr;
    default:
        return FrameProc(hwndDlg, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSendMsg(h, msg, mp1, mp2) : nullptr;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSetWindowText(h, pszText) : FALSE;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    if (h == 0) {
        // The buffer is emptied for a missing control, so WinQueryDlgItemShort finds no digits and
        // fails.
        if (pszText && lMaxText > 0) pszText[0] = '\0';
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(h, lMaxText, pszText));
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
    char buf[16];
    // The value 65535 is written as "-1" when signed and as "65535" when not.
    snprintf(buf, sizeof buf, fSigned ? "%d" : "%u", fSigned ? static_cast<int>(static_cast<SHORT>(usValue)) : static_cast<int>(usValue));
    return WinSetDlgItemText(hwndDlg, idItem, buf);
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, SHORT* pResult, BOOL fSigned) {
    char buf[32];
    WinQueryDlgItemText(hwndDlg, idItem, sizeof buf, buf);
    char* end = nullptr;
    long v = strtol(buf, &end, 10);
    // Refuses empty text, trailing characters as in "12a", and negative numbers when unsigned;
    // *pResult is then left untouched. Values above 32767 pass and wrap in the SHORT: 40000 is
    // stored as -25536.
    if (end == buf || *end != '\0' || (!fSigned && v < 0) || v < -32768 || v > 65535) return FALSE;
    if (pResult) *pResult = static_cast<SHORT>(v);
    return TRUE;
}

BOOL WinEnableControl(HWND hwndDlg, ULONG idItem, BOOL fEnable) {
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinEnableWindow(h, fEnable) : FALSE;
}

USHORT WinCheckButton(HWND hwndDlg, ULONG idItem, USHORT usCheckState) {
    // A missing control yields a null reply, which reads as 0.
    return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, idItem, BM_SETCHECK, MPFROMSHORT(usCheckState), nullptr));
}

USHORT WinQueryButtonCheckstate(HWND hwndDlg, ULONG idItem) {
    return SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, idItem, BM_QUERYCHECK, nullptr, nullptr));
}

}  // extern "C"
