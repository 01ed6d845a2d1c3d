// The Qt widget of registered-class windows and frames: Qt's events become the window's
// messages (WM_PAINT, WM_SIZE, mouse messages, WM_CHAR, WM_SETFOCUS, WM_ACTIVATE, closing),
// and one application-wide filter handles accelerators, F1, the dialog keys and held keys.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QPainter>
#include <QWindow>
#include <map>
#include <memory>

#include "platform/pm/pmcore.h"

namespace pm {

namespace {
USHORT VirtualKeyOf(int key) {
    switch (key) {
    case Qt::Key_Backspace: return VK_BACKSPACE;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backtab: return VK_BACKTAB;
    case Qt::Key_Return: return VK_NEWLINE;
    case Qt::Key_Enter: return VK_ENTER;
    case Qt::Key_Escape: return VK_ESC;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PAGEUP;
    case Qt::Key_PageDown: return VK_PAGEDOWN;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CTRL;
    case Qt::Key_Alt: return VK_ALT;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPSLOCK;
    default:
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<USHORT>(VK_F1 + (key - Qt::Key_F1));
        return 0;
    }
}

USHORT ShiftFlags(Qt::KeyboardModifiers mods) {
    USHORT fs = 0;
    if (mods & Qt::ShiftModifier) fs |= KC_SHIFT;
    if (mods & Qt::ControlModifier) fs |= KC_CTRL;
    if (mods & Qt::AltModifier) fs |= KC_ALT;
    return fs;
}

// The character a key stands for: letters by the shift state (so Ctrl+O is 'o'), else the text.
USHORT CharOf(int key, Qt::KeyboardModifiers mods, const QString& text) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        char c = static_cast<char>('a' + (key - Qt::Key_A));
        return static_cast<USHORT>((mods & Qt::ShiftModifier) ? c - 32 : c);
    }
    if (key == Qt::Key_Space) return ' ';
    if (!text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() < 256) return text[0].unicode();
    return 0;
}

MPARAM MouseMp1(QWidget* widget, QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    return MPFROM2SHORT(p.x(), widget->height() - 1 - p.y());
}

ULONG ButtonMessage(Qt::MouseButton b, ULONG base1, ULONG base2, ULONG base3) {
    switch (b) {
    case Qt::LeftButton: return base1;
    case Qt::RightButton: return base2;
    case Qt::MiddleButton: return base3;
    default: return 0;
    }
}

}  // namespace

bool KeyMatches(const ACCEL& a, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    bool ctrl = (mods & Qt::ControlModifier) != 0, alt = (mods & Qt::AltModifier) != 0;
    bool shift = (mods & Qt::ShiftModifier) != 0;
    if (((a.fs & AF_CONTROL) != 0) != ctrl || ((a.fs & AF_ALT) != 0) != alt) return false;
    if (a.fs & AF_VIRTUALKEY) return VirtualKeyOf(qtKey) == a.key && ((a.fs & AF_SHIFT) != 0) == shift;
    if (a.fs & AF_CHAR) return CharOf(qtKey, mods, text) == a.key;
    return false;
}

namespace {
// The frame's own keys: F10 opens the menu bar, Alt+Space and Shift+Esc the system menu.
bool FrameKey(Window* top, QKeyEvent* ke) {
    if (top->isDialog || top->cls->kind != Kind::Frame) return false;
    Qt::KeyboardModifiers mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (ke->key() == Qt::Key_F10 && mods == Qt::NoModifier) return OpenMenuBar(top);
    if (FrameSystemKey(top, ke->key(), mods)) return true;
    bool sysKey = (ke->key() == Qt::Key_Space && mods == Qt::AltModifier) ||
                  (ke->key() == Qt::Key_Escape && mods == Qt::ShiftModifier);
    if (!sysKey || !top->widget) return false;
    return OpenSystemMenu(top, top->widget->mapToGlobal(QPoint(0, 0)));
}

// A held key repeats in the window it went down in. When its press opened another window (a
// menu's mnemonic that starts a dialog), the repeats that follow do not type into that one.
// The X server repeats a key as a release and a press of the same time; Qt marks the pair as a
// repeat only when both had arrived when it looked, so a pair of one time counts as one too
// (events sent by other programs carry no time and never pair so).
class HeldKeys {
public:
    // True for the repeat of a key that went down in another window than the receiver's.
    bool Foreign(QWidget* receiver, const QKeyEvent* ke) {
        quint32 id = ke->nativeScanCode() ? ke->nativeScanCode() : static_cast<quint32>(ke->key());
        auto it = keys.find(id);
        bool repeat = ke->isAutoRepeat() || (it != keys.end() && it->second.released && ke->timestamp() != 0 &&
                                             it->second.releasedAt == ke->timestamp());
        if (!repeat) {
            if (ke->type() == QEvent::KeyPress) keys[id] = Key{receiver->window()};
            else if (ke->type() == QEvent::KeyRelease && it != keys.end()) it->second.Release(ke->timestamp());
            return false;
        }
        if (it == keys.end() || it->second.window != receiver->window()) return true;
        if (ke->type() == QEvent::KeyPress) it->second.released = false;
        else if (ke->type() == QEvent::KeyRelease) it->second.Release(ke->timestamp());
        return false;
    }

private:
    struct Key {
        QPointer<QWidget> window;   // where it went down
        bool released = false;
        quint64 releasedAt = 0;
        void Release(quint64 time) { released = true, releasedAt = time; }
    };
    std::map<quint32, Key> keys;
};

bool IsKeyEvent(const QEvent* e) {
    return e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride;
}

class KeyFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    HeldKeys held;
};

bool KeyFilter::eventFilter(QObject* obj, QEvent* e) {
    auto* widget = qobject_cast<QWidget*>(obj);
    if (widget == nullptr || !IsKeyEvent(e)) return false;
    if (held.Foreign(widget, static_cast<QKeyEvent*>(e))) {
        e->accept();   // as a key the widget takes: no shortcut fires for it either
        return true;
    }
    if (e->type() != QEvent::KeyPress) return false;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        auto* ke = static_cast<QKeyEvent*>(e);
        return ke->key() == Qt::Key_F1 && ke->modifiers() == Qt::NoModifier && obj == popup && HelpForOpenMenu(popup);
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && widget != focus) return false;
    if (focus == nullptr && !widget->isWindow()) return false;
    Window* w = WindowOfWidget(widget);
    Window* top = TopLevelOf(w);
    if (top == nullptr) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    if (TranslateAccelerator(top, ke->key(), ke->modifiers(), ke->text())) return true;
    if (ke->key() == Qt::Key_F1 && ke->modifiers() == Qt::NoModifier) {
        RequestHelp(top, w ? w->id : 0);
        return true;
    }
    if (FrameKey(top, ke)) return true;
    if (top->isDialog) return HandleDialogKey(top, ke->key(), ke->modifiers(), focus);
    return false;
}
}  // namespace

void InstallKeyFilter() {
    static KeyFilter* filter = nullptr;
    if (filter == nullptr && QCoreApplication::instance()) {
        filter = new KeyFilter;
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

bool KeyToMessage(QKeyEvent* e, bool up, MPARAM* pmp1, MPARAM* pmp2) {
    USHORT vk = VirtualKeyOf(e->key());
    USHORT ch = CharOf(e->key(), e->modifiers(), e->text());
    USHORT fs = ShiftFlags(e->modifiers());
    if (vk) fs |= KC_VIRTUALKEY;
    if (ch) fs |= KC_CHAR;
    if (up) fs |= KC_KEYUP;
    if (e->isAutoRepeat()) fs |= KC_PREVDOWN;
    fs |= KC_SCANCODE;
    ULONG scan = e->nativeScanCode() & 0xFF;
    *pmp1 = MPFROMP(static_cast<uintptr_t>(fs) | (1u << 16) | (scan << 24));
    *pmp2 = MPFROM2SHORT(ch, vk);
    return fs & (KC_CHAR | KC_VIRTUALKEY);
}

// A top-level window stays above its owner's window through the window system's transient
// parent, not through Qt's parent: disabling the owner must not disable the owned window.
void KeepAboveOwner(Window* w) {
    Window* ownerTop = TopLevelOf(w->owner);
    if (!w->widget || !w->widget->isWindow() || ownerTop == nullptr || !ownerTop->widget || !ownerTop->widget->isWindow()) return;
    w->widget->winId();
    ownerTop->widget->winId();
    if (w->widget->windowHandle() && ownerTop->widget->windowHandle())
        w->widget->windowHandle()->setTransientParent(ownerTop->widget->windowHandle());
}

PmWidget::PmWidget(HWND h, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd(h) {
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    InstallKeyFilter();
}

void PmWidget::paintEvent(QPaintEvent* e) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return;
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) painter.fillRect(e->rect(), palette().brush(backgroundRole()));
    QRect r = e->rect();
    w->paintPainter = &painter;
    w->rclPaint = RECTL{r.left(), height() - r.bottom() - 1, r.right() + 1, height() - r.top()};
    HWND self = hwnd;
    Send(w, WM_PAINT);
    if ((w = FindWindow(self)) != nullptr) w->paintPainter = nullptr;
}

void PmWidget::resizeEvent(QResizeEvent*) {
    if (Window* w = FindWindow(hwnd)) UpdateFromQtGeometry(w, geometry());
}

void PmWidget::moveEvent(QMoveEvent*) {
    Window* w = FindWindow(hwnd);
    if (w && isWindow()) UpdateFromQtGeometry(w, geometry());
}

void PmWidget::mousePressEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd);
    ULONG msg = ButtonMessage(e->button(), WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN);
    if (w && msg) Send(w, msg, MouseMp1(this, e), MPFROM2SHORT(0, ShiftFlags(e->modifiers())));
}

void PmWidget::mouseReleaseEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd);
    ULONG msg = ButtonMessage(e->button(), WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP);
    if (w && msg) Send(w, msg, MouseMp1(this, e), MPFROM2SHORT(0, ShiftFlags(e->modifiers())));
}

void PmWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    Window* w = FindWindow(hwnd);
    ULONG msg = ButtonMessage(e->button(), WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK);
    if (w && msg) Send(w, msg, MouseMp1(this, e), MPFROM2SHORT(0, ShiftFlags(e->modifiers())));
}

void PmWidget::mouseMoveEvent(QMouseEvent* e) {
    if (Window* w = FindWindow(hwnd)) Send(w, WM_MOUSEMOVE, MouseMp1(this, e), MPFROM2SHORT(0, ShiftFlags(e->modifiers())));
}

// The wheel scrolls the window as its scroll bars' line steps would: WM_VSCROLL, or WM_HSCROLL
// for a horizontal wheel or with Shift held; one notch makes the desktop's wheel lines.
void PmWidget::wheelEvent(QWheelEvent* e) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->cls->kind == Kind::Frame) {
        e->ignore();
        return;
    }
    QPoint delta = e->angleDelta();
    bool horizontal = delta.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
    int turn = delta.x() != 0 ? delta.x() : delta.y();
    int& rest = horizontal ? wheelRest.rx() : wheelRest.ry();
    rest += turn;
    int notches = rest / QWheelEvent::DefaultDeltasPerStep;
    rest -= notches * QWheelEvent::DefaultDeltasPerStep;
    e->accept();
    if (notches == 0) return;
    ULONG msg = horizontal ? WM_HSCROLL : WM_VSCROLL;
    USHORT id = horizontal ? FID_HORZSCROLL : FID_VERTSCROLL;
    USHORT cmd = notches > 0 ? SB_LINEUP : SB_LINEDOWN;   // SB_LINELEFT and SB_LINERIGHT alike
    int steps = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
    HWND self = hwnd;
    for (int i = 0; i < steps && FindWindow(self); ++i) WinSendMsg(self, msg, MPFROMSHORT(id), MPFROM2SHORT(0, cmd));
    if (FindWindow(self)) WinSendMsg(self, msg, MPFROMSHORT(id), MPFROM2SHORT(0, SB_ENDSCROLL));
}

void PmWidget::keyPressEvent(QKeyEvent* e) {
    Window* w = FindWindow(hwnd);
    MPARAM mp1, mp2;
    if (w == nullptr || !KeyToMessage(e, false, &mp1, &mp2) || Send(w, WM_CHAR, mp1, mp2) == nullptr) e->ignore();
}

void PmWidget::keyReleaseEvent(QKeyEvent* e) {
    Window* w = FindWindow(hwnd);
    MPARAM mp1, mp2;
    if (w == nullptr || !KeyToMessage(e, true, &mp1, &mp2) || Send(w, WM_CHAR, mp1, mp2) == nullptr) e->ignore();
}

void PmWidget::focusInEvent(QFocusEvent*) {
    if (Window* w = FindWindow(hwnd)) Send(w, WM_SETFOCUS, nullptr, MPFROMSHORT(TRUE));
}

void PmWidget::focusOutEvent(QFocusEvent*) {
    if (Window* w = FindWindow(hwnd)) Send(w, WM_SETFOCUS, nullptr, MPFROMSHORT(FALSE));
}

void PmWidget::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (Window* w = FindWindow(hwnd)) Send(w, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void PmWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isWindow()) KeepFullScreen();
    if (e->type() != QEvent::ActivationChange || !isWindow()) return;
    HWND self = hwnd;
    if (Window* w = FindWindow(self)) Send(w, WM_ACTIVATE, MPFROMSHORT(isActiveWindow() ? TRUE : FALSE), MPFROMHWND(self));
    Window* w = FindWindow(self);
    if (w && isActiveWindow()) GiveFocusOnActivation(w);
}

// A window manager that lets a window go and takes it back at once may report the window's
// old state late and so take it out of full screen: the frame asks again, a few times at most.
void PmWidget::KeepFullScreen() {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || !w->normalGeometry.isValid() || (windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized))) {
        fullScreenRetries = 0;
        return;
    }
    if (!isVisible() || ++fullScreenRetries > 3) return;
    QPointer<PmWidget> self(this);
    QTimer::singleShot(0, this, [self] {
        Window* again = self ? FindWindow(self->hwnd) : nullptr;
        if (again && again->normalGeometry.isValid() && !(self->windowState() & Qt::WindowFullScreen))
            self->setWindowState(Qt::WindowFullScreen);
    });
}

// Under a window manager, a frame shown full screen is watched for a few seconds: if the
// manager has mapped it at another size, it is asked again.
void PmWidget::WatchFullScreen() {
    auto* timer = new QTimer(this);
    auto ticks = std::make_shared<int>(0);
    QPointer<PmWidget> self(this);
    QObject::connect(timer, &QTimer::timeout, this, [self, timer, ticks] {
        Window* w = self ? FindWindow(self->hwnd) : nullptr;
        bool wanted = w && w->normalGeometry.isValid() && self->isVisible() && self->screen();
        if (!wanted || self->geometry() == self->screen()->geometry() || ++*ticks > 60) {
            timer->deleteLater();
            return;
        }
        if (self->windowHandle() && self->windowHandle()->isExposed() && *ticks % 10 == 0) AskManagerForFullScreen(self);
    });
    timer->start(50);
}

void PmWidget::showEvent(QShowEvent*) {
    Window* w = FindWindow(hwnd);
    if (w && isWindow() && w->normalGeometry.isValid() && WindowManagerRunning()) WatchFullScreen();
    if (w && isWindow() && w->cls->kind == Kind::Frame) UpdateSystemButton(w);
}

}  // namespace pm
