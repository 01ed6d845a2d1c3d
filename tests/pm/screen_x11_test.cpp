// Frames on a real X server, without and with a window manager (openbox): full screen as the
// program makes it, and the system menu next to the window manager's decorations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp/cp.h"
#include "support.h"

using namespace pmtest;

namespace {
const MTITEM kFileItems[] = {{MIS_TEXT, 0, 12, "~Open...", nullptr}};
const MENUTEMPLATE kFileMenu = {1, kFileItems};
const MTITEM kBarItems[] = {{MIS_SUBMENU | MIS_TEXT, 0, 10, "~File", &kFileMenu}};
const MENUTEMPLATE kBar = {1, kBarItems};
// Frame passes 1 as the resource id together with FCF_MENU, so the id here and the one given to
// WinCreateStdWindow must stay the same.
const CPRESOURCE kResources[] = {{RT_MENU, 1, &kBar, sizeof kBar}};
// What the program hands to the object window for full screen (scroll bars: picture not scaled).
const USHORT kDecorations[] = {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL};

HMODULE Module() {
    static HMODULE hmod = 0;
    if (hmod == 0) CpRegisterModule("PMTESTSCREEN", kResources, 1, &hmod);
    return hmod;
}

// True only when the command ends with status 0: a tool that is absent, fails or is stopped after
// 10 seconds gives false.
bool Xdo(const std::string& args) { return std::system(("timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

struct Frame {
    HWND frame = 0, client = 0;
    QWidget* top = nullptr;
    Frame() {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_HORZSCROLL;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Screen", 0, Module(), 1, &client);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 480, 360, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        // The Qt window is found by its title, and only if visible, so this search has to follow
        // the WinSetWindowPos that shows the frame.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->windowTitle() == "Screen" && t->isVisible()) top = t;
        PumpUntil([this] { return top && top->windowHandle() && top->windowHandle()->isExposed(); }, 5000);
    }
    ~Frame() { WinDestroyWindow(frame); }
    // Decorated: the window manager reports frame extents other than none.
    bool Managed() const {
        std::string cmd = "timeout 5 xprop -id " + std::to_string(top->winId()) + " _NET_FRAME_EXTENTS 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        char line[256] = "";
        // For a decorated window xprop prints a line such as "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1,
        // 20, 5". A property that is not set has no '=' in its line, and four zeros mean no
        // border; both count as undecorated, as does a command without output.
        bool decorated = p && fgets(line, sizeof line, p) && strchr(line, '=') && !strstr(line, "= 0, 0, 0, 0");
        if (p) pclose(p);
        return decorated;
    }
    // The program's full screen: hide and minimise, hand the decorations to the object window,
    // show maximised; and back.
    void FullScreen(bool on) {
        WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_HIDE | SWP_MINIMIZE);
        for (USHORT id : kDecorations) {
            if (on) {
                HWND h = WinWindowFromID(frame, id);
                // Once its parent is the object window, WinWindowFromID(frame, id) no longer finds
                // the control, so its handle is kept for the way back. The identifiers differ in
                // their low four bits, which gives each its own slot. FullScreen(false) therefore
                // needs a FullScreen(true) before it.
                saved[id % 16] = h;
                WinSetParent(h, HWND_OBJECT, FALSE);
            } else {
                WinSetParent(saved[id % 16], frame, FALSE);
            }
        }
        // Sent once, after the loop, so that the frame lays itself out with the complete new set
        // of controls.
        WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
        WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_SHOW | (on ? SWP_MAXIMIZE : SWP_RESTORE));
    }
    HWND saved[16] = {};
    SWP Pos(HWND h) const {
        SWP s{};
        WinQueryWindowPos(h, &s);
        return s;
    }
    QToolButton* SystemButton() const {
        for (QMenuBar* bar : top->findChildren<QMenuBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->cornerWidget(Qt::TopLeftCorner))) return b;
        return nullptr;
    }
};

void FullScreenFillsTheScreenAndComesBack(bool underWindowManager) {
    Frame f;
    ASSERT_NE(f.top, nullptr);
    // With a window manager this returns as soon as the decorations are there. Without one it
    // waits the whole 100 ms and must still end in false, so a window manager that decorates the
    // frame in that time fails the test here.
    ASSERT_EQ(PumpUntil([&] { return f.Managed(); }, underWindowManager ? 3000 : 100), underWindowManager);
    // Taken after the decorations have settled, because this size is compared again after the
    // return from full screen.
    QRect before = f.top->geometry();
    QRect screen = f.top->screen()->geometry();
    f.FullScreen(true);
    EXPECT_TRUE(PumpUntil([&] { return f.top->geometry() == screen && f.Pos(f.client).cx == screen.width(); }, 5000))
        << "frame at " << f.top->geometry().width() << " x " << f.top->geometry().height();
    EXPECT_TRUE(f.top->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(f.Pos(f.frame).fl & (SWP_MAXIMIZE | SWP_MINIMIZE), static_cast<ULONG>(SWP_MAXIMIZE)) << "maximised, not minimised";
    EXPECT_EQ(f.Pos(f.client).cy, screen.height()) << "the client has the whole screen";
    EXPECT_TRUE(PumpUntil([&] { return !f.Managed(); }, 5000)) << "no decorations";

    f.FullScreen(false);
    EXPECT_TRUE(PumpUntil([&] { return f.top->geometry().size() == before.size(); }, 5000));
    EXPECT_EQ(f.Pos(f.frame).fl & (SWP_MAXIMIZE | SWP_MINIMIZE), 0u);
    EXPECT_EQ(f.top->windowState(), Qt::WindowNoState);
    EXPECT_TRUE(PumpUntil([&] { return f.Managed() == underWindowManager; }, 5000));
}

// The system pull-down with the program's item inserted after Maximize.
void InsertIntoSystemMenu(HWND frame) {
    HWND sys = WinWindowFromID(frame, FID_SYSMENU);
    // The system menu is a bar whose first item holds the pull-down: position 0 gives the item's
    // id, the id gives the MENUITEM, and its hwndSubMenu is the window that takes the new item.
    USHORT first = SHORT1FROMMR(WinSendMsg(sys, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), nullptr));
    MENUITEM mi{};
    WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(first, FALSE), &mi);
    SHORT pos = SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_MAXIMIZE, FALSE), nullptr));
    // The new item goes directly behind Maximize: with that at position 3 it gets 4.
    MENUITEM item{static_cast<SHORT>(pos + 1), MIS_TEXT, 0, 80, 0, 0};
    WinSendMsg(mi.hwndSubMenu, MM_INSERTITEM, &item, const_cast<char*>("~Full screen\tCtrl+F"));
}

// The text is compared as Qt stores it, with the & of the mnemonic and the tab before the
// shortcut. No popup, or one that is not a menu, gives false.
bool PopupHasItem(const QString& text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    for (QAction* a : menu->actions())
        if (a->text() == text) return true;
    return false;
}

// Waits until the popup has gone, so that the next PopupHasItem cannot find the old one.
void ClosePopup() {
    Xdo("key --delay 20 Escape");
    PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
}
}  // namespace

TEST(X11, FullScreenWithoutAWindowManager) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    FullScreenFillsTheScreenAndComesBack(false);
}

TEST(X11, WithoutAWindowManagerTheFrameShowsItsSystemButton) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    Frame f;
    ASSERT_NE(f.SystemButton(), nullptr);
    EXPECT_TRUE(f.SystemButton()->isVisible());
}

TEST(X11Wm, FullScreenUnderAWindowManager) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    FullScreenFillsTheScreenAndComesBack(true);
}

TEST(X11Wm, OneSystemButtonAndTheSystemMenuStaysReachable) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    Frame f;
    ASSERT_TRUE(PumpUntil([&] { return f.Managed(); }, 3000));
    ASSERT_NE(f.SystemButton(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !f.SystemButton()->isVisible(); }, 2000)) << "the window manager's button is the only one";
    InsertIntoSystemMenu(f.frame);
    const QString item = "&Full screen\tCtrl+F";
    std::string wid = std::to_string(f.top->winId());
    ASSERT_TRUE(Xdo("key --window " + wid + " --delay 20 shift+Escape"));
    EXPECT_TRUE(PumpUntil([&] { return PopupHasItem(item); })) << "Shift+Esc opens the system menu with the inserted item";
    ClosePopup();

    QMenuBar* bar = f.top->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // A point 10 pixels from the right end and halfway down, away from the one File item: in a bar
    // of 480 x 24 it is (470, 12). xdotool moves the pointer in screen coordinates, hence
    // mapToGlobal.
    QPoint empty = bar->mapToGlobal(QPoint(bar->width() - 10, bar->height() / 2));
    ASSERT_TRUE(Xdo("windowraise " + wid + " mousemove " + std::to_string(empty.x()) + " " + std::to_string(empty.y()) +
                    " sleep 0.1 click 3"));
    EXPECT_TRUE(PumpUntil([&] { return PopupHasItem(item); })) << "the menu bar's context menu is the system menu";
    ClosePopup();
}
