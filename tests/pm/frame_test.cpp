// The standard frame: menu bar from a resource, the formatting protocol with a subclass that
// reserves a strip at the bottom, WinCalcFrameRect both ways, menu messages and the system
// menu, WM_INITMENU, commands from menus and accelerators, scroll bar notifications.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <sys/stat.h>

#include "platform/cp/cp.h"
#include "support.h"

using namespace pmtest;

namespace {
// Item ids double as command ids: choosing Open posts 12. In the bar below, 10 is the pull-down
// that WM_INITMENU reports, and 80 is the disabled item that a later test moves.
const MTITEM kFileItems[] = {
    {MIS_TEXT, 0, 12, "~Open...\tCtrl+O", nullptr},
    {MIS_TEXT, 0, 14, "~Save", nullptr},
};
const MENUTEMPLATE kFileMenu = {2, kFileItems};
const MTITEM kBarItems[] = {
    {MIS_SUBMENU | MIS_TEXT, 0, 10, "~File", &kFileMenu},
    {MIS_TEXT, MIA_DISABLED, 80, "~Full screen\tCtrl+F", nullptr},
};
const MENUTEMPLATE kBar = {2, kBarItems};
// Both cases of the letter map to command 12, so Shift or Caps Lock makes no difference. Sharing
// the id with the Open item is what lets a disabled item switch off its accelerator.
const ACCEL kAccels[] = {{AF_CHAR | AF_CONTROL, 'o', 12}, {AF_CHAR | AF_CONTROL, 'O', 12}};
const ACCELTABLE kAccelTable = {2, 0, kAccels};
const CPRESOURCE kResources[] = {
    {RT_MENU, 1, &kBar, sizeof kBar},
    {RT_ACCELTABLE, 1, &kAccelTable, sizeof kAccelTable},
};

HMODULE Module() {
    static HMODULE hmod = 0;
    if (hmod == 0) CpRegisterModule("PMTESTFRAME", kResources, 2, &hmod);
    return hmod;
}

constexpr LONG kStrip = 17;
// The procedure that StripFrameProc hands every message to first; it must hold the result of
// WinSubclassWindow before the subclass can work.
PFNWP framePrevious = nullptr;

// True only when a window with id 1 is found and the frame is its parent, not merely its owner.
bool StripShown(HWND frame) {
    HWND status = WinWindowFromID(frame, 1);
    return status && WinQueryWindow(status, QW_PARENT) == frame;
}

// A frame subclass that keeps a strip of kStrip pels for the window with id 1.
MRESULT StripFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The frame's own procedure runs first, because each case below adjusts its answer: the
    // control count, the rectangle or the filled SWP array.
    MRESULT r = framePrevious(hwnd, msg, mp1, mp2);
    HWND status = 0;
    // Looks among the frame's children on every message, so moving the strip to another parent
    // turns the subclass off at once and moving it back turns it on, with no flag to keep in step.
    for (HWND h = WinQueryWindow(hwnd, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        if (WinQueryWindowUShort(h, QWS_ID) == 1) status = h;
    if (status == 0) return r;
    switch (msg) {
    // The count sizes the array that WM_FORMATFRAME fills, so it must grow by the one entry added
    // there; otherwise that entry would be written past the end.
    case WM_QUERYFRAMECTLCOUNT: return MRFROMLONG(LONGFROMMR(r) + 1);
    case WM_CALCFRAMERECT: {
        auto* rc = static_cast<PRECTL>(mp1);
        // When mp2 is set, a frame rectangle is being turned into a client rectangle and the
        // bottom rises by 17. Otherwise the way is reversed and it drops by 17, so the two
        // directions cancel out.
        rc->yBottom += SHORT1FROMMP(mp2) ? kStrip : -kStrip;
        return r;
    }
    case WM_FORMATFRAME: {
        auto* swp = static_cast<PSWP>(mp1);
        LONG n = LONGFROMMR(r);
        for (LONG i = 0; i < n; ++i) {
            USHORT id = WinQueryWindowUShort(swp[i].hwnd, QWS_ID);
            // Raising y by 17 and shortening cy by 17 keeps the top edges of the client and the
            // vertical bar in place. The horizontal bar below is only moved, as its height is
            // fixed.
            if (id == FID_CLIENT || id == FID_VERTSCROLL) { swp[i].y += kStrip; swp[i].cy -= kStrip; }
            if (id == FID_HORZSCROLL) swp[i].y += kStrip;
        }
        SWP frame;
        WinQueryWindowPos(hwnd, &frame);
        // Takes the first free slot after the frame's n entries. The height is that of the scroll
        // bar plus 17, so the window reaches up behind the bar and is placed at HWND_BOTTOM to
        // stay behind it. The SWP fields run cy, cx, y, x after the flags, which is easy to get
        // the wrong way round.
        swp[n] = SWP{swp[0].fl | SWP_ZORDER, WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL) + kStrip,
                     frame.cx - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER),
                     WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), HWND_BOTTOM, status, 0, 0};
        return MRFROMLONG(n + 1);
    }
    default:
        return r;
    }
}

// Each test starts with a shown 400 by 300 frame whose menu and accelerators are loaded with
// resource id 1. The log is cleared last, so messages from creating and showing the window do not
// count.
struct FrameFixture : testing::Test {
    HWND frame = 0, client = 0;
    void SetUp() override {
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_HORZSCROLL |
                    FCF_ACCELTABLE;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Test", 0, Module(), 1, &client);
        ASSERT_NE(frame, 0u);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        Log().clear();
    }
    void TearDown() override { WinDestroyWindow(frame); }
    SWP PosOf(HWND h) {
        SWP s{};
        WinQueryWindowPos(h, &s);
        return s;
    }
    QMenuBar* Bar() { return qobject_cast<QMenuBar*>(QApplication::topLevelWidgets().isEmpty() ? nullptr : FindBar()); }
    // Finds the first visible menu bar in the application's windows, or null. Hidden bars are
    // passed over.
    QMenuBar* FindBar() {
        for (QWidget* t : QApplication::topLevelWidgets())
            for (QMenuBar* b : t->findChildren<QMenuBar*>())
                if (b->isVisible()) return b;
        return nullptr;
    }
};
}  // namespace

TEST_F(FrameFixture, SubclassReservesAStripBelowTheScrollBar) {
    LONG plainCount = LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr));
    SWP clientBefore = PosOf(client);
    framePrevious = WinSubclassWindow(frame, StripFrameProc);
    HWND status = WinCreateWindow(frame, RecordingClass(), nullptr, WS_VISIBLE, 0, 0, 0, 0, frame, HWND_BOTTOM, 1, nullptr, nullptr);
    // The strip window is created with no size, and nothing has laid it out yet. WM_UPDATEFRAME
    // makes the frame format its controls again, this time through the subclass.
    WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);

    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), plainCount + 1);
    SWP c = PosOf(client), hs = PosOf(WinWindowFromID(frame, FID_HORZSCROLL)), st = PosOf(status);
    LONG cyH = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    EXPECT_EQ(c.cy, clientBefore.cy - kStrip);
    EXPECT_EQ(c.y, clientBefore.y + kStrip);
    EXPECT_EQ(hs.y, kStrip);
    EXPECT_EQ(st.y, 0);
    EXPECT_EQ(st.cy, cyH + kStrip);
    EXPECT_EQ(st.cx, 400);
    EXPECT_EQ(WinQueryWindow(frame, QW_BOTTOM), status) << "the strip lies behind the other controls";

    // The same rectangle goes to client form and back. Both directions pass through the subclass,
    // so a wrong sign in either would leave the bottom edge off 0.
    RECTL r{0, 0, 400, 300};
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
    EXPECT_EQ(r.yBottom, c.y);
    EXPECT_EQ(r.yTop - r.yBottom, c.cy);
    EXPECT_EQ(r.xRight - r.xLeft, c.cx);
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
    EXPECT_EQ(r.xLeft, 0);
    EXPECT_EQ(r.yBottom, 0);
    EXPECT_EQ(r.xRight, 400);
    EXPECT_EQ(r.yTop, 300);

    // Under HWND_OBJECT the strip is no longer a child of the frame, so the subclass steps aside,
    // but the window lives on and can be put back further down.
    WinSetParent(status, HWND_OBJECT, FALSE);
    WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
    EXPECT_EQ(PosOf(client).cy, clientBefore.cy) << "without the strip the client gets its height back";
    EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, nullptr, nullptr)), plainCount);
    WinSetParent(status, frame, FALSE);
    WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
    EXPECT_EQ(PosOf(client).cy, clientBefore.cy - kStrip);
    EXPECT_TRUE(StripShown(frame));

    WinSetWindowPos(frame, 0, 0, 0, 500, 350, SWP_SIZE);
    EXPECT_EQ(PosOf(status).cx, 500) << "a resize formats the frame again";
    // The height taken by everything except the client must not change with the frame. For
    // example, a client 223 high in a frame of 300 leaves 77, so in a frame of 350 it must be 273.
    EXPECT_EQ(PosOf(client).cy, 350 - (300 - (clientBefore.cy - kStrip)));
    WinDestroyWindow(status);
}

TEST_F(FrameFixture, ItemMovesFromTheMenuBarIntoTheSystemMenu) {
    HWND menu = WinWindowFromID(frame, FID_MENU), sys = WinWindowFromID(frame, FID_SYSMENU);
    ASSERT_TRUE(menu && sys);
    MENUITEM mi;
    // The system menu is itself a bar with one item at position 0; its commands are in the
    // pull-down attached to that item, so the submenu handle is fetched first.
    USHORT first = SHORT1FROMMR(WinSendMsg(sys, MM_ITEMIDFROMPOSITION, MPFROMSHORT(0), nullptr));
    ASSERT_TRUE(WinSendMsg(sys, MM_QUERYITEM, MPFROM2SHORT(first, FALSE), &mi));
    HWND pull = mi.hwndSubMenu;
    ASSERT_NE(pull, 0u);
    MENUITEM item;
    char text[256];
    // The item's data and text must be read before MM_DELETEITEM, since they are needed again to
    // insert it elsewhere. The limit of 255 fits the 256-byte buffer.
    ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(80, FALSE), &item));
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(80, 255), text);
    WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(80, FALSE), nullptr);
    // The place is worked out from where Maximize stands, so the moved item comes right after it
    // whatever else the pull-down holds.
    item.iPosition = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(pull, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_MAXIMIZE, FALSE), nullptr)) + 1);
    WinSendMsg(pull, MM_INSERTITEM, &item, text);

    EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(80, FALSE), nullptr)), MIT_NONE);
    LONG maxPos = LONGFROMMR(WinSendMsg(pull, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(SC_MAXIMIZE, FALSE), nullptr));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(pull, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(80, FALSE), nullptr)), maxPos + 1);
    // TRUE in the second short extends the search to submenus, so this covers the pull-downs under
    // the bar too. The same flag lets the next check find item 80 through the system menu.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(80, TRUE), MPFROMSHORT(MIA_DISABLED))), 0)
        << "gone from the bar";
    EXPECT_TRUE(WinSendMsg(sys, MM_QUERYITEMATTR, MPFROM2SHORT(80, TRUE), MPFROMSHORT(MIA_DISABLED)));
    char moved[256];
    WinSendMsg(pull, MM_QUERYITEMTEXT, MPFROM2SHORT(80, 255), moved);
    EXPECT_STREQ(moved, "~Full screen\tCtrl+F");
    // The first value is the mask and the second the new state: MIA_DISABLED with 0 clears that
    // one bit. It is set through the outer menu and read back from the pull-down to show that both
    // reach the same item.
    WinSendMsg(sys, MM_SETITEMATTR, MPFROM2SHORT(80, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    EXPECT_FALSE(WinSendMsg(pull, MM_QUERYITEMATTR, MPFROM2SHORT(80, FALSE), MPFROMSHORT(MIA_DISABLED)));
}

TEST_F(FrameFixture, OpeningAPullDownSendsInitMenuAndItsItemsPostCommands) {
    QMenuBar* bar = FindBar();
    ASSERT_NE(bar, nullptr);
    QMenu* file = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu()) file = a->menu();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(60, 60));
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_INITMENU).empty(); }));
    EXPECT_EQ(LogOf(WM_INITMENU)[0].hwnd, client);
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_INITMENU)[0].mp1), 10);
    file->actions()[0]->trigger();
    file->hide();
    // The command arrives through the queue, not within trigger(), so the test has to pump before
    // it looks.
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_COMMAND)[0].mp1), 12);
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_COMMAND)[0].mp2), CMDSRC_MENU);
}

TEST_F(FrameFixture, AcceleratorPostsItsCommandUnlessTheItemIsDisabled) {
    QWidget* top = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->windowTitle() == "Test") top = t;
    ASSERT_NE(top, nullptr);
    top->activateWindow();
    // Accelerators are tried on keys that go to the focused window, so the client must have the
    // focus before any key is sent.
    WinSetFocus(HWND_DESKTOP, client);
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_COMMAND)[0].mp1), 12);
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_COMMAND)[0].mp2), CMDSRC_ACCELERATOR);
    EXPECT_FALSE(LogOf(WM_INITMENU).empty()) << "the pull-down is brought up to date first";

    Log().clear();
    WinSendMsg(WinWindowFromID(frame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(12, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    // Nothing is expected to arrive, so there is no condition to wait for; a short pump gives a
    // wrong command the chance to show up.
    Pump(50);
    EXPECT_TRUE(LogOf(WM_COMMAND).empty());
    // A disabled item still swallows its key: the press of 'o' must not reach the client as a
    // character. Releases are let through.
    for (const Received& r : LogOf(WM_CHAR))
        EXPECT_TRUE((SHORT1FROMMP(r.mp1) & KC_KEYUP) || SHORT1FROMMP(r.mp2) != 'o') << "the key press was taken as an accelerator";
}

TEST_F(FrameFixture, ScrollBarReportsActionsAndLeavesThePositionToTheOwner) {
    HWND vs = WinWindowFromID(frame, FID_VERTSCROLL);
    // With 100 of 500 visible, the last position is 500 - 100 = 400, which matches the range set
    // next. That maximum also serves to pick out the right Qt scroll bar below.
    WinSendMsg(vs, SBM_SETTHUMBSIZE, MPFROM2SHORT(100, 500), nullptr);
    WinSendMsg(vs, SBM_SETSCROLLBAR, MPFROMSHORT(40), MPFROM2SHORT(0, 400));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vs, SBM_QUERYPOS, nullptr, nullptr)), 40);
    EXPECT_EQ(SHORT2FROMMR(WinSendMsg(vs, SBM_QUERYRANGE, nullptr, nullptr)), 400);
    QScrollBar* bar = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        for (QScrollBar* b : t->findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Vertical && b->maximum() == 400) bar = b;
    ASSERT_NE(bar, nullptr);
    struct Case { QAbstractSlider::SliderAction action; USHORT cmd; };
    for (Case k : {Case{QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN}, Case{QAbstractSlider::SliderPageStepSub, SB_PAGEUP}}) {
        Log().clear();
        // Acts on the Qt bar as a click would. The owner gets exactly one WM_VSCROLL and the
        // position must still be 40, because moving the thumb is left to the program.
        bar->triggerAction(k.action);
        ASSERT_EQ(LogOf(WM_VSCROLL).size(), 1u);
        EXPECT_EQ(LogOf(WM_VSCROLL)[0].hwnd, client);
        EXPECT_EQ(SHORT1FROMMP(LogOf(WM_VSCROLL)[0].mp1), FID_VERTSCROLL);
        EXPECT_EQ(SHORT2FROMMP(LogOf(WM_VSCROLL)[0].mp2), k.cmd);
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vs, SBM_QUERYPOS, nullptr, nullptr)), 40) << "the bar did not move itself";
    }
}

TEST_F(FrameFixture, FrameTextIsTheWindowTitle) {
    WinSetWindowText(frame, "Lumivane - A.BMP");
    char buf[64];
    WinQueryWindowText(frame, sizeof buf, buf);
    EXPECT_STREQ(buf, "Lumivane - A.BMP");
    bool found = false;
    for (QWidget* t : QApplication::topLevelWidgets()) found |= t->windowTitle() == "Lumivane - A.BMP";
    EXPECT_TRUE(found);
    std::string dir = PM_SCREENSHOT_DIR;
    // The result is ignored because the folder may already exist; if it could not be made, saving
    // the image below fails the test.
    mkdir(dir.c_str(), 0755);
    EXPECT_TRUE(PmSaveWindowImage(frame, (dir + "/pm_frame.png").c_str()));
}

TEST_F(FrameFixture, HelpCommandsGoToTheFramesHelpInstance) {
    HWND help = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    PmSetHelpInstance(frame, help);
    Log().clear();
    // One help command is posted as WM_COMMAND and one as WM_SYSCOMMAND, so both routes are
    // covered. Posted messages keep their order, so once the second has arrived the first has been
    // handled too.
    WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(SC_HELPINDEX), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_HELPEXTENDED), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ASSERT_TRUE(PumpUntil([] { return !LogOf(HM_EXT_HELP).empty(); }));
    ASSERT_EQ(LogOf(HM_HELP_INDEX).size(), 1u);
    EXPECT_EQ(LogOf(HM_HELP_INDEX)[0].hwnd, help);
    EXPECT_EQ(HWNDFROMMP(LogOf(HM_EXT_HELP)[0].mp1), frame);
    EXPECT_TRUE(LogOf(WM_COMMAND).empty()) << "the client does not see the help manager's commands";
    WinDestroyWindow(help);
}

namespace {
// Opens the system pull-down as a user does (Shift+Esc) and reads which items it offers.
struct SysItems {
    // These start false and are set only from items found in the menu, so a pull-down that did not
    // open reads as offering nothing.
    bool restore = false, minimize = false, maximize = false;
};

SysItems OpenSystemMenu(HWND client) {
    SysItems s;
    WinSetFocus(HWND_DESKTOP, client);
    if (!PumpUntil([] { return QApplication::focusWidget() != nullptr; })) return s;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape, Qt::ShiftModifier);
    auto* pull = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pull == nullptr) return s;
    for (QAction* a : pull->actions()) {
        // Items are matched by the start of their text, mnemonic included, because an accelerator
        // label may follow it.
        if (a->text().startsWith("&Restore")) s.restore = a->isEnabled();
        if (a->text().startsWith("Mi&nimize")) s.minimize = a->isEnabled();
        if (a->text().startsWith("Ma&ximize")) s.maximize = a->isEnabled();
    }
    // The popup must be closed, or the next opening would send its key to this one.
    pull->close();
    return s;
}
}  // namespace

TEST_F(FrameFixture, SystemMenuOffersOnlyWhatTheWindowStateAllows) {
    // The window state may settle only after events have been handled, so each change is awaited
    // before the menu is opened.
    ASSERT_TRUE(PumpUntil([&] { return (PosOf(frame).fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) == 0; }));
    SysItems normal = OpenSystemMenu(client);
    EXPECT_FALSE(normal.restore) << "a normal window has nothing to restore";
    EXPECT_TRUE(normal.minimize);
    EXPECT_TRUE(normal.maximize);

    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return (PosOf(frame).fl & SWP_MAXIMIZE) != 0; }));
    SysItems maximized = OpenSystemMenu(client);
    EXPECT_TRUE(maximized.restore);
    EXPECT_TRUE(maximized.minimize);
    EXPECT_FALSE(maximized.maximize);

    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return (PosOf(frame).fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) == 0; }));
    EXPECT_FALSE(OpenSystemMenu(client).restore) << "restored, it is normal again";
}

namespace {
// Filled by SysCommandRecorder and emptied before each key, so the first entry belongs to the key
// just sent.
std::vector<USHORT> sysCommands;
PFNWP sysPrevious = nullptr;

// Keeps the frame's system commands instead of carrying them out.
MRESULT SysCommandRecorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_SYSCOMMAND) return sysPrevious(hwnd, msg, mp1, mp2);
    // The command stops here and is not passed on. Otherwise Alt+F4 would act on the frame itself,
    // and the later keys would meet a window that was closed, moved or minimized.
    sysCommands.push_back(SHORT1FROMMP(mp1));
    return nullptr;
}
}  // namespace

TEST_F(FrameFixture, AltFunctionKeysAreTheSystemMenusItems) {
    sysPrevious = WinSubclassWindow(frame, SysCommandRecorder);
    sysCommands.clear();
    WinSetFocus(HWND_DESKTOP, client);
    ASSERT_TRUE(PumpUntil([] { return QApplication::focusWidget() != nullptr; }));
    const struct {
        Qt::Key key;
        USHORT cmd;
    } keys[] = {{Qt::Key_F4, SC_CLOSE}, {Qt::Key_F5, SC_RESTORE}, {Qt::Key_F7, SC_MOVE},
                {Qt::Key_F8, SC_SIZE}, {Qt::Key_F9, SC_MINIMIZE}, {Qt::Key_F10, SC_MAXIMIZE}};
    for (const auto& k : keys) {
        // Entries are cleared for each key, and the check on the first one is guarded so that a
        // missing command fails the test without reading an empty vector.
        sysCommands.clear();
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_TRUE(PumpUntil([] { return !sysCommands.empty(); }, 1000)) << "Alt+F" << (k.key - Qt::Key_F1 + 1);
        if (!sysCommands.empty()) {
            EXPECT_EQ(sysCommands[0], k.cmd) << "Alt+F" << (k.key - Qt::Key_F1 + 1);
        }
    }
    // The program may take an item away; its key goes with it. Without Alt the key is the client's.
    WinSendMsg(WinWindowFromID(frame, FID_SYSMENU), MM_SETITEMATTR, MPFROM2SHORT(SC_MOVE, TRUE),
               MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    sysCommands.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    Pump(50);
    EXPECT_TRUE(sysCommands.empty());
    // Puts the frame's own procedure back before TearDown destroys the window.
    WinSubclassWindow(frame, sysPrevious);
}

// Without a window manager the frame moves and sizes itself by the arrow keys.
TEST_F(FrameFixture, OwnKeyboardSizeStopsAtTheSmallestAndEscapePutsTheFrameBack) {
    WinSetFocus(HWND_DESKTOP, client);
    ASSERT_TRUE(PumpUntil([] { return QApplication::focusWidget() != nullptr; }));
    QWidget* top = QApplication::focusWidget()->window();
    // The minimum lies between the start size and what five steps would give: 400 - 5 * 8 = 360 is
    // below 380, and 300 - 40 = 260 is below 290, so both directions must stop early.
    top->setMinimumSize(380, 290);
    const SWP start = PosOf(frame);
    // The call returns with the sizing mode on, so the arrow keys can be sent from here
    // afterwards.
    WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_SIZE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(top, Qt::Key_Left);
        QTest::keyClick(top, Qt::Key_Up);
    }
    SWP small = PosOf(frame);
    EXPECT_EQ(small.cx, 380) << "five steps of 8 would go below the smallest width";
    EXPECT_EQ(small.cy, 290);
    // Positions count from the bottom left, so the top edge is y + cy. As the height shrinks from
    // 300 to 290, y must rise by 10.
    EXPECT_EQ(small.y + small.cy, start.y + start.cy) << "the top edge stays";
    EXPECT_EQ(small.x, start.x);
    EXPECT_TRUE(LogOf(WM_CHAR).empty()) << "the client saw the arrows";
    QTest::keyClick(top, Qt::Key_Escape);
    SWP back = PosOf(frame);
    EXPECT_EQ(std::make_tuple(back.x, back.y, back.cx, back.cy), std::make_tuple(start.x, start.y, start.cx, start.cy));
    // One more arrow after Escape shows that the mode has really ended and not just that the old
    // size was restored.
    QTest::keyClick(top, Qt::Key_Left);
    EXPECT_EQ(PosOf(frame).cx, start.cx) << "after Escape the arrows are the window's again";
}
