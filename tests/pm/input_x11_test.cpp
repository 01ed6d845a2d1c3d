// Real input on an X server through xdotool: the focus after activation, after a dialog and
// after a message box, F10, F1 in an open pull-down, the scroll bars' actions and the wheel.
// Run by the test command under Xvfb; skipped on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp/cp.h"
#include "support.h"

using namespace pmtest;

namespace {
// Drives a live frame window with real X events. The tests build an xdotool command line, mostly
// with Keys or ClickAt, run it through Xdo, and then pump the Qt loop with PumpUntil until the
// recording window class has logged the expected message or the time is up. The fixture makes a
// new frame and client for each test and clears the shared log once the window is exposed; a test
// that acts again clears it in between. Input for a modal loop has to be arranged with WhenModal
// beforehand, because the call that runs the loop blocks.
const MTITEM kViewItems[] = {{MIS_TEXT, 0, 41, "Size to ~fit", nullptr}};
const MENUTEMPLATE kViewMenu = {1, kViewItems};
const MTITEM kBarItems[] = {{MIS_SUBMENU | MIS_TEXT, 0, 40, "~Window", &kViewMenu}};
const MENUTEMPLATE kBar = {1, kBarItems};
const CPRESOURCE kResources[] = {{RT_MENU, 1, &kBar, sizeof kBar}};

// Registers the resources on the first call and returns the kept handle afterwards; while the
// handle is still 0, the next call tries again. The menu's id 1 in kResources has to match the
// resource id SetUp passes to WinCreateStdWindow.
HMODULE Module() {
    static HMODULE hmod = 0;
    if (hmod == 0) CpRegisterModule("PMTESTINPUT", kResources, 1, &hmod);
    return hmod;
}

// Runs xdotool with the arguments; a hung tool fails the call, not the run.
bool Xdo(const std::string& args) {
    // The call blocks this thread until the tool ends, so Qt handles none of the input before Xdo
    // returns and callers have to pump afterwards. A missing tool gives a non-zero status too,
    // hence false. The arguments pass through the shell.
    std::string cmd = "timeout 10 xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Input for one window, whatever other programs on the server have the focus: keys go to the
// window's X window. Buttons (Qt takes the wheel only from the X server's own pointer) are
// pressed where the widget shows, with its window raised first.
std::string Wid(QWidget* w) { return std::to_string(w->window()->winId()); }

// With --window xdotool sends the events straight to that X window, so the result does not depend
// on the server's input focus.
std::string Keys(QWidget* w, const std::string& keys) { return "key --window " + Wid(w) + " --delay 20 " + keys; }

// Buttons are numbered as X does: 3 is the right button, 4 and 5 the wheel up and down, 6 and 7
// the wheel left and right. The position is worked out when the string is built, so the widget
// must already be in its final place. The short sleep lets the raise take effect before the click.
std::string ClickAt(QWidget* w, int button) {
    QPoint p = w->mapToGlobal(w->rect().center());
    return "windowraise " + Wid(w) + " mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) +
           " sleep 0.1 click " + std::to_string(button);
}

// Scroll messages carry the position in the low half of mp2 and the command in the high half, so
// only the high half is compared.
int CountOf(ULONG msg, USHORT cmd) {
    int n = 0;
    for (const Received& r : LogOf(msg))
        if (SHORT2FROMMP(r.mp2) == cmd) ++n;
    return n;
}

// Key-up messages are left out, so the release of a key pressed earlier cannot pass for typing.
// The window is compared as well: a character that went to the frame or a dialog does not count.
bool CharReached(HWND client, char c) {
    for (const Received& r : LogOf(WM_CHAR))
        if (r.hwnd == client && !(SHORT1FROMMP(r.mp1) & KC_KEYUP) && SHORT1FROMMP(r.mp2) == static_cast<USHORT>(c)) return true;
    return false;
}

struct X11Input : testing::Test {
    HWND frame = 0, client = 0;
    void SetUp() override {
        // The skip leaves SetUp at once with both handles still 0, and the test body does not run.
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_HORZSCROLL;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Input", 0, Module(), 1, &client);
        ASSERT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 100, 100, 480, 360, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        QWidget* top = Widget(frame);
        // Clicks and keys need a window the server has really mapped, so nothing is sent before it
        // is exposed.
        ASSERT_TRUE(PumpUntil([top] { return top->windowHandle() && top->windowHandle()->isExposed(); }, 5000));
        PumpUntil([top] { return top->isActiveWindow(); }, 2000);   // other programs may take it back at once
        Log().clear();
    }
    void TearDown() override {
        // TearDown also runs after a skip, when no frame was made.
        if (frame) WinDestroyWindow(frame);
        Pump(20);
    }
    // Finds the frame's widget by title and visibility; the handle plays no part in the search. It
    // therefore relies on one visible top-level window being titled "Input", and gives null while
    // the frame is hidden.
    static QWidget* Widget(HWND hwnd) {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->windowTitle() == "Input") return t;
        (void)hwnd;
        return nullptr;
    }
    QScrollBar* Bar(Qt::Orientation o) {
        for (QScrollBar* b : Widget(frame)->findChildren<QScrollBar*>())
            if (b->orientation() == o) return b;
        return nullptr;
    }
};

// The first item describes the dialog's frame and the second its button. BS_DEFAULT is what lets
// Return end the dialog with DID_OK. The count in kDlg has to follow this array.
const DLGTITEM kDlgItems[] = {
    {WC_FRAME, "Question", FS_DLGBORDER, 0, 0, 160, 60, 350, FCF_TITLEBAR | FCF_DLGBORDER, nullptr},
    {WC_BUTTON, "~OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 6, 40, 14, DID_OK, 0, nullptr},
};
const DLGTEMPLATE kDlg = {2, kDlgItems};
}  // namespace

TEST_F(X11Input, TypedKeysReachTheClientAfterActivationAndAfterADialog) {
    ASSERT_TRUE(Xdo(Keys(Widget(frame), "a")));
    EXPECT_TRUE(PumpUntil([&] { return CharReached(client, 'a'); })) << "no click needed before typing";

    HWND dlg = WinCreateDlg(HWND_DESKTOP, client, nullptr, &kDlg, nullptr);
    WhenModal([](QWidget* w) { Xdo(Keys(w, "Return")); });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
    WinDestroyWindow(dlg);
    // Drops what the dialog and the first key logged, so that only the new key can satisfy the
    // last check.
    Log().clear();
    PumpUntil([&] { return Widget(frame)->isActiveWindow(); }, 2000);
    ASSERT_TRUE(Xdo(Keys(Widget(frame), "b")));
    EXPECT_TRUE(PumpUntil([&] { return CharReached(client, 'b'); })) << "the client has the focus again after the dialog";
}

TEST_F(X11Input, F10OpensTheMenuBar) {
    ASSERT_TRUE(Xdo(Keys(Widget(frame), "F10")));
    EXPECT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_FALSE(LogOf(WM_INITMENU).empty()) << "the first pull-down was initialised for the client";
    Xdo("key --delay 20 Escape");   // the open menu has the keyboard
    // Waits for the menu to go, since an open popup would take the keyboard from whatever follows.
    PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
}

// F1 on a highlighted item of an open pull-down asks the frame's help instance for that item.
TEST_F(X11Input, F1OnAHighlightedMenuItemAsksForItsHelp) {
    // The help instance is an object window of the recording class, so its request lands in the
    // same log and is told apart by its handle.
    HWND help = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    PmSetHelpInstance(frame, help);
    // Alt+W is the mnemonic of "~Window", the bar's only entry.
    ASSERT_TRUE(Xdo(Keys(Widget(frame), "alt+w")));
    ASSERT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    // The pull-down has a single item, so Down ends on item 41 whether or not opening the menu had
    // already highlighted it.
    Xdo("key --delay 40 Down F1");   // the open menu has the keyboard
    EXPECT_TRUE(PumpUntil([] { return !LogOf(HM_PMHELPREQUEST).empty(); })) << "F1 reached the help instance";
    // A failed EXPECT does not stop the test, and indexing an empty log would be undefined.
    if (!LogOf(HM_PMHELPREQUEST).empty()) {
        EXPECT_EQ(LogOf(HM_PMHELPREQUEST)[0].hwnd, help);
        EXPECT_EQ(HWNDFROMMP(LogOf(HM_PMHELPREQUEST)[0].mp1), frame);
        EXPECT_EQ(SHORT1FROMMP(LogOf(HM_PMHELPREQUEST)[0].mp2), 41) << "the highlighted item's help";
    }
    EXPECT_TRUE(PumpUntil([] { return QApplication::activePopupWidget() == nullptr; })) << "the menu closed";
    if (QApplication::activePopupWidget()) Xdo("key --delay 20 Escape Escape");
    // Detached first, so the frame does not keep the handle of a destroyed window.
    PmSetHelpInstance(frame, 0);
    WinDestroyWindow(help);
}

// Without a window manager nobody else hands the keyboard back: keys go where the X focus is.
TEST_F(X11Input, KeysTypedAfterAMessageBoxReachTheClient) {
    WinSetFocus(HWND_DESKTOP, client);
    WhenModal([](QWidget* w) { Xdo(Keys(w, "Return")); });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Error printing image.", "Lumivane", 0, MB_OK | MB_ICONHAND),
              static_cast<ULONG>(MBID_OK));
    Log().clear();
    EXPECT_TRUE(PumpUntil([&] { return Widget(frame)->isActiveWindow(); }, 2000)) << "the owner's window is active again";
    Pump(100);
    // Without --window the key goes wherever the server's focus is, so this also proves that the X
    // focus came back, which Keys would not show.
    ASSERT_TRUE(Xdo("key --delay 20 b"));
    EXPECT_TRUE(PumpUntil([&] { return CharReached(client, 'b'); })) << "the client has the keyboard again";
}

// Each action of the bar reaches the owner, and the thumb stays where the owner put it.
TEST_F(X11Input, EveryScrollBarActionIsReportedAndTheOwnerMovesTheThumb) {
    HWND vs = WinWindowFromID(frame, FID_VERTSCROLL);
    // Range 0 to 100 with the thumb at 50, which leaves room for a move either way to be noticed.
    WinSendMsg(vs, SBM_SETSCROLLBAR, MPFROMSHORT(50), MPFROM2SHORT(0, 100));
    WinSendMsg(vs, SBM_SETTHUMBSIZE, MPFROM2SHORT(20, 120), nullptr);
    QScrollBar* bar = Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    // The open context menu has the keyboard: its first or third item.
    const std::string kPick1 = " sleep 0.3 key --delay 40 Down Return", kPick3 = " sleep 0.3 key --delay 40 Down Down Down Return";
    struct Case { const char* what; std::string input; ULONG msg; USHORT cmd; };
    const Case cases[] = {
        {"wheel down on the bar", ClickAt(bar, 5), WM_VSCROLL, SB_LINEDOWN},
        {"wheel up on the bar", ClickAt(bar, 4), WM_VSCROLL, SB_LINEUP},
        {"context menu: Scroll here", ClickAt(bar, 3) + kPick1, WM_VSCROLL, SB_SLIDERPOSITION},
        {"context menu: Bottom", ClickAt(bar, 3) + kPick3, WM_VSCROLL, SB_SLIDERPOSITION},
    };
    for (const Case& c : cases) {
        Log().clear();
        ASSERT_TRUE(Xdo(c.input)) << c.what;
        EXPECT_TRUE(PumpUntil([&] { return CountOf(c.msg, c.cmd) > 0; })) << c.what;
        Pump(50);
        // The recording owner answers no scroll message by moving the thumb, so both the control's
        // own position and the Qt widget must still be at 50.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vs, SBM_QUERYPOS, nullptr, nullptr)), 50) << c.what;
        EXPECT_EQ(bar->value(), 50) << c.what << ": the bar did not move itself";
    }
    Log().clear();
    // Three Downs pass "Scroll here" and "Top" and land on "Bottom"; separators are stepped over.
    ASSERT_TRUE(Xdo(ClickAt(bar, 3) + kPick3));
    ASSERT_TRUE(PumpUntil([&] { return CountOf(WM_VSCROLL, SB_SLIDERPOSITION) > 0; }));
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_VSCROLL).front().mp2), 100) << "Bottom reports the end of the range";
    WinSendMsg(vs, SBM_SETPOS, MPFROMSHORT(70), nullptr);
    EXPECT_EQ(bar->value(), 70) << "the owner's SBM_SETPOS moves the thumb";
}

TEST_F(X11Input, WheelOverTheClientArrivesAsLineSteps) {
    QWidget* clientWidget = nullptr;
    // The frame is 480 by 360, so scroll bars and title bar are too thin to pass the size test. If
    // several widgets pass, the last one found is used.
    for (QWidget* w : Widget(frame)->findChildren<QWidget*>())
        if (w->isVisible() && w->width() > 300 && w->height() > 200 && !qobject_cast<QMenuBar*>(w)) clientWidget = w;
    ASSERT_NE(clientWidget, nullptr);
    int lines = QApplication::wheelScrollLines();
    struct Case { const char* what; std::string input; ULONG msg; USHORT cmd; };
    // Shift is pressed and released within one command, so it is not left held for the next case.
    const Case cases[] = {
        {"wheel down", ClickAt(clientWidget, 5), WM_VSCROLL, SB_LINEDOWN},
        {"wheel up", ClickAt(clientWidget, 4), WM_VSCROLL, SB_LINEUP},
        {"Shift and wheel down", "keydown shift " + ClickAt(clientWidget, 5) + " keyup shift", WM_HSCROLL, SB_LINERIGHT},
        {"horizontal wheel right", ClickAt(clientWidget, 7), WM_HSCROLL, SB_LINERIGHT},
        {"horizontal wheel left", ClickAt(clientWidget, 6), WM_HSCROLL, SB_LINELEFT},
    };
    for (const Case& c : cases) {
        Log().clear();
        ASSERT_TRUE(Xdo(c.input)) << c.what;
        // SB_ENDSCROLL closes the series of line steps; counting before it arrives could miss some
        // of them.
        EXPECT_TRUE(PumpUntil([&] { return CountOf(c.msg, SB_ENDSCROLL) > 0; })) << c.what;
        // One wheel notch gives as many line messages as Qt's setting says: with 3 lines, one
        // click of button 5 must log exactly three SB_LINEDOWN.
        EXPECT_EQ(CountOf(c.msg, c.cmd), lines) << c.what;
        for (const Received& r : LogOf(c.msg)) EXPECT_EQ(r.hwnd, client) << c.what;
    }
}

// Under a window manager, with keys to whatever window has the X focus, as a user types.
struct X11WmInput : X11Input {};

TEST_F(X11WmInput, KeysReachTheClientAgainAfterADialogEnds) {
    HWND dlg = WinCreateDlg(HWND_DESKTOP, client, nullptr, &kDlg, nullptr);
    WhenModal([](QWidget* w) {
        // The key has no target window, so it must wait until the dialog is active or it would go
        // to another window.
        PumpUntil([w] { return w->isActiveWindow(); }, 3000);
        Xdo("key --delay 20 Escape");
    });
    // The template has no cancel button; Escape alone has to yield DID_CANCEL.
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
    WinDestroyWindow(dlg);
    Log().clear();
    PumpUntil([&] { return Widget(frame)->isActiveWindow(); }, 3000);
    // Qt may call the window active before the window manager has finished moving the focus, hence
    // the extra time.
    Pump(200);
    ASSERT_TRUE(Xdo("key --delay 20 b"));
    EXPECT_TRUE(PumpUntil([&] { return CharReached(client, 'b'); })) << "the main window has the keyboard again";
}

TEST_F(X11WmInput, KeysReachTheClientAgainAfterAMessageBoxEnds) {
    WinSetFocus(HWND_DESKTOP, client);
    WhenModal([](QWidget* w) {
        // As with the dialog, Return follows the X focus and must not be sent before the box has
        // it.
        PumpUntil([w] { return w->isActiveWindow(); }, 3000);
        Xdo("key --delay 20 Return");
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "Error printing image.", "Lumivane", 0, MB_OK | MB_ICONHAND),
              static_cast<ULONG>(MBID_OK));
    Log().clear();
    PumpUntil([&] { return Widget(frame)->isActiveWindow(); }, 3000);
    Pump(200);
    ASSERT_TRUE(Xdo("key --delay 20 b"));
    EXPECT_TRUE(PumpUntil([&] { return CharReached(client, 'b'); })) << "the main window has the keyboard again";
}
