// Push buttons (default and help buttons), check boxes, radio buttons with their groups,
// and the static controls: texts, group boxes, icons, bitmaps, rectangles and frames.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/pm/controls.h"

namespace pm {

namespace {
// The kinds share one masked field, so callers compare the result with ==; testing single bits
// would mix them up.
ULONG Primary(const Window* w) { return w->style & BS_PRIMARYSTYLES; }
// Tests the class too, because RadioGroup passes in siblings of every class, whose style bits may
// mean something else.
bool IsRadio(const Window* w) {
    return w->cls->kind == Kind::Button && (Primary(w) == BS_RADIOBUTTON || Primary(w) == BS_AUTORADIOBUTTON);
}
bool IsCheck(const Window* w) {
    ULONG p = Primary(w);
    return p == BS_CHECKBOX || p == BS_AUTOCHECKBOX || p == BS_3STATE || p == BS_AUTO3STATE;
}

// The radio buttons of w's group: the siblings from the nearest WS_GROUP window at or before
// w up to the next WS_GROUP window.
std::vector<Window*> RadioGroup(Window* w) {
    std::vector<Window*> all = SiblingsInOrder(w->parent), group;
    size_t i = 0;
    while (i < all.size() && all[i] != w) ++i;
    // With WS_GROUP on siblings 0 and 3 and w at 1, start walks back to 0 and the loop below takes
    // 0, 1 and 2. Without any WS_GROUP before w the group starts at the first sibling.
    size_t start = i;
    while (start > 0 && !(all[start]->style & WS_GROUP)) --start;
    for (size_t k = start; k < all.size(); ++k) {
        // The window at start usually has WS_GROUP itself, so only a later one ends the group.
        if (k > start && (all[k]->style & WS_GROUP)) break;
        // Other controls in between are skipped without ending the group, so positions in the
        // result count radio buttons only.
        if (IsRadio(all[k])) group.push_back(all[k]);
    }
    return group;
}

struct ButtonCtl : Control {
    QAbstractButton* button = nullptr;
    // 0 is unchecked, 1 checked and 2 the undecided third state, which only check boxes can
    // report.
    USHORT QueryCheck() const {
        if (auto* cb = qobject_cast<QCheckBox*>(button))
            return cb->checkState() == Qt::Checked ? 1 : cb->checkState() == Qt::PartiallyChecked ? 2 : 0;
        return button->isChecked() ? 1 : 0;
    }
    // Signals are blocked so that a state set by the program does not look like user action. Any
    // value other than 0 and 2 means checked; for a radio button 2 does as well.
    void SetCheck(USHORT state) {
        QSignalBlocker block(button);
        if (auto* cb = qobject_cast<QCheckBox*>(button))
            cb->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
        else
            button->setChecked(state != 0);
    }
    void SetText(Window*, const std::string& text) override { button->setText(QtText(text.c_str())); }
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
};

// Null for a window without a control or with one of another type; callers test for it.
ButtonCtl* ButtonOf(Window* w) { return dynamic_cast<ButtonCtl*>(w->ctl); }

// The zero-based position of the first checked button among the group's radio buttons, or -1 when
// none is checked.
MRESULT QueryCheckIndex(Window* w) {
    std::vector<Window*> group = RadioGroup(w);
    for (size_t i = 0; i < group.size(); ++i)
        if (ButtonCtl* b = ButtonOf(group[i]); b && b->QueryCheck()) return MRFROMLONG(static_cast<LONG>(i));
    return MRFROMLONG(-1);
}

MRESULT ButtonCtl::Message(Window* w, ULONG msg, MPARAM mp1, MPARAM, bool* handled) {
    *handled = true;
    switch (msg) {
    case BM_QUERYCHECK: return MRFROMSHORT(QueryCheck());
    case BM_SETCHECK: {
        // Read before the change, since the message answers with the previous state.
        USHORT old = QueryCheck();
        // Touches this button alone: checking a radio button this way does not clear the rest of
        // its group.
        SetCheck(SHORT1FROMMP(mp1));
        return MRFROMSHORT(old);
    }
    case BM_QUERYCHECKINDEX: return QueryCheckIndex(w);
    // Runs the same pressed and clicked handlers as a user's click, so the owner hears of it too;
    // a disabled button ignores it.
    case BM_CLICK: button->click(); return nullptr;
    case BM_SETDEFAULT:
        // The style bit is kept for every kind of button, while only a push button has a default
        // state in Qt.
        if (mp1) w->style |= BS_DEFAULT;
        else w->style &= ~BS_DEFAULT;
        if (auto* pb = qobject_cast<QPushButton*>(button)) pb->setDefault(mp1 != nullptr);
        return MRFROMLONG(TRUE);
    case BM_SETHILITE: {
        bool old = button->isDown();
        button->setDown(mp1 != nullptr);
        return MRFROMLONG(old);
    }
    case BM_QUERYHILITE: return MRFROMLONG(button->isDown());
    default:
        *handled = false;
        return nullptr;
    }
}

void PushClicked(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->owner == nullptr) return;
    MPARAM mp2 = MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE);
    // BS_HELP wins over BS_SYSCOMMAND when both are set; with neither the owner gets WM_COMMAND.
    ULONG msg = (w->style & BS_HELP) ? WM_HELP : (w->style & BS_SYSCOMMAND) ? WM_SYSCOMMAND : WM_COMMAND;
    WinPostMsg(w->owner->handle, msg, MPFROMSHORT(w->id), mp2);
}

// Check boxes and radio buttons change their state only when automatic; then they report.
void StateClicked(HWND hwnd, USHORT before) {
    Window* w = FindWindow(hwnd);
    ButtonCtl* b = w ? ButtonOf(w) : nullptr;
    if (b == nullptr) return;
    // Qt has already toggled the button when this runs, so each branch corrects that result; only
    // BS_AUTOCHECKBOX keeps it.
    ULONG p = Primary(w);
    if (p == BS_AUTORADIOBUTTON) {
        // Clears the rest of the group and sets w again, which Qt would have unchecked on a click
        // on an already checked button.
        for (Window* other : RadioGroup(w))
            if (ButtonCtl* ob = ButtonOf(other)) ob->SetCheck(other == w ? 1 : 0);
    } else if (p == BS_AUTO3STATE) {
        // Cycles 0, 1, 2, 0, that is unchecked, checked, undecided. Qt's own order puts the
        // undecided state before checked, hence the count from the earlier state.
        b->SetCheck(static_cast<USHORT>((before + 1) % 3));
    } else if (p != BS_AUTOCHECKBOX) {
        b->SetCheck(before);
    }
    // Sent last, so an owner that queries the button finds the final state.
    NotifyOwner(w, BN_CLICKED);
}

QString StaticText(const std::string& text) {
    QString s = QtString(text);
    s.remove('~');
    return s;
}

struct StaticCtl : Control {
    // At most one of label and group is set; rectangles and frames leave both null, and text and
    // image changes then do nothing.
    QLabel* label = nullptr;
    QGroupBox* group = nullptr;
    // The icon or bitmap the control loaded from its text ("#id") is the control's own and
    // goes with it; a handle given by SM_SETHANDLE stays the caller's.
    uintptr_t hLoaded = 0;
    // Tells the destructor which call frees hLoaded, so the two must be set together.
    bool loadedBitmap = false;
    ~StaticCtl() override {
        if (hLoaded == 0) return;
        if (loadedBitmap) GpiDeleteBitmap(static_cast<HBITMAP>(hLoaded));
        else WinDestroyPointer(static_cast<HPOINTER>(hLoaded));
    }
    void SetText(Window* w, const std::string& text) override {
        if (group) group->setTitle(StaticText(text));
        // The low seven bits of the style hold the kind. Icons and bitmaps keep their picture when
        // the text changes.
        if (label && (w->style & 0x7F) == SS_TEXT) label->setText(StaticText(text));
    }
    void SetImage(Window* w, uintptr_t handle) {
        if (label == nullptr) return;
        ULONG kind = w->style & 0x7F;
        if (kind == SS_BITMAP) label->setPixmap(QPixmap::fromImage(ImageOfBitmap(handle)));
        else label->setPixmap(IconOfPointer(handle).pixmap(QSize(32, 32)));
    }
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM, bool* handled) override {
        if (msg != SM_SETHANDLE && msg != SM_QUERYHANDLE) return nullptr;
        *handled = true;
        if (msg == SM_SETHANDLE) {
            // A loaded image that is replaced here stays in hLoaded until the control is
            // destroyed.
            hImage = reinterpret_cast<uintptr_t>(mp1);
            SetImage(w, hImage);
        }
        // A set also answers with the handle now in place, not the previous one.
        return reinterpret_cast<MRESULT>(hImage);
    }
    uintptr_t hImage = 0;   // a pointer or bitmap handle: pointer-sized
};

// Centre wins over right and vertical centre over bottom; without these flags the text sits at the
// top left.
Qt::Alignment AlignmentOf(ULONG style) {
    Qt::Alignment a = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    a |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    return a;
}

QLabel* MakeImageLabel(Window* w, StaticCtl* c, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    // Must come before SetImage, which returns at once while label is null.
    c->label = label;
    ULONG kind = w->style & 0x7F;
    if (kind == SS_SYSICON) {
        // The comparison adds 1 to skip a leading "#", so "#3" and "3" both give 3. The system's
        // pointer is not put in hLoaded, so the destructor leaves it alone.
        c->SetImage(w, static_cast<uintptr_t>(WinQuerySysPointer(HWND_DESKTOP, atoi(w->text.c_str() + (w->text[0] == '#')), FALSE)));
    } else if (!w->text.empty() && w->text[0] == '#') {
        ULONG id = static_cast<ULONG>(atoi(w->text.c_str() + 1));
        HMODULE hmod = ResourceModuleOf(w);
        c->loadedBitmap = kind == SS_BITMAP;
        c->hLoaded = c->loadedBitmap ? static_cast<uintptr_t>(GpiLoadBitmap(0, hmod, id, 0, 0))
                                     : static_cast<uintptr_t>(WinLoadPointer(HWND_DESKTOP, hmod, id));
        c->hImage = c->hLoaded;
        c->SetImage(w, c->hImage);
    }
    return label;
}

QWidget* MakeRectangle(ULONG kind, QWidget* parent) {
    auto* f = new QFrame(parent);
    QPalette pal = f->palette();
    // Kinds not named here or below end up as a rectangle in the window's background colour.
    bool frame = kind == SS_FGNDFRAME || kind == SS_HALFTONEFRAME || kind == SS_BKGNDFRAME;
    QColor c = (kind == SS_FGNDRECT || kind == SS_FGNDFRAME) ? pal.color(QPalette::WindowText)
               : (kind == SS_HALFTONERECT || kind == SS_HALFTONEFRAME) ? pal.color(QPalette::Mid)
                                                                       : pal.color(QPalette::Window);
    if (frame) {
        f->setFrameShape(QFrame::Box);
        // A plain box frame draws its line in the WindowText colour, so the chosen colour goes
        // there.
        pal.setColor(QPalette::WindowText, c);
        f->setPalette(pal);
    } else {
        pal.setColor(QPalette::Window, c);
        f->setPalette(pal);
        // A child widget does not paint its background by default; without this the rectangle
        // would not show.
        f->setAutoFillBackground(true);
    }
    return f;
}
}  // namespace

QWidget* CreateButton(Window* w, QWidget* parent) {
    auto* c = new ButtonCtl;
    w->ctl = c;
    // The handlers capture the handle rather than w and look the window up on each click, so they
    // do nothing once it is no longer found.
    HWND h = w->handle;
    QString text = QtText(w->text.c_str());
    ULONG p = Primary(w);
    if (IsRadio(w)) {
        auto* rb = new QRadioButton(text, parent);
        // Qt would treat all radio buttons under one parent as a single group; here WS_GROUP sets
        // the bounds and StateClicked does the switching.
        rb->setAutoExclusive(false);
        c->button = rb;
    } else if (IsCheck(w)) {
        auto* cb = new QCheckBox(text, parent);
        cb->setTristate(p == BS_3STATE || p == BS_AUTO3STATE);
        c->button = cb;
    } else {
        auto* pb = new QPushButton(text, parent);
        // Keeps Qt from making a button in a dialog the default when it gets the focus; only
        // BS_DEFAULT and BM_SETDEFAULT decide.
        pb->setAutoDefault(false);
        pb->setDefault((w->style & BS_DEFAULT) != 0);
        c->button = pb;
        QObject::connect(pb, &QPushButton::clicked, [h] { PushClicked(h); });
        return pb;
    }
    QAbstractButton* b = c->button;
    // Shared by both handlers below, and lives as long as either connection.
    auto before = std::make_shared<USHORT>(0);
    // Qt emits pressed before it toggles, so this holds the state from before the click, which
    // StateClicked needs to restore or advance it.
    QObject::connect(b, &QAbstractButton::pressed, [b, before, c] { (void)b; *before = c->QueryCheck(); });
    QObject::connect(b, &QAbstractButton::clicked, [h, before] { StateClicked(h, *before); });
    return b;
}

QWidget* CreateStatic(Window* w, QWidget* parent) {
    auto* c = new StaticCtl;
    w->ctl = c;
    ULONG kind = w->style & 0x7F;
    switch (kind) {
    case SS_TEXT: {
        auto* label = new QLabel(StaticText(w->text), parent);
        // Otherwise QLabel would guess the format and could take text with tags for rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(AlignmentOf(w->style));
        label->setWordWrap((w->style & DT_WORDBREAK) != 0);
        c->label = label;
        return label;
    }
    case SS_GROUPBOX: {
        auto* g = new QGroupBox(StaticText(w->text), parent);
        // Lets clicks through to the controls that the box surrounds.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        g->setFocusPolicy(Qt::NoFocus);
        c->group = g;
        return g;
    }
    case SS_ICON:
    case SS_SYSICON:
    case SS_BITMAP:
        return MakeImageLabel(w, c, parent);
    default:
        return MakeRectangle(kind, parent);
    }
}

}  // namespace pm
