// Message boxes: the caption, the text, the icon and the buttons of the style, the default
// button, a help button that asks the owner for help, and the MBID_ result.
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// Pairs the Qt button to show with the id the caller gets back. The order of the list matters: it
// is the order in which the default button is counted.
struct ButtonSpec {
    QMessageBox::StandardButton qt;
    ULONG id;
};

// The list is never empty, since an unknown style falls back to a single OK; WinMessageBox relies
// on this when it computes size() - 1 and calls front().
std::vector<ButtonSpec> ButtonsOf(ULONG style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, MBID_OK}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, MBID_ABORT}, {QMessageBox::Retry, MBID_RETRY}, {QMessageBox::Ignore, MBID_IGNORE}};
    case MB_YESNO: return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, MBID_YES}, {QMessageBox::No, MBID_NO}, {QMessageBox::Cancel, MBID_CANCEL}};
    case MB_CANCEL: return {{QMessageBox::Cancel, MBID_CANCEL}};
    case MB_ENTER: return {{QMessageBox::Ok, MBID_ENTER}};
    case MB_ENTERCANCEL: return {{QMessageBox::Ok, MBID_ENTER}, {QMessageBox::Cancel, MBID_CANCEL}};
    default: return {{QMessageBox::Ok, MBID_OK}};
    }
}

QMessageBox::Icon IconOf(ULONG style) {
    switch (style & 0xF0) {
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    case MB_ICONHAND: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}
}  // namespace

}  // namespace pm

using namespace pm;

extern "C" ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
    if (!OnInterfaceThread()) {
        SetError(PMERR_CALL_FROM_WRONG_THREAD);
        return MBID_ERROR;
    }
    Window* owner = hwndOwner ? FindWindow(hwndOwner) : nullptr;
    Window* ownerTop = owner ? TopLevelOf(owner) : nullptr;
    QWidget* parent = (ownerTop && ownerTop->widget && ownerTop->widget->isWindow()) ? ownerTop->widget.data() : nullptr;
    QMessageBox box(IconOf(flStyle), QtString(pszCaption ? pszCaption : "Error"),
                    QtString(pszText), QMessageBox::NoButton, nullptr);
    if (parent) {
        // Asking for the id forces the native window into being; before that windowHandle() is
        // null and the box, built without a parent, could not be tied to the owner's window.
        box.winId();
        if (box.windowHandle() && parent->windowHandle()) box.windowHandle()->setTransientParent(parent->windowHandle());
    }
    // Otherwise Qt guesses the format, and text that looks like markup would be rendered as such.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<ButtonSpec> specs = ButtonsOf(flStyle);
    std::vector<QPushButton*> buttons;
    for (const ButtonSpec& s : specs) buttons.push_back(box.addButton(s.qt));
    if (flStyle & MB_HELP) {
        QPushButton* help = box.addButton(QMessageBox::Help);
        // Cuts Qt's own handling of the click, so that asking for help leaves the box open.
        help->disconnect();
        QObject::connect(help, &QPushButton::clicked, [hwndOwner, idWindow] {
            // The owner is looked up again at each click, as it may have been destroyed while the
            // box was up.
            if (FindWindow(hwndOwner)) WinPostMsg(hwndOwner, WM_HELP, MPFROMSHORT(idWindow), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        });
    }
    size_t def = (flStyle & MB_DEFBUTTON3) ? 2 : (flStyle & MB_DEFBUTTON2) ? 1 : 0;
    // Clamped to the last button: MB_OKCANCEL with MB_DEFBUTTON3 gives min(2, 1) = 1, Cancel.
    box.setDefaultButton(buttons[std::min(def, buttons.size() - 1)]);
    QPushButton* escape = nullptr;
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].id == MBID_CANCEL) escape = buttons[i];
    box.setEscapeButton(escape ? escape : (buttons.size() == 1 ? buttons[0] : nullptr));
    // Taken before exec(), which moves the focus to the box.
    HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
    box.exec();
    ReturnFocusAfterModal(hwndOwner, focusBefore);
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return specs[i].id;
    // Reached when no listed button was clicked: MBID_CANCEL if there is a Cancel button, else the
    // first id, such as MBID_ABORT for MB_ABORTRETRYIGNORE.
    return escape ? MBID_CANCEL : specs.front().id;
}
