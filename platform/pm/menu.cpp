// Menus: action bars and pull-downs from menu resources, the system menu, pop-up menus,
// the MM messages, WM_INITMENU before a pull-down opens, commands posted to the owner; and
// accelerator tables.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVariant>
#include <QWindow>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// Keeps each menu as a window whose MenuData mirrors its items into a Qt menu bar or pull-down.
// BuildMenu turns a template into such windows and fills them with MM_INSERTITEM, which MenuProc
// passes to InsertItem; messages about one item find it through FindItem, and changes go to the
// stored data and the QAction together. A chosen action goes through PostCommand, which climbs the
// hwndParentMenu links to the outermost menu and posts to its owner. Qt callbacks hold handles,
// not pointers, and look the window up again. Accelerator tables are separate: resource addresses
// used as handles.
struct MenuItemData {
    MENUITEM mi{};
    std::string text;
    QAction* action = nullptr;
    // True when the action was made for this item alone; a submenu's item borrows the menuAction
    // of the submenu's QMenu, which must not be deleted with the item.
    bool ownAction = false;
};

// An action bar has bar, another menu has menu. The destructor frees the item actions here rather
// than in MenuItemData, whose copies share one action pointer; bar is left alone, as
// CreateMenuWidget hands it out as the window's widget.
struct MenuData : ControlData {
    std::vector<MenuItemData> items;
    QMenuBar* bar = nullptr;
    QMenu* menu = nullptr;
    QToolButton* sysButton = nullptr;
    // Zero for an outermost menu; set by MakeAction when the menu is hung under an item, cleared
    // when it is taken off or popped up by itself.
    HWND hwndParentMenu = 0;
    ~MenuData() override {
        for (MenuItemData& it : items)
            if (it.ownAction) delete it.action;
        delete sysButton;
        delete menu;
    }
};

MenuData* DataOf(Window* w) { return w ? dynamic_cast<MenuData*>(w->ctl) : nullptr; }

// A pull-down's Qt menu knows its menu window, for the keys pressed while it is open.
constexpr char kMenuHandle[] = "pmMenuHandle";

// Leaves existing data alone, such as an action bar's from CreateMenuWidget; other menus get their
// QMenu here.
MenuData* EnsureData(Window* w) {
    if (w->ctl == nullptr) {
        auto* md = new MenuData;
        if (!(w->style & MS_ACTIONBAR)) {
            md->menu = new QMenu;
            md->menu->setProperty(kMenuHandle, QVariant::fromValue(static_cast<qulonglong>(w->handle)));
        }
        w->ctl = md;
    }
    return DataOf(w);
}

// The window that receives the commands of a menu: the owner of its outermost menu.
Window* CommandTarget(Window* menu) {
    // The depth limit ends the climb should the links form a ring. A link to a window that no
    // longer exists makes the present menu count as outermost.
    for (int depth = 0; menu && depth < 16; ++depth) {
        MenuData* md = DataOf(menu);
        if (md == nullptr || md->hwndParentMenu == 0) return menu->owner;
        Window* up = FindWindow(md->hwndParentMenu);
        if (up == nullptr) return menu->owner;
        menu = up;
    }
    return menu ? menu->owner : nullptr;
}

void ApplyAttributes(MenuItemData& it) {
    if (it.action == nullptr) return;
    bool checked = (it.mi.afAttribute & MIA_CHECKED) != 0;
    it.action->setEnabled((it.mi.afAttribute & MIA_DISABLED) == 0);
    // An unchecked item is not checkable, so a click cannot make Qt check it; the mark follows
    // MIA_CHECKED alone.
    it.action->setCheckable(checked);
    it.action->setChecked(checked);
}

void PostCommand(HWND hwndMenu, USHORT id, USHORT afStyle) {
    Window* menu = FindWindow(hwndMenu);
    Window* target = CommandTarget(menu);
    if (target == nullptr) return;
    // MIS_SYSCOMMAND wins over MIS_HELP, and an item with neither sends WM_COMMAND. The message is
    // posted, so the program does not act on it inside Qt's click handling.
    ULONG msg = (afStyle & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (afStyle & MIS_HELP) ? WM_HELP : WM_COMMAND;
    WinPostMsg(target->handle, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void SetDisabled(MenuData* md, USHORT id, bool disabled) {
    for (MenuItemData& it : md->items) {
        if (it.mi.id != id) continue;
        it.mi.afAttribute = static_cast<USHORT>(disabled ? it.mi.afAttribute | MIA_DISABLED : it.mi.afAttribute & ~MIA_DISABLED);
        ApplyAttributes(it);
    }
}

// The system pull-down offers only what the frame's state allows: Restore while it is
// minimised or maximised (full screen counts as maximised), Minimize and Maximize unless it
// is so already. Done before WM_INITMENU, so the program may still change the items.
void UpdateSystemItems(Window* pull) {
    MenuData* pd = DataOf(pull);
    MenuData* parent = DataOf(pd ? FindWindow(pd->hwndParentMenu) : nullptr);
    Window* frame = CommandTarget(pull);
    // Only the pull-down of a frame's system menu goes on: BuildMenu gives it the id of its item,
    // SC_SYSMENU.
    if (pull->id != SC_SYSMENU || parent == nullptr || frame == nullptr || frame->cls->kind != Kind::Frame) return;
    SWP swp{};
    WinQueryWindowPos(frame->handle, &swp);
    bool minimized = (swp.fl & SWP_MINIMIZE) != 0, maximized = (swp.fl & SWP_MAXIMIZE) != 0;
    // A maximised frame offers Restore and Minimize but not Maximize; a restored one offers
    // Minimize and Maximize but not Restore.
    SetDisabled(pd, SC_RESTORE, !minimized && !maximized);
    SetDisabled(pd, SC_MINIMIZE, minimized);
    SetDisabled(pd, SC_MAXIMIZE, maximized);
}

void ConnectInitMenu(Window* sub) {
    MenuData* md = DataOf(sub);
    if (md == nullptr || md->menu == nullptr) return;
    HWND h = sub->handle;
    // WM_INITMENU is sent, not posted, so the program's changes are in place before the menu
    // shows.
    QObject::connect(md->menu, &QMenu::aboutToShow, [h] {
        Window* s = FindWindow(h);
        if (s) UpdateSystemItems(s);
        Window* target = s ? CommandTarget(s) : nullptr;
        if (target) Send(target, WM_INITMENU, MPFROMSHORT(s->id), MPFROMHWND(h));
    });
}

// Chooses the action for an item and records in ownAction who frees it. A submenu item whose
// window or QMenu cannot be had falls through to an ordinary action.
QAction* MakeAction(Window* menu, MenuItemData& it) {
    if (it.mi.afStyle & MIS_SEPARATOR) {
        auto* a = new QAction;
        a->setSeparator(true);
        it.ownAction = true;
        return a;
    }
    if ((it.mi.afStyle & MIS_SUBMENU) && it.mi.hwndSubMenu) {
        Window* sub = FindWindow(it.mi.hwndSubMenu);
        MenuData* sd = sub ? EnsureData(sub) : nullptr;
        if (sd && sd->menu) {
            sd->hwndParentMenu = menu->handle;
            sd->menu->setTitle(QtText(it.text.c_str()));
            it.ownAction = false;
            return sd->menu->menuAction();
        }
    }
    auto* a = new QAction(QtText(it.text.c_str()));
    it.ownAction = true;
    HWND h = menu->handle;
    USHORT id = it.mi.id, style = it.mi.afStyle;
    QObject::connect(a, &QAction::triggered, [h, id, style] {
        // Qt has already toggled a checkable action when this runs, so the stored attributes are
        // applied again: the program alone changes the check mark.
        if (Window* m = FindWindow(h)) {
            if (MenuData* md = DataOf(m))
                for (MenuItemData& x : md->items)
                    if (x.mi.id == id) ApplyAttributes(x);
        }
        PostCommand(h, id, style);
    });
    return a;
}

void AddToQt(MenuData* md, size_t pos) {
    // The item must already stand in items, since its place in Qt is found from the next item's
    // action; a null one appends.
    QAction* before = pos + 1 < md->items.size() ? md->items[pos + 1].action : nullptr;
    QAction* a = md->items[pos].action;
    if (md->bar) md->bar->insertAction(before, a);
    else if (md->menu) md->menu->insertAction(before, a);
}

void RemoveFromQt(MenuData* md, MenuItemData& it) {
    if (md->bar) md->bar->removeAction(it.action);
    if (md->menu) md->menu->removeAction(it.action);
}

LONG InsertItem(Window* menu, const MENUITEM* pmi, PCSZ text) {
    MenuData* md = EnsureData(menu);
    if (pmi == nullptr) return MIT_ERROR;
    MenuItemData it;
    it.mi = *pmi;
    it.text = text ? text : "";
    // A negative position or one beyond the end appends: with 3 items, -1 and 7 both give 3.
    size_t pos = (pmi->iPosition < 0 || static_cast<size_t>(pmi->iPosition) > md->items.size())
                     ? md->items.size() : static_cast<size_t>(pmi->iPosition);
    it.mi.iPosition = static_cast<SHORT>(pos);
    // The action has to exist before the item is copied into the list, and AddToQt needs the item
    // in the list, so the order is fixed.
    it.action = MakeAction(menu, it);
    md->items.insert(md->items.begin() + static_cast<long>(pos), it);
    ApplyAttributes(md->items[pos]);
    AddToQt(md, pos);
    return static_cast<LONG>(pos);
}

struct Found {
    Window* menu = nullptr;
    MenuData* data = nullptr;
    size_t index = 0;
};

// Looks through the menu's own items before any submenu, so an id here wins over the same id
// further down; depth stops a ring of submenus. f is written only on success.
bool FindItem(Window* menu, USHORT id, bool includeSub, Found* f, int depth = 0) {
    MenuData* md = DataOf(menu);
    if (md == nullptr || depth > 16) return false;
    for (size_t i = 0; i < md->items.size(); ++i) {
        if (md->items[i].mi.id == id) {
            *f = Found{menu, md, i};
            return true;
        }
    }
    if (!includeSub) return false;
    for (MenuItemData& it : md->items) {
        if (it.mi.hwndSubMenu && FindItem(FindWindow(it.mi.hwndSubMenu), id, true, f, depth + 1)) return true;
    }
    return false;
}

void DeleteItem(Found& f, bool destroySub) {
    // A copy, because the erase below ends the original while its action and submenu are still
    // needed.
    MenuItemData it = f.data->items[f.index];
    RemoveFromQt(f.data, it);
    f.data->items.erase(f.data->items.begin() + static_cast<long>(f.index));
    if (it.ownAction) delete it.action;
    // MM_DELETEITEM destroys the submenu; MM_REMOVEITEM keeps it alive and cuts its parent link,
    // so its commands then go to its own owner.
    if (destroySub && it.mi.hwndSubMenu) WinDestroyWindow(it.mi.hwndSubMenu);
    else if (Window* sub = FindWindow(it.mi.hwndSubMenu)) {
        if (MenuData* sd = DataOf(sub)) sd->hwndParentMenu = 0;
    }
    for (size_t i = 0; i < f.data->items.size(); ++i) f.data->items[i].mi.iPosition = static_cast<SHORT>(i);
}

// Builds a menu window from a template and calls itself for each submenu. The template is only
// read and its texts are copied, so it can be freed afterwards.
HWND BuildMenu(HWND hwndParent, HWND hwndOwner, PMENUTEMPLATE pmt, ULONG style, USHORT id) {
    HWND h = WinCreateWindow(hwndParent, WC_MENU, nullptr, style, 0, 0, 0, 0, hwndOwner, HWND_TOP, id, nullptr, nullptr);
    if (h == 0 || pmt == nullptr) return h;
    for (ULONG i = 0; i < pmt->cItems; ++i) {
        const MTITEM& t = pmt->paItems[i];
        MENUITEM mi{MIT_END, t.afStyle, t.afAttribute, t.id, 0, 0};
        // The submenu is built first, because MakeAction needs its window when the item goes in.
        // It sits under HWND_OBJECT and not under its menu, so WM_DESTROY has to destroy it
        // explicitly.
        if ((t.afStyle & MIS_SUBMENU) && t.pSubmenu)
            mi.hwndSubMenu = BuildMenu(HWND_OBJECT, hwndOwner, t.pSubmenu, 0, t.id);
        WinSendMsg(h, MM_INSERTITEM, &mi, const_cast<char*>(t.pszText ? t.pszText : ""));
    }
    return h;
}

// The drop-down of a frame's system menu (its first item's submenu).
QMenu* SystemPullDown(Window* frame, MenuData** psys) {
    MenuData* sd = DataOf(FindWindow(WinWindowFromID(frame->handle, FID_SYSMENU)));
    if (psys) *psys = sd;
    if (sd == nullptr || sd->items.empty()) return nullptr;
    MenuData* pd = DataOf(FindWindow(sd->items[0].mi.hwndSubMenu));
    return pd ? pd->menu : nullptr;
}

// The menu bar's empty area answers a right click with the system menu.
class BarContextMenu : public QObject {
public:
    BarContextMenu(HWND frame, QObject* parent) : QObject(parent), hwndFrame(frame) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::ContextMenu) return false;
        auto* bar = static_cast<QMenuBar*>(obj);
        auto* ce = static_cast<QContextMenuEvent*>(e);
        Window* frame = FindWindow(hwndFrame);
        // false passes the event on, so a right click on an item keeps Qt's own handling.
        if (frame == nullptr || bar->actionAt(ce->pos()) != nullptr) return false;
        return OpenSystemMenu(frame, ce->globalPos());
    }
private:
    HWND hwndFrame;
};

// Needs the frame's system menu to exist already; without it, or without a Qt bar, nothing is
// attached.
void AttachSystemButton(Window* frame, Window* bar) {
    MenuData* sd = nullptr;
    QMenu* pull = SystemPullDown(frame, &sd);
    MenuData* bd = DataOf(bar);
    if (pull == nullptr || bd == nullptr || bd->bar == nullptr) return;
    bd->bar->installEventFilter(new BarContextMenu(frame->handle, bd->bar));
    delete sd->sysButton;
    sd->sysButton = new QToolButton;
    sd->sysButton->setAutoRaise(true);
    sd->sysButton->setPopupMode(QToolButton::InstantPopup);
    sd->sysButton->setMenu(pull);
    QIcon icon = frame->widget ? frame->widget->windowIcon() : QIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_TitleBarMenuButton);
    sd->sysButton->setIcon(icon);
    bd->bar->setCornerWidget(sd->sysButton, Qt::TopLeftCorner);
    // The button is made even when it stays hidden, since UpdateSystemButton may show it later.
    sd->sysButton->setVisible(!WindowManagerRunning());
}

MRESULT SetItemAttr(Window* w, MPARAM mp1, MPARAM mp2) {
    Found f;
    if (!FindItem(w, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &f)) return MRFROMLONG(FALSE);
    USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
    MenuItemData& it = f.data->items[f.index];
    // Only bits in the mask change: mask MIA_CHECKED with data 0 clears the check mark and leaves
    // MIA_DISABLED as it was.
    it.mi.afAttribute = static_cast<USHORT>((it.mi.afAttribute & ~mask) | (data & mask));
    ApplyAttributes(it);
    return MRFROMLONG(TRUE);
}

MRESULT SetItemText(Window* w, USHORT id, PCSZ text) {
    Found f;
    if (!FindItem(w, id, false, &f)) return MRFROMLONG(FALSE);
    MenuItemData& it = f.data->items[f.index];
    it.text = text ? text : "";
    if (it.action) it.action->setText(QtText(it.text.c_str()));
    return MRFROMLONG(TRUE);
}
}  // namespace

QWidget* CreateMenuWidget(Window* w, QWidget* parentWidget) {
    if (!(w->style & MS_ACTIONBAR)) return nullptr;
    auto* md = new MenuData;
    md->bar = new QMenuBar(parentWidget);
    md->bar->setNativeMenuBar(false);
    w->ctl = md;
    return md->bar;
}

HWND CreateSystemMenu(Window* frame) {
    static const MTITEM kSysItems[] = {
        {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_RESTORE, "~Restore\tAlt+F5", nullptr},
        {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_MOVE, "~Move\tAlt+F7", nullptr},
        {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_SIZE, "~Size\tAlt+F8", nullptr},
        {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_MINIMIZE, "Mi~nimize\tAlt+F9", nullptr},
        {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_MAXIMIZE, "Ma~ximize\tAlt+F10", nullptr},
        {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
        {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_CLOSE, "~Close\tAlt+F4", nullptr},
    };
    static const MENUTEMPLATE kPull = {sizeof(kSysItems) / sizeof(kSysItems[0]), kSysItems};
    static const MTITEM kBarItem[] = {{MIS_SUBMENU | MIS_SYSCOMMAND, 0, SC_SYSMENU, "", &kPull}};
    static const MENUTEMPLATE kBar = {1, kBarItem};
    // Style 0 makes the system menu itself a QMenu with one item, whose submenu is the drop-down
    // that SystemPullDown looks up.
    return BuildMenu(frame->handle, frame->handle, &kBar, 0, FID_SYSMENU);
}

// Under a window manager its own decorations hold the window's buttons: the frame's system
// button would be a second one. The menu stays reachable from the keyboard and the menu bar.
void UpdateSystemButton(Window* frame) {
    MenuData* sd = DataOf(FindWindow(WinWindowFromID(frame->handle, FID_SYSMENU)));
    if (sd && sd->sysButton) sd->sysButton->setVisible(!WindowManagerRunning());
}

bool OpenSystemMenu(Window* frame, const QPoint& global) {
    QMenu* pull = SystemPullDown(frame, nullptr);
    if (pull == nullptr) return false;
    pull->popup(global);
    return true;
}

bool OpenMenuBar(Window* frame) {
    MenuData* bd = DataOf(FindWindow(WinWindowFromID(frame->handle, FID_MENU)));
    if (bd == nullptr || bd->bar == nullptr || !bd->bar->isVisible()) return false;
    // The first item that can be chosen becomes active; with none, false tells the caller that no
    // menu was entered.
    for (QAction* a : bd->bar->actions()) {
        if (!a->isVisible() || !a->isEnabled() || a->isSeparator()) continue;
        bd->bar->setActiveAction(a);
        return true;
    }
    return false;
}

// F1 in an open pull-down: the menus close and the help for the highlighted item (or, with
// none highlighted, for the pull-down) is asked of the help instance of the menu's owner.
bool HelpForOpenMenu(QWidget* popup) {
    // A popup that is not one of these menus has no handle in the property and gives false.
    auto* qmenu = qobject_cast<QMenu*>(popup);
    Window* menu = qmenu ? FindWindow(static_cast<HWND>(qmenu->property(kMenuHandle).toULongLong())) : nullptr;
    MenuData* md = DataOf(menu);
    Window* target = menu ? CommandTarget(menu) : nullptr;
    if (md == nullptr || target == nullptr) return false;
    USHORT id = menu->id;
    for (const MenuItemData& it : md->items)
        if (it.action != nullptr && it.action == qmenu->activeAction()) id = it.mi.id;
    // Closing one popup may uncover another, so closing repeats, up to 16 times. The id was read
    // before, while the active item was still known.
    for (int depth = 0; depth < 16 && QApplication::activePopupWidget(); ++depth) QApplication::activePopupWidget()->close();
    HWND hwndTarget = target->handle;
    if ((target = FindWindow(hwndTarget)) != nullptr) RequestHelp(target, id);
    return true;
}

bool AcceleratedItemDisabled(Window* frame, USHORT cmd) {
    Window* bar = FindWindow(WinWindowFromID(frame->handle, FID_MENU));
    Window* sys = FindWindow(WinWindowFromID(frame->handle, FID_SYSMENU));
    Found f;
    if (!((bar && FindItem(bar, cmd, true, &f)) || (sys && FindItem(sys, cmd, true, &f)))) return false;
    // A pull-down's items may be out of date until it opens, so the program gets WM_INITMENU as if
    // it were opening. The item is then searched again, because the program may have changed the
    // menu.
    if (f.menu != bar && f.menu != sys) {
        HWND hsub = f.menu->handle;
        Send(frame, WM_INITMENU, MPFROMSHORT(f.menu->id), MPFROMHWND(hsub));
        Window* again = FindWindow(hsub);
        if (again == nullptr || !FindItem(again, cmd, false, &f)) return false;
    }
    return (f.data->items[f.index].mi.afAttribute & MIA_DISABLED) != 0;
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) return nullptr;
    Found f;
    switch (msg) {
    case WM_CREATE:
        // EnsureData must come first: ConnectInitMenu connects to the QMenu it makes.
        EnsureData(w);
        ConnectInitMenu(w);
        return nullptr;
    case MM_INSERTITEM: return MRFROMLONG(InsertItem(w, static_cast<PMENUITEM>(mp1), static_cast<PCSZ>(mp2)));
    case MM_DELETEITEM:
    case MM_REMOVEITEM:
        // An unknown id changes nothing and answers with the present count; the high word of mp1
        // says whether submenus are searched too.
        if (!FindItem(w, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &f)) return MRFROMLONG(DataOf(w) ? DataOf(w)->items.size() : 0);
        DeleteItem(f, msg == MM_DELETEITEM);
        return MRFROMLONG(static_cast<LONG>(f.data->items.size()));
    case MM_QUERYITEM:
        if (!FindItem(w, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &f) || mp2 == nullptr) return MRFROMLONG(FALSE);
        *static_cast<PMENUITEM>(mp2) = f.data->items[f.index].mi;
        return MRFROMLONG(TRUE);
    case MM_SETITEM:
        if (mp2 == nullptr || !FindItem(w, static_cast<PMENUITEM>(mp2)->id, SHORT2FROMMP(mp1) != 0, &f)) return MRFROMLONG(FALSE);
        f.data->items[f.index].mi.afAttribute = static_cast<PMENUITEM>(mp2)->afAttribute;
        f.data->items[f.index].mi.hItem = static_cast<PMENUITEM>(mp2)->hItem;
        ApplyAttributes(f.data->items[f.index]);
        return MRFROMLONG(TRUE);
    case MM_QUERYITEMCOUNT: return MRFROMLONG(DataOf(w) ? static_cast<LONG>(DataOf(w)->items.size()) : 0);
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH: {
        // For the text query the high word is the buffer size, so submenus are not searched.
        if (!FindItem(w, SHORT1FROMMP(mp1), false, &f)) return MRFROMLONG(0);
        const std::string& t = f.data->items[f.index].text;
        if (msg == MM_QUERYITEMTEXTLENGTH) return MRFROMLONG(static_cast<LONG>(t.size()));
        LONG cch = 0;
        CopyText(t, SHORT2FROMMP(mp1), static_cast<char*>(mp2), &cch);
        return MRFROMLONG(cch);
    }
    case MM_SETITEMTEXT: return SetItemText(w, SHORT1FROMMP(mp1), static_cast<PCSZ>(mp2));
    case MM_ITEMPOSITIONFROMID:
        return MRFROMLONG(FindItem(w, SHORT1FROMMP(mp1), false, &f) ? static_cast<LONG>(f.index) : MIT_NONE);
    case MM_ITEMIDFROMPOSITION: {
        MenuData* md = DataOf(w);
        LONG pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
        if (md == nullptr || pos < 0 || static_cast<size_t>(pos) >= md->items.size()) return MRFROMLONG(MIT_ERROR);
        return MRFROMLONG(md->items[static_cast<size_t>(pos)].mi.id);
    }
    case MM_QUERYITEMATTR:
        if (!FindItem(w, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &f)) return MRFROMLONG(0);
        return MRFROMLONG(f.data->items[f.index].mi.afAttribute & SHORT1FROMMP(mp2));
    case MM_SETITEMATTR: return SetItemAttr(w, mp1, mp2);
    case MM_ISITEMVALID:
        return MRFROMLONG(FindItem(w, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &f) &&
                          !(f.data->items[f.index].mi.afAttribute & MIA_DISABLED));
    case MM_SETITEMHANDLE:
        if (!FindItem(w, SHORT1FROMMP(mp1), false, &f)) return MRFROMLONG(FALSE);
        f.data->items[f.index].mi.hItem = ULONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    case MM_STARTMENUMODE:
    case MM_ENDMENUMODE:
    case MM_SELECTITEM:
        return MRFROMLONG(TRUE);
    case WM_DESTROY: {
        if (MenuData* md = DataOf(w))
            for (MenuItemData& it : md->items)
                if (it.mi.hwndSubMenu) WinDestroyWindow(it.mi.hwndSubMenu);
        return nullptr;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace pm

using namespace pm;

extern "C" {

// Under a frame the menu becomes its action bar, owned by the frame; elsewhere it has no owner
// until WinPopupMenu names one.
HWND WinCreateMenu(HWND hwndParent, PMENUTEMPLATE pmt) {
    Window* parent = FindWindow(hwndParent);
    bool bar = parent && parent->cls->kind == Kind::Frame;
    HWND owner = bar ? hwndParent : 0;
    return BuildMenu(hwndParent, owner, pmt, bar ? MS_ACTIONBAR : 0, bar ? FID_MENU : 0);
}

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
    PVOID p = nullptr;
    if (DosGetResource(hmod, RT_MENU, idMenu, &p) != NO_ERROR || p == nullptr) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    auto* pmt = static_cast<PMENUTEMPLATE>(p);
    Window* frame = FindWindow(hwndFrame);
    bool bar = frame && frame->cls->kind == Kind::Frame;
    // Outside a frame the menu is built under HWND_OBJECT for a later pop-up, and takes the
    // resource id instead of FID_MENU.
    HWND h = bar ? BuildMenu(hwndFrame, hwndFrame, pmt, MS_ACTIONBAR, FID_MENU)
                 : BuildMenu(HWND_OBJECT, hwndFrame == HWND_DESKTOP ? 0 : hwndFrame, pmt, 0, static_cast<USHORT>(idMenu));
    DosFreeResource(p);
    if (bar && h) AttachSystemButton(frame, FindWindow(h));
    return h;
}

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
    Window* menu = FindWindow(hwndMenu);
    MenuData* md = DataOf(menu);
    if (md == nullptr || md->menu == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    POINTL pt{x, y};
    WinMapWindowPoints(hwndParent, HWND_DESKTOP, &pt, 1);
    // With this owner and no parent link, CommandTarget sends the commands to hwndOwner, even for
    // a menu that was a submenu.
    menu->owner = FindWindow(hwndOwner);
    md->hwndParentMenu = 0;
    QAction* at = nullptr;
    if (fs & PU_POSITIONONITEM)
        for (MenuItemData& it : md->items)
            if (it.mi.id == idItem) at = it.action;
    // Screen y runs upward here and downward in Qt: on a screen 1080 high, y 100 becomes 980. The
    // primary screen's own offset is then added.
    QPoint global(pt.x, ScreenHeight() - pt.y);
    if (QGuiApplication::primaryScreen()) global += QGuiApplication::primaryScreen()->geometry().topLeft();
    // popup returns at once; the choice arrives later as a posted message.
    md->menu->popup(global, at);
    if (at) md->menu->setActiveAction(at);   // the item under the pointer is also the selected one
    return TRUE;
}

HACCEL WinLoadAccelTable(HAB, HMODULE hmod, ULONG idAccelTable) {
    PVOID p = nullptr;
    if (DosGetResource(hmod, RT_ACCELTABLE, idAccelTable, &p) != NO_ERROR || p == nullptr) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    // The handle is the resource's address, so the resource must stay loaded until
    // WinDestroyAccelTable frees it.
    return reinterpret_cast<HACCEL>(p);
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
    Window* w = ValidWindow(hwndFrame);
    if (w == nullptr) return FALSE;
    // Only the handle is stored, and 0 takes the table away; an earlier table is not freed.
    w->haccel = haccel;
    return TRUE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame) {
    Window* w = FindWindow(hwndFrame);
    return w ? w->haccel : 0;
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
    return (haccel && DosFreeResource(reinterpret_cast<PVOID>(haccel)) == NO_ERROR) ? TRUE : FALSE;
}

}  // extern "C"
