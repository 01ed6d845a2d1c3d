// Windows: creation and destruction, the default window procedure, window words, the
// parent and owner relations, positions in the window system's coordinates, text,
// enabling, visibility and invalidation.
#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// WinCreateWindow stamps this into a new window and steps it, so SiblingsInOrder can still sort
// children by creation after their list has been restacked.
uint64_t nextOrder = 1;

// Takes the window out of its parent's child list and clears the link; a window without a parent
// is left as it is. WinDestroyWindow calls this before the delete, since the parent's list would
// otherwise keep a dangling pointer.
void Unlink(Window* w) {
    if (w->parent == nullptr) return;
    auto& kids = w->parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
    w->parent = nullptr;
}

// The child list runs from the topmost window at the front to the bottom one at the back. With
// children A, B, C, inserting behind B gives A, B, w, C; HWND_TOP, zero or a handle that is not
// among the children puts w in front of A. The window is not taken out of an earlier list here, so
// one that already has a parent must go through Unlink first.
void LinkAt(Window* w, Window* parent, HWND hwndInsertBehind) {
    w->parent = parent;
    auto& kids = parent->children;
    if (hwndInsertBehind == HWND_BOTTOM) {
        kids.push_back(w);
        return;
    }
    auto it = kids.begin();
    if (hwndInsertBehind != HWND_TOP && hwndInsertBehind != 0) {
        auto sib = std::find_if(kids.begin(), kids.end(), [&](Window* k) { return k->handle == hwndInsertBehind; });
        if (sib != kids.end()) it = sib + 1;
    }
    kids.insert(it, w);
}

// Restacks the widget to match the window's place among its siblings.
void ApplyZOrder(Window* w) {
    if (!w->widget || w->parent == nullptr) return;
    auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    if (it == kids.end()) return;
    if (it == kids.begin()) {
        w->widget->raise();
        return;
    }
    // Qt's stackUnder works between widgets of one parent. If the window just above has no widget,
    // or its widget sits elsewhere, the Qt order is left as it was.
    Window* above = *(it - 1);
    if (above->widget && above->widget->parentWidget() == w->widget->parentWidget())
        w->widget->stackUnder(above->widget);
}

// The window itself counts too. CreateWidget gives such a window no widget, and ApplyVisibility
// keeps one that was moved there hidden whatever its WS_VISIBLE says.
bool UnderObject(const Window* w) {
    for (const Window* p = w; p != nullptr; p = p->parent)
        if (p->cls->kind == Kind::Object) return true;
    return false;
}

// Null makes the child's widget a top-level one in Qt, as the desktop and object windows have no
// widget to put it in. It also comes back for an ordinary parent that was created without a
// widget.
QWidget* ParentWidgetFor(Window* parent) {
    if (parent->cls->kind == Kind::Desktop || parent->cls->kind == Kind::Object) return nullptr;
    return parent->widget;
}

// Null is a normal result: under the object window, on a thread other than the interface thread,
// and for title bars and min/max buttons, the window lives on with its handle, words and messages
// but no widget. That is why the code here tests w->widget before using it. w must already be
// linked, since its parent decides whether the widget is top-level.
QWidget* CreateWidget(Window* w, PVOID pCtlData) {
    if (UnderObject(w) || !OnInterfaceThread()) return nullptr;
    QWidget* parentWidget = ParentWidgetFor(w->parent);
    bool topLevel = w->parent->cls->kind == Kind::Desktop;
    switch (w->cls->kind) {
    case Kind::Generic:
    case Kind::Frame: {
        auto* pw = new PmWidget(w->handle, topLevel ? nullptr : parentWidget,
                                topLevel ? Qt::Window : Qt::Widget);
        if (w->cls->kind == Kind::Frame) pw->setAutoFillBackground(true);
        // The window paints what it is asked to (PmWidget fills the background first), so Qt
        // can scroll its pixels and repaint only the strip uncovered.
        else pw->setAttribute(Qt::WA_OpaquePaintEvent);
        return pw;
    }
    case Kind::Menu:
        return CreateMenuWidget(w, parentWidget);
    case Kind::TitleBar:
    case Kind::MinMax:
        return nullptr;
    default:
        return CreateControlWidget(w, parentWidget, pCtlData);
    }
}

// Zero stands for the desktop. An unknown handle gives null, which the callers report as
// PMERR_INVALID_HWND.
Window* ResolveParent(HWND hwndParent) {
    if (hwndParent == 0) return Desktop();
    return FindWindow(hwndParent);
}

// The new size is read from the window, so cx and cy must be stored before the call; the old size
// has to be kept by the caller. The handler may destroy the window, so w must not be used
// afterwards without a fresh lookup.
void SendSize(Window* w, LONG oldCx, LONG oldCy) {
    Send(w, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(w->cx, w->cy));
}

void ReleaseForeignTopLevels(Window* w) {
    if (!w->widget) return;
    for (QObject* o : w->widget->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child == nullptr || !child->isWindow()) continue;
        Window* other = WindowOfWidget(child);
        if (other && other != w) child->setParent(nullptr, child->windowFlags());
    }
}

// Walks the whole tree below root, because an owned window can sit anywhere in it.
// WinDestroyWindow runs it over both the desktop's and the object window's trees, so no owner
// pointer there outlives the window.
void ForgetOwner(Window* root, Window* gone) {
    for (Window* k : root->children) {
        if (k->owner == gone) k->owner = nullptr;
        ForgetOwner(k, gone);
    }
}

void ApplyVisibility(Window* w) {
    if (!w->widget) return;
    bool visible = (w->style & WS_VISIBLE) != 0 && !UnderObject(w);
    // Both tests are needed. A child of a hidden parent is not visible although it was not hidden
    // itself; if the first test alone decided, hiding that child would be skipped and it would
    // appear together with its parent.
    if (visible == w->widget->isVisible() && visible == !w->widget->isHidden()) return;
    w->widget->setVisible(visible);
}
}  // namespace

// Goes by handle, so the lookup and the routing to another thread in WinSendMsg apply here too.
// The window may be gone when this returns: callers that carry on find it again by its handle.
MRESULT Send(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinSendMsg(w->handle, msg, mp1, mp2); }

// The message carries the window's id in the low half of mp1 and the code in the high half. A zero
// mp2 is replaced by the window's handle, so a caller cannot pass zero itself. Without an owner
// nothing is sent.
void NotifyOwner(Window* w, USHORT code, MPARAM mp2) {
    Window* owner = w->owner;
    if (owner == nullptr) return;
    Send(owner, WM_CONTROL, MPFROM2SHORT(w->id, code), mp2 ? mp2 : MPFROMHWND(w->handle));
}

// Window positions count up from the parent's bottom edge and Qt's count down from its top, so
// each conversion between them needs this height.
LONG ParentHeight(const Window* w) {
    if (w->parent == nullptr) return 0;
    if (w->parent->cls->kind == Kind::Desktop) return ScreenHeight();
    return w->parent->cy;
}

// Turns the bottom-left origin into Qt's top-left one. In a parent 600 high, a window with y 100
// and cy 200 gets the Qt top 600 - 100 - 200 = 300. Children of the desktop are also shifted by
// the primary screen's origin, which need not be at 0,0.
QRect QtRectOf(const Window* w) {
    QRect r(w->x, ParentHeight(w) - w->y - w->cy, w->cx, w->cy);
    if (w->parent && w->parent->cls->kind == Kind::Desktop && QGuiApplication::primaryScreen())
        r.translate(QGuiApplication::primaryScreen()->geometry().topLeft());
    return r;
}

// Carries the stored rectangle over to the widget; UpdateFromQtGeometry goes the other way. The
// stored values have to be up to date before the call.
void ApplyGeometry(Window* w) {
    if (!w->widget) return;
    QRect r = QtRectOf(w);
    // A combination box's rectangle includes its dropped list; the widget is the field on top.
    if (w->cls->kind == Kind::Combo) r.setHeight(std::min(r.height(), w->widget->sizeHint().height()));
    // The fixed size goes first: Qt holds setGeometry within the widget's minimum and maximum, so
    // the limits of the former size would keep the new one from taking effect.
    if (w->fixedSize && w->widget->isWindow()) w->widget->setFixedSize(r.size());
    if (w->widget->geometry() != r) w->widget->setGeometry(r);
}

// Needed whenever the height changes, although the children's own x and y stay the same. If the
// parent grows from 400 to 500, a child with y 10 and cy 20 moves from Qt top 370 to 470.
// Grandchildren can stay put, because their own parents keep their size.
void ApplyChildrenGeometry(Window* w) {
    for (Window* k : w->children) ApplyGeometry(k);
}

// Takes a geometry reported by Qt into the window, as the reverse of QtRectOf: in a parent 600
// high, a Qt top of 300 with height 200 gives y 100.
void UpdateFromQtGeometry(Window* w, const QRect& g) {
    QRect r = g;
    if (w->widget && w->widget->isWindow() && QGuiApplication::primaryScreen())
        r.translate(-QGuiApplication::primaryScreen()->geometry().topLeft());
    LONG ph = ParentHeight(w);
    LONG x = r.x(), cx = r.width(), cy = r.height();
    LONG y = ph - r.y() - cy;
    // WinSetWindowPos stores the new size before it moves the widget, so the resize event that
    // follows finds nothing changed here and sends no second WM_SIZE.
    bool sized = cx != w->cx || cy != w->cy;
    LONG oldCx = w->cx, oldCy = w->cy;
    w->x = x;
    w->y = y;
    w->cx = cx;
    w->cy = cy;
    if (sized) {
        // The children are placed before WM_SIZE, so a handler that arranges them starts from
        // positions that fit the new height. Nothing uses w after the message, as the handler may
        // destroy it.
        ApplyChildrenGeometry(w);
        SendSize(w, oldCx, oldCy);
    }
}

// Climbs to the window directly below the desktop or the object window. Null gives null, so the
// result of a failed lookup can be passed straight in.
Window* TopLevelOf(Window* w) {
    while (w && w->parent && w->parent->cls->kind != Kind::Desktop && w->parent->cls->kind != Kind::Object)
        w = w->parent;
    return w;
}

// The search starts with the window itself, so a frame is its own answer.
Window* FrameOf(Window* w) {
    for (Window* p = w; p != nullptr; p = p->parent)
        if (p->cls->kind == Kind::Frame) return p;
    return nullptr;
}

bool IsShowing(const Window* w) { return w->widget && w->widget->isVisible(); }

// Sorts a copy, since the parent's own list must keep its stacking order.
std::vector<Window*> SiblingsInOrder(Window* parent) {
    std::vector<Window*> v = parent->children;
    std::sort(v.begin(), v.end(), [](Window* a, Window* b) { return a->order < b->order; });
    return v;
}

}  // namespace pm

using namespace pm;

extern "C" {

// The parent, class and queue are checked before anything is allocated, so a refused call leaves
// nothing to undo. After that the window is registered, linked, given its widget and placed, and
// only then are WM_CREATE, the first WM_SIZE and the showing done, in that order.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
    RegisterBuiltinClasses();
    Window* parent = ResolveParent(hwndParent);
    if (parent == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    const WindowClass* cls = FindClass(pszClass);
    if (cls == nullptr) {
        SetError(PMERR_CLASS_NOT_FOUND);
        return 0;
    }
    // The window keeps the queue and thread of its creator, and WinSendMsg uses them to pass on
    // messages sent from other threads. A thread without a queue could not take those.
    if (CurrentQueue() == nullptr) {
        SetError(PMERR_NO_MSG_QUEUE);
        return 0;
    }
    auto* w = new Window;
    w->handle = NewHandle();
    w->cls = cls;
    w->pfn = cls->pfn;
    // WS_VISIBLE is held back here and set by WinShowWindow at the end, so the window counts as
    // hidden during WM_CREATE. Of the class style, only the three bits named are copied to the
    // window.
    w->style = (flStyle | (cls->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_SYNCPAINT))) & ~WS_VISIBLE;
    w->id = static_cast<USHORT>(id);
    w->owner = hwndOwner ? FindWindow(hwndOwner) : nullptr;
    w->order = nextOrder++;
    // One slot for every four bytes asked for, rounded up: 6 bytes give (6 + 3) / 4 = 2 slots. A
    // slot is as wide as a pointer, so a pointer fits where the index advances by four.
    w->words.assign((cls->cbWords + 3) / 4, 0);
    w->text = pszName ? pszName : "";
    w->x = x; w->y = y; w->cx = cx; w->cy = cy;
    w->queue = CurrentQueue();
    w->anchor = CurrentAnchor();
    w->tid = std::this_thread::get_id();
    // Registered before the widget exists and before WM_CREATE, because widget events and messages
    // find the window by its handle.
    RegisterWindow(w);
    LinkAt(w, parent, hwndInsertBehind ? hwndInsertBehind : HWND_TOP);
    BindWidget(w, CreateWidget(w, pCtlData));
    // Qt shows a child with its parent unless it was hidden explicitly.
    if (!(flStyle & WS_VISIBLE) && w->widget && !w->widget->isWindow()) w->widget->hide();
    ApplyGeometry(w);
    ApplyZOrder(w);
    // Holds the caller's arguments as they were given, so flStyle may still include WS_VISIBLE
    // here while the window's own style does not.
    CREATESTRUCT cs{pPresParams, pCtlData, id, hwndInsertBehind, hwndOwner, cy, cx, y, x, flStyle,
                    pszName, pszClass, hwndParent};
    HWND hwnd = w->handle;
    // A nonzero reply refuses the creation. The window is then destroyed by handle, because the
    // procedure may already have destroyed it itself.
    if (Send(w, WM_CREATE, pCtlData, &cs) != nullptr) {
        WinDestroyWindow(hwnd);
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    // WM_CREATE may have destroyed the window even though it answered zero, so the old pointer
    // cannot be used any more.
    w = FindWindow(hwnd);
    if (w == nullptr) return 0;
    // The first size is reported as a change from 0 by 0. A window created without a size gets no
    // WM_SIZE here.
    if (cx != 0 || cy != 0) SendSize(w, 0, 0);
    if (flStyle & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
    return hwnd;
}

// Takes the window down from the leaves up: children first, then WM_DESTROY, then timers, control
// data, links and widget, and last the registration and the memory. The desktop and object windows
// are refused.
BOOL WinDestroyWindow(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->cls->kind == Kind::Desktop || w->cls->kind == Kind::Object) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // A handler may call this again for the same window while it is being taken down. That inner
    // call reports success and leaves the work to the outer one.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Ends the event loop that a modal window runs in, so the code waiting in it can return.
    if (w->modalLoop) w->modalLoop->quit();
    if (w->widget) w->widget->hide();
    // By handle: a child's WM_DESTROY may already have destroyed one of its siblings.
    std::vector<HWND> kids;
    for (Window* k : w->children) kids.push_back(k->handle);
    for (HWND k : kids)
        if (FindWindow(k)) WinDestroyWindow(k);
    // The children are gone by now, but the window still has its handle, words and control data,
    // so its procedure can release what it keeps there.
    Send(w, WM_DESTROY);
    StopWindowTimers(hwnd);
    DestroyControlData(w);
    if (w->hdcWindow) ReleaseWindowDC(w->hdcWindow);
    Unlink(w);
    ForgetOwner(Desktop(), w);
    ForgetOwner(ObjectWindow(), w);
    if (QWidget* widget = w->widget) {
        ReleaseForeignTopLevels(w);
        // The widget outlives the window until Qt runs the deferred deletion. With the handle
        // cleared, events arriving in between no longer refer to the destroyed window.
        if (auto* pw = dynamic_cast<PmWidget*>(widget)) pw->hwnd = 0;
        QObject::disconnect(widget, nullptr, nullptr, nullptr);
        widget->setParent(nullptr);
        // Deferred, because the destruction may have been started from one of this widget's own
        // event handlers; deleting it at once would free the object whose method is still running.
        widget->deleteLater();
    }
    UnregisterWindow(w);
    delete w;
    return TRUE;
}

// Changes the procedure of this window alone, not of its class. The former one is returned so that
// the new procedure can hand on what it does not handle.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || pfnwp == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return nullptr;
    }
    PFNWP old = w->pfn;
    w->pfn = pfnwp;
    return old;
}

// The window is read under the registry's lock: another thread may be destroying it. Only its
// own thread calls its procedure, so past the lock the window stays valid on that thread.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP pfn = nullptr;
    // Set when the window belongs to another thread. As a shared pointer it keeps the queue alive
    // after the lock is released, even if that thread ends meanwhile.
    std::shared_ptr<Queue> foreign;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        Window* w = FindWindow(hwnd);
        if (w != nullptr && w->pfn != nullptr) {
            pfn = w->pfn;
            bool shared = w->tid == std::thread::id();   // the desktop and object windows
            if (!shared && w->tid != std::this_thread::get_id()) {
                foreign = SharedQueue(w->queue);
                if (!foreign) pfn = nullptr;   // its thread no longer takes messages
            }
        }
    }
    // An unknown handle, a window without a procedure and a thread whose queue is gone end alike.
    // Null can also be a procedure's ordinary reply, so the return value alone does not show a
    // failure.
    if (pfn == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return nullptr;
    }
    // Both calls are made outside the lock: a procedure usually sends further messages, and these
    // would wait for a lock that its own thread holds.
    if (foreign) return SendAcrossThreads(foreign, hwnd, msg, mp1, mp2);
    return pfn(hwnd, msg, mp1, mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return nullptr;
    switch (msg) {
    case WM_CLOSE:
        // Unless a procedure handles WM_CLOSE itself, closing the window asks the whole message
        // queue to quit. The window is not destroyed here.
        if (w->queue) WinPostQueueMsg(w->queue->handle, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_MOUSEMOVE:
        // The pointer is the arrow unless the window's own procedure sets another one.
        if (w->widget && w->widget->testAttribute(Qt::WA_SetCursor)) w->widget->unsetCursor();
        return MRFROMLONG(TRUE);
    case WM_SETWINDOWPARAMS: {
        auto* wp = static_cast<PWNDPARAMS>(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT)) w->text = wp->pszText ? wp->pszText : "";
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
        auto* wp = static_cast<PWNDPARAMS>(mp1);
        if (wp == nullptr) return MRFROMLONG(FALSE);
        if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = static_cast<ULONG>(w->text.size());
        if (wp->fsStatus & WPM_TEXT) CopyText(w->text, static_cast<LONG>(wp->cchText), wp->pszText, nullptr);
        return MRFROMLONG(TRUE);
    }
    case WM_HELP:
    case WM_SYSCOMMAND:
    case WM_CHAR:
        // Not handled here: a child hands these to its owner (or parent), as a frame would.
        if (w->parent && w->parent->cls->kind != Kind::Desktop && w->parent->cls->kind != Kind::Object) {
            // If the next window's procedure also falls back to this one, the message climbs
            // again, until it reaches a child of the desktop or the object window and ends there
            // with null.
            Window* next = w->owner ? w->owner : w->parent;
            return Send(next, msg, mp1, mp2);
        }
        return nullptr;
    default:
        return nullptr;
    }
}

BOOL WinIsWindow(HAB, HWND hwnd) { return FindWindow(hwnd) != nullptr; }

// The anchor block of the thread that created the window; the desktop and object windows
// belong to every thread, so they answer with the caller's own.
HAB WinQueryAnchorBlock(HWND hwnd) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return 0;
    bool shared = w->cls->kind == Kind::Desktop || w->cls->kind == Kind::Object;
    Anchor* a = shared ? CurrentAnchor() : w->anchor;
    return a ? AnchorHandle(a) : 0;
}

// ---- Window words -------------------------------------------------------------------------
namespace {
// The word's storage, or null with PMERR_PARAMETER_OUT_OF_RANGE set.
uintptr_t* Slot(Window* w, LONG index) {
    // Indexes are byte offsets, and each slot covers four of them: 0 and 2 share slot 0, 4 and 6
    // share slot 1. Odd, negative and too large offsets are refused.
    size_t slot = static_cast<size_t>(index) / 4;
    if (index < 0 || index % 2 != 0 || slot >= w->words.size()) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return nullptr;
    }
    return &w->words[slot];
}

// Values kept in the window's own fields rather than in its words. False means the index is not
// one of these, and the caller goes on to the words.
bool QuerySpecial(Window* w, LONG index, uintptr_t* value) {
    switch (index) {
    case QWS_ID: *value = w->id; return true;
    case QWL_STYLE: *value = w->style; return true;
    case QWP_PFNWP: *value = reinterpret_cast<uintptr_t>(w->pfn); return true;
    case QWL_HMQ: *value = w->queue ? w->queue->handle : 0; return true;
    case QWS_FLAGS: *value = w->qwsFlags; return true;
    case QWS_RESULT: *value = w->dlgResult; return true;
    case QWL_HWNDFOCUSSAVE: *value = w->hwndFocusSave; return true;
    default: return false;
    }
}

// Only the field is stored: a new QWL_STYLE does not show, hide or disable the widget. QWL_HMQ can
// be queried but has no case here.
bool SetSpecial(Window* w, LONG index, uintptr_t value) {
    switch (index) {
    case QWS_ID: w->id = static_cast<USHORT>(value); return true;
    case QWL_STYLE: w->style = static_cast<ULONG>(value); return true;
    case QWP_PFNWP: w->pfn = reinterpret_cast<PFNWP>(value); return true;
    case QWS_FLAGS: w->qwsFlags = static_cast<USHORT>(value); return true;
    case QWS_RESULT: w->dlgResult = static_cast<ULONG>(value); return true;
    case QWL_HWNDFOCUSSAVE: w->hwndFocusSave = static_cast<HWND>(value); return true;
    default: return false;
    }
}

bool QueryWord(HWND hwnd, LONG index, uintptr_t* value) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return false;
    if (QuerySpecial(w, index, value)) return true;
    uintptr_t* slot = Slot(w, index);
    if (slot == nullptr) return false;
    *value = *slot;
    // Offsets 2, 6 and so on name the upper half of a 32-bit word. With 0x12345678 in the slot, a
    // short read at 0 gives 0x5678 and one at 2 gives 0x1234.
    if (index % 4 == 2) *value >>= 16;
    return true;
}

bool SetWord(HWND hwnd, LONG index, uintptr_t value, bool isShort) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return false;
    if (SetSpecial(w, index, value)) return true;
    uintptr_t* slot = Slot(w, index);
    if (slot == nullptr) return false;
    // A full store replaces the slot, while a short one keeps the other half: with 0x12345678
    // stored, writing 0xABCD at offset 2 gives 0xABCD5678, and at offset 0 it gives 0x1234ABCD.
    if (!isShort) *slot = value;
    else if (index % 4 == 2) *slot = (*slot & 0xFFFF) | ((value & 0xFFFF) << 16);
    else *slot = (*slot & ~static_cast<uintptr_t>(0xFFFF)) | (value & 0xFFFF);
    return true;
}
}  // namespace

// Zero is returned both for a stored zero and for a failure.
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    uintptr_t v = 0;
    return QueryWord(hwnd, index, &v) ? static_cast<ULONG>(v) : 0;
}
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) { return SetWord(hwnd, index, ul, false); }
USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    uintptr_t v = 0;
    return QueryWord(hwnd, index, &v) ? static_cast<USHORT>(v) : 0;
}
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) { return SetWord(hwnd, index, us, true); }
// Returns the slot at its full width. A pointer stored with WinSetWindowPtr should be read back
// here, as the ULONG and USHORT queries cast the value to their own types.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    uintptr_t v = 0;
    return QueryWord(hwnd, index, &v) ? reinterpret_cast<PVOID>(v) : nullptr;
}
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    return SetWord(hwnd, index, reinterpret_cast<uintptr_t>(p), false);
}
// Only bits set in flMask change. With 1100 stored, mask 0110 and data 0010, the result is 1000 |
// 0010 = 1010 in binary.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
    ULONG v = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

// ---- Relations ---------------------------------------------------------------------------
HWND WinQueryWindow(HWND hwnd, LONG cmd) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return 0;
    // A step of 1 goes to the window below and -1 to the one above, as the list starts with the
    // topmost. Past either end, or without a parent, the answer is 0.
    auto sibling = [&](int step) -> HWND {
        if (w->parent == nullptr) return 0;
        auto& kids = w->parent->children;
        auto it = std::find(kids.begin(), kids.end(), w);
        long i = (it - kids.begin()) + step;
        return (i >= 0 && i < static_cast<long>(kids.size())) ? kids[static_cast<size_t>(i)]->handle : 0;
    };
    switch (cmd) {
    case QW_PARENT: return w->parent ? w->parent->handle : 0;
    case QW_OWNER: return w->owner ? w->owner->handle : 0;
    case QW_NEXT: return sibling(1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? 0 : w->children.front()->handle;
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back()->handle;
    // Gives the nearest frame at or above the owner, which need not be the owner itself.
    case QW_FRAMEOWNER: {
        Window* f = w->owner ? FrameOf(w->owner) : nullptr;
        return f ? f->handle : 0;
    }
    default:
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
}

// The window keeps its x and y, which from now on count from the new parent's corner, and it
// becomes the topmost of its new siblings.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
    Window* w = FindWindow(hwnd);
    Window* np = ResolveParent(hwndNewParent);
    if (w == nullptr || np == nullptr || w == np) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (w->parent == np) return TRUE;
    // The links change before the widget does, because the geometry, stacking and visibility
    // applied below are all worked out from the new parent.
    Unlink(w);
    LinkAt(w, np, HWND_TOP);
    if (w->widget) {
        QWidget* pw = ParentWidgetFor(np);
        if (np->cls->kind == Kind::Object) {
            w->widget->hide();
            w->widget->setParent(nullptr);
        } else if (pw) {
            w->widget->setParent(pw);
        } else {
            w->widget->setParent(nullptr, Qt::Window);
        }
        ApplyGeometry(w);
        ApplyZOrder(w);
        // Qt hides a widget when it gets another parent, so it has to be shown again if WS_VISIBLE
        // is set.
        ApplyVisibility(w);
    }
    return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return FALSE;
    w->owner = hwndNewOwner ? FindWindow(hwndNewOwner) : nullptr;
    return TRUE;
}

// Counts descendants at any depth, but not the window itself.
BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
    Window* w = FindWindow(hwnd);
    for (Window* p = w ? w->parent : nullptr; p != nullptr; p = p->parent)
        if (p->handle == hwndParent) return TRUE;
    return FALSE;
}

// Looks at direct children only, from the top down, so of several with the same id the topmost one
// is found.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Window* p = ValidWindow(hwndParent);
    if (p == nullptr) return 0;
    for (Window* k : p->children)
        if (k->id == id) return k->handle;
    return 0;
}

HWND WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }
HWND WinQueryObjectWindow(HWND) { return HWND_OBJECT; }

// ---- Enabling and visibility ------------------------------------------------------------
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return FALSE;
    bool was = (w->style & WS_DISABLED) == 0;
    if (fEnable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    if (w->widget) w->widget->setEnabled(fEnable != FALSE);
    // WM_ENABLE reports a change, so repeating the current state sends nothing. Style and widget
    // are already updated when the handler runs.
    if (was != (fEnable != FALSE)) Send(w, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE));
    return TRUE;
}

// Looks at the window's own style bit; a disabled parent does not change the answer.
BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return (w && (w->style & WS_DISABLED) == 0) ? TRUE : FALSE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

// Follows the style bits up to the desktop, so one hidden ancestor is enough for FALSE.
// WinIsWindowShowing asks Qt about the widget instead and is FALSE for a window without one.
BOOL WinIsWindowVisible(HWND hwnd) {
    for (Window* w = FindWindow(hwnd); w != nullptr; w = w->parent) {
        if (w->cls->kind == Kind::Desktop) return TRUE;
        if (w->cls->kind == Kind::Object || (w->style & WS_VISIBLE) == 0) return FALSE;
    }
    return FALSE;
}

BOOL WinIsWindowShowing(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return (w && IsShowing(w)) ? TRUE : FALSE;
}

// ---- Positions ---------------------------------------------------------------------------
namespace {
bool IsTopLevel(const Window* w) { return w->parent && w->parent->cls->kind == Kind::Desktop; }

// Minimised, maximised or restored; a frame maximised without its title bar fills the screen
// it is on, undecorated: Qt's full screen. A window minimised as it is hidden is only marked:
// asking a window manager to iconify a window that goes away races with showing it again.
void ApplyWindowState(Window* w, ULONG fl) {
    if (!w->widget || !IsTopLevel(w)) return;
    QWidget* widget = w->widget;
    // Reads the style as well as the flags, so WinSetWindowPos must have updated WS_VISIBLE before
    // it calls this.
    bool hiding = (fl & SWP_HIDE) || ((w->style & WS_VISIBLE) == 0);
    Qt::WindowStates state = widget->windowState();
    if ((fl & SWP_MINIMIZE) && hiding) {
        // The mark stands in for the state until the window is shown: a later SWP_SHOW without a
        // state flag of its own then asks for Qt::WindowMinimized, and the mark is cleared.
        w->minimizedHidden = true;
        if (!(state & Qt::WindowFullScreen)) return;
        state &= ~Qt::WindowFullScreen;   // left while the window manager still has the window
    } else if (fl & SWP_MINIMIZE) state = (state & ~Qt::WindowFullScreen) | Qt::WindowMinimized;
    else if (fl & SWP_MAXIMIZE) state = FillsScreenWhenMaximized(w) ? Qt::WindowFullScreen : Qt::WindowMaximized;
    else if (fl & SWP_RESTORE) state = Qt::WindowNoState;
    else if ((fl & SWP_SHOW) && w->minimizedHidden) state = Qt::WindowMinimized;
    else return;
    if (!hiding) w->minimizedHidden = false;
    if (state == widget->windowState()) return;
    // Setting a geometry takes the full-screen state off the widget (and not off its window):
    // on the way in the geometry goes first, on the way out the state.
    bool entering = (state & Qt::WindowFullScreen) && !(widget->windowState() & Qt::WindowFullScreen);
    if (entering) {
        // A valid normalGeometry also serves as the sign that the window is meant to be full
        // screen; PmWidget tests it before asking for that state again.
        w->normalGeometry = widget->geometry();
        // Without a window manager nobody else gives a full-screen window the screen's size.
        if (!WindowManagerRunning() && widget->screen()) widget->setGeometry(widget->screen()->geometry());
    }
    // Leaving full screen takes the saved rectangle and clears it in one step, so it is given back
    // once. In a change that has nothing to do with full screen it is invalid already, and no
    // geometry is set.
    QRect giveBack = (state & Qt::WindowFullScreen) ? QRect() : std::exchange(w->normalGeometry, QRect());
    widget->setWindowState(state);
    if (giveBack.isValid()) widget->setGeometry(giveBack);
}
}  // namespace

// The common path for moving, sizing, restacking, showing and activating. The stored values change
// first, then the widget, and the messages are sent after that. The window is looked up again
// after WM_ADJUSTWINDOWPOS and WM_SHOW, since either handler may destroy it.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->cls->kind == Kind::Desktop || w->cls->kind == Kind::Object) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
    // A top-level window's procedure may alter the request in place. Flags, position, size and
    // stacking are therefore read from swp from here on, not from the arguments.
    if (IsTopLevel(w) && (fl & (SWP_SIZE | SWP_MOVE | SWP_SHOW))) {
        Send(w, WM_ADJUSTWINDOWPOS, &swp, nullptr);
        if ((w = FindWindow(hwnd)) == nullptr) return FALSE;
    }
    fl = swp.fl;
    LONG oldCx = w->cx, oldCy = w->cy;
    if (fl & SWP_MOVE) { w->x = swp.x; w->y = swp.y; }
    if (fl & SWP_SIZE) { w->cx = std::max<LONG>(0, swp.cx); w->cy = std::max<LONG>(0, swp.cy); }
    if (fl & (SWP_MOVE | SWP_SIZE)) ApplyGeometry(w);
    bool sized = w->cx != oldCx || w->cy != oldCy;
    if (sized) ApplyChildrenGeometry(w);
    if ((fl & SWP_ZORDER) && w->parent) {
        // Kept in a local because Unlink clears w->parent.
        Window* parent = w->parent;
        Unlink(w);
        LinkAt(w, parent, swp.hwndInsertBehind);
        ApplyZOrder(w);
    }
    if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;
    if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
    // The state first, so that a window shown maximised or full screen appears so at once.
    ApplyWindowState(w, fl);
    if (fl & (SWP_SHOW | SWP_HIDE)) {
        ApplyVisibility(w);
        // Sent whenever SWP_SHOW or SWP_HIDE is given, even if the visibility stays the same.
        Send(w, WM_SHOW, MPFROMSHORT((w->style & WS_VISIBLE) ? TRUE : FALSE));
        if ((w = FindWindow(hwnd)) == nullptr) return FALSE;
    }
    if ((fl & SWP_ACTIVATE) && w->widget && IsTopLevel(w)) {
        w->widget->raise();
        w->widget->activateWindow();
    }
    // Sent last, with the size from before the call, and w is not used afterwards.
    if (sized) SendSize(w, oldCx, oldCy);
    return TRUE;
}

// A failing entry does not stop the rest; the result is FALSE if at least one of them failed. An
// empty list succeeds, even with a null pointer.
BOOL WinSetMultWindowPos(HAB, PSWP pswp, ULONG cswp) {
    if (pswp == nullptr && cswp != 0) return FALSE;
    BOOL ok = TRUE;
    for (ULONG i = 0; i < cswp; ++i) {
        const SWP& s = pswp[i];
        if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
    }
    return ok;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || pswp == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    SWP s{};
    s.x = w->x; s.y = w->y; s.cx = w->cx; s.cy = w->cy;
    s.hwnd = hwnd;
    // The state is read from Qt, so what the user did through the window manager shows up as well.
    // Full screen is reported as maximised, and minimised takes precedence over both.
    if (w->widget && IsTopLevel(w)) {
        Qt::WindowStates state = w->widget->windowState();
        if (w->minimizedHidden || (state & Qt::WindowMinimized)) s.fl |= SWP_MINIMIZE;
        else if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) s.fl |= SWP_MAXIMIZE;
    }
    s.fl |= (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    *pswp = s;
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || prcl == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *prcl = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    // Adds up the offsets from the window to the desktop or object window. As y runs upwards at
    // each level, no heights are needed.
    auto origin = [](Window* w) {
        POINTL o{0, 0};
        for (; w && w->cls->kind != Kind::Desktop && w->cls->kind != Kind::Object; w = w->parent) {
            o.x += w->x;
            o.y += w->y;
        }
        return o;
    };
    Window* from = FindWindow(hwndFrom ? hwndFrom : HWND_DESKTOP);
    Window* to = FindWindow(hwndTo ? hwndTo : HWND_DESKTOP);
    if (from == nullptr || to == nullptr || (prgptl == nullptr && cwpt > 0)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // With origins (100, 50) and (30, 20), the point (5, 5) becomes (75, 35). A zero handle on
    // either side means the desktop.
    POINTL a = origin(from), b = origin(to);
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += a.x - b.x;
        prgptl[i].y += a.y - b.y;
    }
    return TRUE;
}

// ---- Text ---------------------------------------------------------------------------------
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    if (FindWindow(hwnd) == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.pszText = const_cast<PSZ>(pszText ? pszText : "");
    wp.cchText = static_cast<ULONG>(strlen(wp.pszText));
    // The text goes in as a message, so a window's own procedure can take it and update what it
    // shows. Its reply is not looked at.
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
    if (FindWindow(hwnd) == nullptr || pchBuffer == nullptr || cchBufferMax <= 0) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    // If the procedure does not fill in the text, the caller still gets an empty string and the
    // length 0.
    pchBuffer[0] = '\0';
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = static_cast<ULONG>(cchBufferMax);
    wp.pszText = pchBuffer;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    return static_cast<LONG>(strlen(pchBuffer));
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    WinSendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr);
    return static_cast<LONG>(wp.cchText);
}

// ---- Invalidation --------------------------------------------------------------------------
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL) {
    if (hwnd == HWND_DESKTOP) {
        // For the desktop, every top-level widget of this application is repainted, as the desktop
        // window has no contents of its own here.
        for (QWidget* t : QApplication::topLevelWidgets()) t->update();
        return TRUE;
    }
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return FALSE;
    if (!w->widget) return TRUE;
    // RECTL counts from the bottom: in a window 100 high, yBottom 10 and yTop 30 become the Qt top
    // 70 and height 20. A null rectangle means the whole widget.
    QRect r = prcl ? QRect(prcl->xLeft, w->cy - prcl->yTop, prcl->xRight - prcl->xLeft, prcl->yTop - prcl->yBottom)
                   : w->widget->rect();
    ClearOverlay(w, r);
    // With CS_SYNCPAINT the painting is finished before the call returns. Not while the window is
    // already painting, though: repaint would enter paintEvent a second time, so the area is
    // queued instead.
    bool sync = (w->cls->style & CS_SYNCPAINT) && w->widget->isVisible() && w->paintPainter == nullptr;
    if (sync) w->widget->repaint(r);
    else w->widget->update(r);
    return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL*, BOOL) { return FindWindow(hwnd) ? TRUE : FALSE; }

// Paints now what is waiting to be painted in the window's top-level window, and nothing else.
BOOL WinUpdateWindow(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return FALSE;
    if (w->widget && w->widget->isVisible() && w->paintPainter == nullptr)
        QCoreApplication::sendPostedEvents(w->widget->window(), QEvent::UpdateRequest);
    return TRUE;
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return FALSE;
    if (w->widget) {
        w->widget->setUpdatesEnabled(fEnable != FALSE);
        // Whatever changed while updates were off was not drawn, so the whole widget is queued for
        // painting.
        if (fEnable) w->widget->update();
    }
    return TRUE;
}

// ---- Focus and activation ---------------------------------------------------------------
HWND WinQueryActiveWindow(HWND) {
    Window* w = WindowOfWidget(QApplication::activeWindow());
    w = TopLevelOf(w);
    return w ? w->handle : 0;
}

// Any window inside a top-level one will do: the call climbs to the top and activates that.
BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    Window* w = TopLevelOf(FindWindow(hwnd));
    if (w == nullptr || !w->widget) return FALSE;
    w->widget->raise();
    w->widget->activateWindow();
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    Window* w = WindowOfWidget(QApplication::focusWidget());
    return w ? w->handle : 0;
}

BOOL WinSetFocus(HWND, HWND hwndNewFocus) {
    Window* w = FindWindow(hwndNewFocus);
    if (w == nullptr || !w->widget) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    QWidget* top = w->widget->window();
    // Qt gives the keyboard focus to a widget only once its window is active, so an inactive
    // visible window is activated first.
    if (top && !top->isActiveWindow() && top->isVisible()) top->activateWindow();
    QWidget* target = w->widget->focusProxy() ? w->widget->focusProxy() : w->widget.data();
    target->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

}  // extern "C"
