// The window procedure shared by the controls: window text, creation and destruction;
// everything else goes to the control's own message handler.
#include <QEvent>
#include <QWidget>

#include "platform/pm/controls.h"

namespace pm {

namespace {
// Gives every control kind its shared behaviour: CreateControlWidget picks the widget maker by
// class kind and applies the disabled and tab stop styles, and ControlProc answers the window text
// messages itself. Other messages go to the Control object in w->ctl first, and to
// WinDefWindowProc when there is none or it leaves handled false. Focus changes take another path,
// from a Qt event filter straight to the window's owner.
class FocusReporter : public QObject {
public:
    FocusReporter(HWND h, USHORT set, USHORT kill, QObject* parent) : QObject(parent), hwnd(h), codeSet(set), codeKill(kill) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            // Looked up by handle at each event, so a focus change arriving after the window is
            // gone is dropped instead of using a stale Window pointer.
            if (Window* w = FindWindow(hwnd)) NotifyOwner(w, e->type() == QEvent::FocusIn ? codeSet : codeKill);
        }
        // Returning false lets the widget see the event too; true would swallow it.
        return false;
    }
private:
    HWND hwnd;
    USHORT codeSet, codeKill;
};

// Null when ctl is null or holds data of another type, so callers must test the result.
Control* ControlOf(Window* w) { return dynamic_cast<Control*>(w->ctl); }
}  // namespace

void NotifyFocus(Window* w, QWidget* widget, USHORT codeSet, USHORT codeKill) {
    // The widget is the filter's parent, so Qt deletes the filter along with it.
    widget->installEventFilter(new FocusReporter(w->handle, codeSet, codeKill, widget));
}

// The nearest window with a module wins, starting at w itself; 0 means none up the parent chain
// has one.
HMODULE ResourceModuleOf(Window* w) {
    for (Window* p = w; p != nullptr; p = p->parent)
        if (p->hmodResources) return p->hmodResources;
    return 0;
}

QWidget* CreateControlWidget(Window* w, QWidget* parent, PVOID pCtlData) {
    QWidget* widget = nullptr;
    switch (w->cls->kind) {
    case Kind::Button: widget = CreateButton(w, parent); break;
    case Kind::Static: widget = CreateStatic(w, parent); break;
    case Kind::Entry: widget = CreateEntryField(w, parent); break;
    case Kind::ListBox: widget = CreateListBox(w, parent); break;
    case Kind::Combo: widget = CreateComboBox(w, parent); break;
    case Kind::ScrollBar: widget = CreateScrollBar(w, parent); break;
    case Kind::Slider: widget = CreateSlider(w, parent, static_cast<const SLDCDATA*>(pCtlData)); break;
    case Kind::Spin: widget = CreateSpinButton(w, parent); break;
    case Kind::ValueSet: widget = CreateValueSet(w, parent, static_cast<const VSCDATA*>(pCtlData)); break;
    default: return nullptr;
    }
    if (widget && (w->style & WS_DISABLED)) widget->setEnabled(false);
    // A widget that refuses focus stays that way; without WS_TABSTOP the others take focus by
    // click but are skipped by Tab.
    if (widget && widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return widget;
}

void DestroyControlData(Window* w) {
    delete w->ctl;
    // With the pointer cleared, a late text query falls back to w->text.
    w->ctl = nullptr;
}

MRESULT ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return nullptr;
    Control* c = ControlOf(w);
    switch (msg) {
    case WM_CREATE:
        return nullptr;
    case WM_SETWINDOWPARAMS: {
        auto* wp = static_cast<PWNDPARAMS>(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT)) {
            // WPM_TEXT with a null pointer clears the text.
            w->text = wp->pszText ? wp->pszText : "";
            if (c) c->SetText(w, w->text);
            if (w->cls->kind == Kind::TitleBar && w->parent && w->parent->widget)
                w->parent->widget->setWindowTitle(QtString(w->text));
        }
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
        auto* wp = static_cast<PWNDPARAMS>(mp1);
        if (wp == nullptr) return MRFROMLONG(FALSE);
        std::string text = c ? c->Text(w) : w->text;
        if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = static_cast<ULONG>(text.size());
        if (wp->fsStatus & WPM_TEXT) CopyText(text, static_cast<LONG>(wp->cchText), wp->pszText, nullptr);
        return MRFROMLONG(TRUE);
    }
    default:
        break;
    }
    if (c) {
        bool handled = false;
        MRESULT r = c->Message(w, msg, mp1, mp2, &handled);
        if (handled) return r;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm
