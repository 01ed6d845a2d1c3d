// Entry fields: a one-line edit with a text limit (32 bytes unless set), selection,
// read-only state, clipboard commands and the EN_ notifications.
#include <QLineEdit>

#include "platform/pm/controls.h"

namespace pm {

namespace {
// Puts a QLineEdit behind the entry field messages, converting between offsets in the host's text
// and Qt's character positions. CreateEntryField builds the edit and hangs an EntryCtl on the
// window, which then serves the text calls and EM_ messages. Text changes come back through a Qt
// signal that marks the field changed and notifies the owner with EN_CHANGE.
constexpr int kDefaultTextLimit = 32;

struct EntryCtl : Control {
    QLineEdit* edit = nullptr;
    // Set by the textChanged handler, so text set by the program counts as well as typing.
    bool changed = false;
    void SetText(Window*, const std::string& text) override { edit->setText(QtString(text)); }
    std::string Text(Window*) override { return HostString(edit->text()); }
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
};

MRESULT EntryCtl::Message(Window*, ULONG msg, MPARAM mp1, MPARAM, bool* handled) {
    *handled = true;
    switch (msg) {
    case EM_SETTEXTLIMIT: SetByteLimit(edit, SHORT1FROMMP(mp1)); return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED: {
        bool was = changed;
        // Asking resets the flag, so the next query reports changes made since this one.
        changed = false;
        return MRFROMLONG(was);
    }
    case EM_SETSEL: {
        int first = QtPosition(edit->text(), SHORT1FROMMP(mp1)), last = QtPosition(edit->text(), SHORT2FROMMP(mp1));
        // The ends may come in either order: positions 5 and 2 select 3 characters from 2.
        if (last < first) std::swap(first, last);
        edit->setSelection(first, last - first);
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYSEL: {
        // Without a selection both offsets are the cursor's position.
        int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
        return MRFROM2SHORT(HostOffset(edit->text(), start), HostOffset(edit->text(), end));
    }
    case EM_SETREADONLY: {
        bool old = edit->isReadOnly();
        edit->setReadOnly(mp1 != nullptr);
        return MRFROMLONG(old);
    }
    case EM_QUERYREADONLY: return MRFROMLONG(edit->isReadOnly());
    case EM_CUT: edit->cut(); return MRFROMLONG(TRUE);
    case EM_COPY: edit->copy(); return MRFROMLONG(TRUE);
    case EM_PASTE: edit->paste(); return MRFROMLONG(TRUE);
    case EM_CLEAR: edit->del(); return MRFROMLONG(TRUE);
    case EM_SETFIRSTCHAR: edit->setCursorPosition(QtPosition(edit->text(), SHORT1FROMMP(mp1))); return MRFROMLONG(TRUE);
    case EM_QUERYFIRSTCHAR: return MRFROMLONG(0);
    case EM_SETINSERTMODE: return MRFROMLONG(TRUE);
    default:
        *handled = false;
        return nullptr;
    }
}

Qt::Alignment EntryAlignment(ULONG style) {
    if (style & ES_CENTER) return Qt::AlignHCenter | Qt::AlignVCenter;
    if (style & ES_RIGHT) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}
}  // namespace

QWidget* CreateEntryField(Window* w, QWidget* parent) {
    auto* c = new EntryCtl;
    // The window holds the control data until DestroyControlData deletes it.
    w->ctl = c;
    auto* edit = new QLineEdit(parent);
    c->edit = edit;
    SetByteLimit(edit, kDefaultTextLimit);
    // Set before the signal is connected, so the starting text neither marks the field changed nor
    // sends EN_CHANGE.
    edit->setText(QtString(w->text));
    edit->setAlignment(EntryAlignment(w->style));
    edit->setReadOnly((w->style & ES_READONLY) != 0);
    edit->setFrame((w->style & ES_MARGIN) != 0);
    if (w->style & ES_UNREADABLE) edit->setEchoMode(QLineEdit::Password);
    // The handler captures the handle, not w, and ignores a change that comes after the window or
    // its control data is gone.
    HWND h = w->handle;
    QObject::connect(edit, &QLineEdit::textChanged, [h] {
        Window* win = FindWindow(h);
        if (auto* ec = win ? dynamic_cast<EntryCtl*>(win->ctl) : nullptr) {
            ec->changed = true;
            NotifyOwner(win, EN_CHANGE);
        }
    });
    NotifyFocus(w, edit, EN_SETFOCUS, EN_KILLFOCUS);
    return edit;
}

}  // namespace pm
