// The standard frame window: its controls, the formatting protocol that places them (so a
// subclass can reserve room of its own), system commands, accelerators and help requests.
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// Runs the window that surrounds a client: FrameProc takes its messages, FrameCreate attaches the
// frame's data and builds the controls as children, and what menus and scroll bars report goes on
// to the client. Layout is a dialogue with the frame itself: FormatFrame sends
// WM_QUERYFRAMECTLCOUNT, then WM_FORMATFRAME, and applies the positions that come back. Controls
// are looked up by id among the children each time, so no stored pointer can go stale. The data
// must be attached before the controls are created, because loading the icon writes to it.
struct FrameData : ControlData {
    ULONG flCreate = 0;
    HPOINTER hptrIcon = 0;
    HPOINTER hptrLoaded = 0;   // the FCF_ICON icon, the frame's own; WM_SETICON's stay the caller's
    ~FrameData() override {
        if (hptrLoaded) WinDestroyPointer(hptrLoaded);
    }
};

// Gives null when the window has no control data yet or has data of another type, so code that can
// run before WM_CREATE has to test the result.
FrameData* DataOf(Window* w) { return dynamic_cast<FrameData*>(w->ctl); }

// Looks at direct children only and takes the first one with the id; null means the frame was made
// without that control.
Window* Control(Window* frame, USHORT id) {
    for (Window* k : frame->children)
        if (k->id == id) return k;
    return nullptr;
}

// A menu bar may wrap, so its height depends on the frame's width. The width is raised to at least
// 1 because a new frame still has width 0, and the result never drops below the size hint.
LONG MenuHeight(Window* frame) {
    Window* menu = Control(frame, FID_MENU);
    if (menu == nullptr || !menu->widget) return 0;
    QWidget* mw = menu->widget;
    LONG h = mw->hasHeightForWidth() ? mw->heightForWidth(std::max<LONG>(1, frame->cx)) : mw->sizeHint().height();
    return std::max<LONG>(h, mw->sizeHint().height());
}

// Thickness in pels of what surrounds the client. A missing part counts 0, so the formulas that
// use these values need no special cases.
struct Layout {
    LONG border, menu, vscroll, hscroll;
};

Layout LayoutOf(Window* frame) {
    Layout l{};
    l.border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    l.menu = MenuHeight(frame);
    l.vscroll = Control(frame, FID_VERTSCROLL) ? WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) : 0;
    l.hscroll = Control(frame, FID_HORZSCROLL) ? WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL) : 0;
    return l;
}

// The order here is the order of the entries in the SWP array. CountControls and FormatControls
// both walk this list, which keeps the count and the number of entries written equal; a new
// control id belongs here and not in one of them.
const USHORT kFrameIds[] = {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT};

LONG CountControls(Window* frame) {
    LONG n = 0;
    for (USHORT id : kFrameIds) n += Control(frame, id) ? 1 : 0;
    return n;
}

// A frame smaller than its borders and bars would give negative sizes; they become 0. The
// initialiser follows the field order of SWP, in which cy stands before cx and y before x.
void Place(SWP& s, Window* w, LONG x, LONG y, LONG cx, LONG cy) {
    s = SWP{SWP_SIZE | SWP_MOVE | SWP_NOADJUST, std::max<LONG>(0, cy), std::max<LONG>(0, cx), y, x, HWND_TOP, w->handle, 0, 0};
}

// Fills one entry for each control present and returns how many; aswp must have room for
// CountControls entries. Positions count from the lower left. With a frame of 400 by 300, border
// 4, menu 20 and both bars 16, top is 276 and right is 396, so the menu lies at (4, 276) with size
// 392 by 20 and the client at (4, 20) with size 376 by 256.
LONG FormatControls(Window* frame, PSWP aswp, PRECTL prclClient) {
    Layout l = LayoutOf(frame);
    LONG top = frame->cy - l.border - l.menu;
    LONG right = frame->cx - l.border;
    LONG n = 0;
    for (USHORT id : kFrameIds) {
        Window* c = Control(frame, id);
        if (c == nullptr) continue;
        SWP& s = aswp[n++];
        switch (id) {
        case FID_MENU: Place(s, c, l.border, top, right - l.border, l.menu); break;
        case FID_VERTSCROLL: Place(s, c, right - l.vscroll, l.border + l.hscroll, l.vscroll, top - l.border - l.hscroll); break;
        case FID_HORZSCROLL: Place(s, c, l.border, l.border, right - l.border - l.vscroll, l.hscroll); break;
        case FID_CLIENT: Place(s, c, l.border, l.border + l.hscroll, right - l.border - l.vscroll, top - l.border - l.hscroll); break;
        // Title bar, system menu and min/max controls get an empty rectangle, as the window flags
        // from QtFlagsFor ask for those decorations. They still use an entry, or the count would
        // not agree.
        default: Place(s, c, 0, 0, 0, 0); break;
        }
    }
    // The same area as the client's entry, given as edges: 4, 20, 380, 276 in the example above.
    // It is filled even when there is no client.
    if (prclClient) {
        *prclClient = RECTL{l.border, l.border + l.hscroll, right - l.vscroll, top};
    }
    return n;
}

// Must mirror the client rectangle of FormatControls. Towards the client it shrinks 0, 0, 400, 300
// to 4, 20, 380, 276 with border 4, menu 20 and bars of 16; the other way the sign flips and the
// same amounts are added back.
void CalcRect(Window* frame, PRECTL prcl, bool toClient) {
    Layout l = LayoutOf(frame);
    LONG sign = toClient ? 1 : -1;
    prcl->xLeft += sign * l.border;
    prcl->xRight -= sign * (l.border + l.vscroll);
    prcl->yBottom += sign * (l.border + l.hscroll);
    prcl->yTop -= sign * (l.border + l.menu);
}

Qt::WindowFlags QtFlagsFor(ULONG fcf, bool dialog) {
    Qt::WindowFlags f = dialog ? Qt::Dialog : Qt::Window;
    if (!(fcf & FCF_TITLEBAR)) return f | Qt::FramelessWindowHint;
    // CustomizeWindowHint switches off Qt's default decorations, so that just the buttons asked
    // for below are requested.
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (fcf & FCF_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (fcf & FCF_MINBUTTON) f |= Qt::WindowMinimizeButtonHint;
    if (fcf & FCF_MAXBUTTON) f |= Qt::WindowMaximizeButtonHint;
    return f;
}

// Controls start with no size; FormatFrame places them later. Without creation data the flags are
// 0 and nothing is made. Icon, menu and accelerator table are all loaded under the same resource
// id.
void CreateFrameControls(Window* frame, const FRAMECDATA* fcd) {
    ULONG fcf = fcd ? fcd->flCreateFlags : 0;
    HWND h = frame->handle;
    if (fcf & FCF_TITLEBAR) WinCreateWindow(h, WC_TITLEBAR, frame->text.c_str(), 0, 0, 0, 0, 0, h, HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
    if (fcf & FCF_SYSMENU) CreateSystemMenu(frame);
    if (fcf & FCF_MINMAX) WinCreateWindow(h, "#minmax", nullptr, 0, 0, 0, 0, 0, h, HWND_TOP, FID_MINMAX, nullptr, nullptr);
    if ((fcf & FCF_ICON) && fcd) {
        HPOINTER icon = WinLoadPointer(HWND_DESKTOP, fcd->hmodResources, fcd->idResources);
        // Both fields get the handle: hptrIcon is what WM_QUERYICON reports and WM_SETICON may
        // replace, while hptrLoaded remembers what the destructor has to destroy.
        DataOf(frame)->hptrIcon = DataOf(frame)->hptrLoaded = icon;
        if (icon && frame->widget) frame->widget->setWindowIcon(IconOfPointer(icon));
    }
    if ((fcf & FCF_MENU) && fcd) {
        HWND menu = WinLoadMenu(h, fcd->hmodResources, fcd->idResources);
        if (menu) WinShowWindow(menu, TRUE);
    }
    if (fcf & FCF_VERTSCROLL) WinCreateWindow(h, WC_SCROLLBAR, nullptr, SBS_VERT | WS_VISIBLE, 0, 0, 0, 0, h, HWND_TOP, FID_VERTSCROLL, nullptr, nullptr);
    if (fcf & FCF_HORZSCROLL) WinCreateWindow(h, WC_SCROLLBAR, nullptr, SBS_HORZ | WS_VISIBLE, 0, 0, 0, 0, h, HWND_TOP, FID_HORZSCROLL, nullptr, nullptr);
    if ((fcf & FCF_ACCELTABLE) && fcd) frame->haccel = WinLoadAccelTable(0, fcd->hmodResources, fcd->idResources);
}

MRESULT FrameCreate(Window* w, MPARAM mp1) {
    auto* fd = new FrameData;
    auto* fcd = static_cast<const FRAMECDATA*>(mp1);
    fd->flCreate = fcd ? fcd->flCreateFlags : 0;
    // Has to come before CreateFrameControls, which reaches the data through DataOf without a null
    // test.
    w->ctl = fd;
    w->fixedSize = !(fd->flCreate & FCF_SIZEBORDER);
    if (fcd) w->hmodResources = fcd->hmodResources;
    // Only a top-level widget has window flags and a title of its own. They are set here, during
    // creation, because changing the flags of a Qt widget hides it.
    if (w->widget && w->widget->isWindow()) {
        w->isDialog = creatingDialog;
        w->widget->setWindowFlags(QtFlagsFor(fd->flCreate, w->isDialog));
        w->widget->setWindowTitle(QtString(w->text));
    }
    CreateFrameControls(w, fcd);
    return nullptr;
}

void PaintFrame(Window* w) {
    HPS hps = WinBeginPaint(w->handle, 0, nullptr);
    FrameData* fd = DataOf(w);
    // Only a frame with a border but no title bar draws its own edge.
    if (w->paintPainter && fd && (fd->flCreate & (FCF_DLGBORDER | FCF_BORDER)) && !(fd->flCreate & FCF_TITLEBAR)) {
        QPainter* p = w->paintPainter;
        QPalette pal = w->widget->palette();
        p->setPen(pal.color(QPalette::Dark));
        // A one-pel outline covers one pel more than the width given, so cx - 1 ends on the last
        // column: for a width of 100 it spans 0 to 99, and the light line inside it 1 to 98.
        p->drawRect(0, 0, w->cx - 1, w->cy - 1);
        p->setPen(pal.color(QPalette::Light));
        p->drawRect(1, 1, w->cx - 3, w->cy - 3);
    }
    WinEndPaint(hps);
}

MRESULT FrameSysCommand(Window* w, USHORT cmd) {
    HWND h = w->handle;
    switch (cmd) {
    case SC_CLOSE: {
        // The client gets WM_CLOSE first, so the program can decide what closing means; a frame
        // without a client gets it itself. It is posted, so the window is not closed while this
        // command is still being handled.
        Window* client = Control(w, FID_CLIENT);
        WinPostMsg(client ? client->handle : h, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    }
    case SC_MINIMIZE: WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MINIMIZE); return nullptr;
    case SC_MAXIMIZE: WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_MAXIMIZE); return nullptr;
    case SC_RESTORE: WinSetWindowPos(h, 0, 0, 0, 0, 0, SWP_RESTORE); return nullptr;
    case SC_MOVE:
    case SC_SIZE:
        // The window manager is asked first; moving or sizing with the keys is the fallback when
        // that call returns false.
        if (w->widget && !AskManagerToMoveOrSize(w->widget, cmd == SC_SIZE)) MoveOrSizeWithKeys(w, cmd == SC_SIZE);
        return nullptr;
    case SC_HELPINDEX:
    case SC_HELPEXTENDED:
    case SC_HELPKEYS: {
        Window* help = HelpInstanceFor(w);
        ULONG msg = cmd == SC_HELPINDEX ? HM_HELP_INDEX : cmd == SC_HELPEXTENDED ? HM_EXT_HELP : HM_KEYS_HELP;
        if (help) Send(help, msg, MPFROMHWND(h), nullptr);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// Keeps three copies of the title in step: the frame's text, the native window title and the text
// of the title-bar control. Without WPM_TEXT nothing changes, and a null text clears the title.
void SetFrameText(Window* w, PWNDPARAMS wp) {
    if (!(wp->fsStatus & WPM_TEXT)) return;
    w->text = wp->pszText ? wp->pszText : "";
    if (w->widget && w->widget->isWindow()) w->widget->setWindowTitle(QtString(w->text));
    if (Window* title = Control(w, FID_TITLEBAR)) title->text = w->text;
}

// These come from the menu and the scroll bars, or from other controls, and are meant for the
// program's own window procedure, which is the client's.
bool ForwardedToClient(ULONG msg) {
    switch (msg) {
    case WM_COMMAND: case WM_INITMENU: case WM_MENUSELECT: case WM_MENUEND: case WM_HSCROLL:
    case WM_VSCROLL: case WM_CONTROL: case WM_DRAWITEM: case WM_MEASUREITEM:
        return true;
    default:
        return false;
    }
}
}  // namespace

// Both questions are sent as messages and not called directly, so a subclass can answer them. It
// may report 4 controls where the frame has 3 and fill the extra entry after passing the message
// on.
void FormatFrame(Window* frame) {
    HWND h = frame->handle;
    LONG n = LONGFROMMR(Send(frame, WM_QUERYFRAMECTLCOUNT));
    if (n <= 0) return;
    std::vector<SWP> aswp(static_cast<size_t>(n));
    RECTL rcl{};
    LONG c = LONGFROMMR(Send(frame, WM_FORMATFRAME, aswp.data(), &rcl));
    // The handler may have destroyed the window, and then frame must not be used any more.
    if (FindWindow(h) == nullptr) return;
    // The handler's count is kept within the array, whatever it returned.
    c = std::clamp<LONG>(c, 0, n);
    WinSetMultWindowPos(0, aswp.data(), static_cast<ULONG>(c));
}

bool FillsScreenWhenMaximized(Window* w) {
    return w->cls->kind == Kind::Frame && !w->isDialog && Control(w, FID_TITLEBAR) == nullptr;
}

// An activated frame hands the focus on, as the window system does: to the window that had it
// when the frame was last active, else to the client. Dialogs place their own focus.
void GiveFocusOnActivation(Window* frame) {
    if (frame->cls->kind != Kind::Frame || frame->isDialog || !frame->widget) return;
    Window* focus = WindowOfWidget(QApplication::focusWidget());
    // The focus is already inside this frame, so it is left where it is.
    if (focus && focus != frame && WinIsChild(focus->handle, frame->handle)) return;
    // The remembered window may have been destroyed or moved to another frame since; then the
    // client takes its place.
    Window* target = FindWindow(frame->hwndFocusSave);
    if (target == nullptr || !WinIsChild(target->handle, frame->handle)) target = Control(frame, FID_CLIENT);
    if (target && target->widget && target->widget->isEnabled() && target->widget->isVisible())
        WinSetFocus(HWND_DESKTOP, target->handle);
}

// Climbs by owner where there is one, else by parent, up to the desktop or an object window. A
// stored handle whose window is gone is passed over and the search goes on upwards. A null window
// gives null.
Window* HelpInstanceFor(Window* w) {
    for (Window* x = w; x != nullptr && x->cls->kind != Kind::Desktop && x->cls->kind != Kind::Object;
         x = x->owner ? x->owner : x->parent) {
        if (x->hwndHelp && FindWindow(x->hwndHelp)) return FindWindow(x->hwndHelp);
    }
    return nullptr;
}

void RequestHelp(Window* w, USHORT id) {
    Window* help = HelpInstanceFor(w);
    if (help) Send(help, HM_PMHELPREQUEST, MPFROMHWND(w->handle), MPFROMSHORT(id));
}

// True means the key is used up and must not be handled as ordinary input. The first matching
// entry decides, so the order of the table matters.
bool TranslateAccelerator(Window* top, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    Window* frame = FrameOf(top);
    if (frame == nullptr || frame->haccel == 0) return false;
    auto* table = reinterpret_cast<const ACCELTABLE*>(frame->haccel);
    for (USHORT i = 0; i < table->cAccel; ++i) {
        const ACCEL& a = table->paccel[i];
        if (!KeyMatches(a, qtKey, mods, text)) continue;
        // AF_SYSCOMMAND wins over AF_HELP when an entry has both.
        ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
        // The key of a disabled menu item is swallowed, so it neither runs the command nor reaches
        // the focus window as a character.
        if (msg == WM_COMMAND && AcceleratedItemDisabled(frame, a.cmd)) return true;
        WinPostMsg(frame->handle, msg, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
    }
    return false;
}

// The keys the system menu shows beside its items.
bool FrameSystemKey(Window* top, int qtKey, Qt::KeyboardModifiers mods) {
    static const struct {
        int key;
        USHORT cmd;
    } kKeys[] = {{Qt::Key_F4, SC_CLOSE}, {Qt::Key_F5, SC_RESTORE}, {Qt::Key_F7, SC_MOVE},
                 {Qt::Key_F8, SC_SIZE}, {Qt::Key_F9, SC_MINIMIZE}, {Qt::Key_F10, SC_MAXIMIZE}};
    // Alt must be held without Shift or Ctrl; other modifiers, such as the keypad's, are ignored.
    if ((mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::AltModifier) return false;
    Window* frame = FrameOf(top);
    if (frame == nullptr || Control(frame, FID_SYSMENU) == nullptr) return false;
    for (const auto& k : kKeys) {
        if (k.key != qtKey) continue;
        // Restore, Minimize and Maximize are marked by the frame's state only when the menu
        // opens, and do nothing where they do not apply; the others the program may disable.
        bool stateItem = k.cmd == SC_RESTORE || k.cmd == SC_MINIMIZE || k.cmd == SC_MAXIMIZE;
        if (stateItem || !AcceleratedItemDisabled(frame, k.cmd))
            WinPostMsg(frame->handle, WM_SYSCOMMAND, MPFROMSHORT(k.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        // The key counts as used even when the item is disabled and nothing was posted.
        return true;
    }
    return false;
}

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return nullptr;
    // The help items of a menu are the help manager's, whichever way they are sent.
    if (msg == WM_COMMAND && (SHORT1FROMMP(mp1) == SC_HELPINDEX || SHORT1FROMMP(mp1) == SC_HELPEXTENDED ||
                              SHORT1FROMMP(mp1) == SC_HELPKEYS))
        return FrameSysCommand(w, SHORT1FROMMP(mp1));
    // Comes after the help test above, or the client would receive the help commands. Without a
    // client the message ends here with 0.
    if (ForwardedToClient(msg)) {
        Window* client = Control(w, FID_CLIENT);
        return client ? Send(client, msg, mp1, mp2) : nullptr;
    }
    switch (msg) {
    case WM_CREATE: return FrameCreate(w, mp1);
    case WM_QUERYFRAMECTLCOUNT: return MRFROMLONG(CountControls(w));
    case WM_FORMATFRAME: return MRFROMLONG(FormatControls(w, static_cast<PSWP>(mp1), static_cast<PRECTL>(mp2)));
    case WM_CALCFRAMERECT:
        if (mp1 == nullptr) return MRFROMLONG(FALSE);
        CalcRect(w, static_cast<PRECTL>(mp1), SHORT1FROMMP(mp2) != 0);
        return MRFROMLONG(TRUE);
    // Both lead through FormatFrame and so through the messages again, which lets a subclass's
    // changes take part each time.
    case WM_SIZE:
    case WM_UPDATEFRAME:
        FormatFrame(w);
        return nullptr;
    case WM_PAINT: PaintFrame(w); return nullptr;
    case WM_SYSCOMMAND: return FrameSysCommand(w, SHORT1FROMMP(mp1));
    case WM_HELP: RequestHelp(w, SHORT1FROMMP(mp1)); return nullptr;
    case WM_SETWINDOWPARAMS:
        if (mp1) SetFrameText(w, static_cast<PWNDPARAMS>(mp1));
        return MRFROMLONG(TRUE);
    case WM_SETICON:
        if (w->widget) w->widget->setWindowIcon(IconOfPointer(reinterpret_cast<HPOINTER>(mp1)));
        // hptrLoaded stays as it is, so the frame still destroys its own icon and leaves the
        // caller's alone.
        if (FrameData* fd = DataOf(w)) fd->hptrIcon = reinterpret_cast<HPOINTER>(mp1);
        return MRFROMLONG(TRUE);
    case WM_QUERYICON: return MRFROMP(DataOf(w) ? reinterpret_cast<void*>(DataOf(w)->hptrIcon) : nullptr);
    case WM_SETACCELTABLE: w->haccel = reinterpret_cast<HACCEL>(mp1); return MRFROMLONG(TRUE);
    case WM_QUERYACCELTABLE: return MRFROMP(reinterpret_cast<void*>(w->haccel));
    // Ends the key here, so it does not reach the default procedure.
    case WM_CHAR: return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm

using namespace pm;

extern "C" {

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG flClientStyle, HMODULE hmod, ULONG idResources, HWND* phwndClient) {
    FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags ? *pflCreateFlags : 0, hmod, static_cast<USHORT>(idResources)};
    StartFontDatabase();
    // Tested before the frame is made, so an unknown class leaves nothing to undo.
    if (pszClientClass && FindClass(pszClientClass) == nullptr) {
        SetError(PMERR_CLASS_NOT_FOUND);
        return 0;
    }
    // WS_VISIBLE is held back until the client exists and the layout is done; otherwise the frame
    // would appear empty first.
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0, HWND_TOP,
                                 idResources, &fcd, nullptr);
    if (frame == 0) return 0;
    HWND client = 0;
    if (pszClientClass) {
        client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0, frame,
                                 HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (client == 0) {
            // A frame without the client that was asked for is of no use, so it goes too and the
            // caller gets 0.
            WinDestroyWindow(frame);
            return 0;
        }
    }
    if (phwndClient) *phwndClient = client;
    FinishFontDatabase();
    if (Window* w = FindWindow(frame)) FormatFrame(w);
    if (flStyle & WS_VISIBLE) WinShowWindow(frame, TRUE);
    return frame;
}

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
    if (FindWindow(hwndFrame) == nullptr || prcl == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // Goes through the message, not straight to CalcRect, so a subclass that reserves room can
    // correct the result.
    return WinSendMsg(hwndFrame, WM_CALCFRAMERECT, prcl, MPFROMSHORT(fClient ? TRUE : FALSE)) ? TRUE : FALSE;
}

BOOL PmSetHelpInstance(HWND hwndApp, HWND hwndHelpInstance) {
    Window* w = ValidWindow(hwndApp);
    if (w == nullptr) return FALSE;
    // Only the handle is kept. HelpInstanceFor checks it at each use, so a help window may be
    // destroyed without being taken out here; 0 removes the link.
    w->hwndHelp = hwndHelpInstance;
    return TRUE;
}

HWND WinQueryHelpInstance(HWND hwndApp) {
    Window* help = HelpInstanceFor(FindWindow(hwndApp));
    return help ? help->handle : 0;
}

}  // extern "C"
