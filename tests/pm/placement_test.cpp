// Window placement kept in the user profile, pop-up menus, and scrolling a window's contents.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include "support.h"

using namespace pmtest;

// Checks window placement by a round trip through the user profile, and pop-up menus and scrolling
// by the messages and rectangles they give back. A stored record is found by its two names and not
// by the frame, so one written from one frame can be restored into another. Coordinates count from
// the bottom left, which is why the menu test flips y before comparing with Qt's geometry. The
// message log is shared, so that test clears it before the menu opens.
TEST(Placement, StoredPositionIsRestoredAndAMissingOneFails) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Placed", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    EXPECT_FALSE(WinRestoreWindowPos("PMTEST", "NOWHERE", frame));
    WinSetWindowPos(frame, 0, 120, 90, 300, 200, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinStoreWindowPos("PMTEST", "VIEW", frame));
    WinSetWindowPos(frame, 0, 10, 10, 100, 100, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinRestoreWindowPos("PMTEST", "VIEW", frame));
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(swp.x, 120);
    EXPECT_EQ(swp.y, 90);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    EXPECT_FALSE(WinIsWindowVisible(frame)) << "restoring does not show the frame";

    const char shortRecord[] = "xy";
    PrfWriteProfileData(HINI_USERPROFILE, "PMTEST", "BROKEN", shortRecord, 2);
    EXPECT_FALSE(WinRestoreWindowPos("PMTEST", "BROKEN", frame)) << "a record of another size is not used";
    WinDestroyWindow(frame);
}

TEST(Placement, PopupMenuSendsInitMenuAndPostsItsCommandsToTheOwner) {
    static const MTITEM kItems[] = {{MIS_TEXT, 0, 25, "Cr~op", nullptr}, {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
                                    {MIS_TEXT, 0, 27, "Mirro~r", nullptr}};
    static const MENUTEMPLATE kPopup = {3, kItems};
    HWND owner = WinCreateWindow(HWND_DESKTOP, RecordingClass(), nullptr, WS_VISIBLE, 50, 50, 200, 200, 0, HWND_TOP, 0, nullptr, nullptr);
    HWND menu = WinCreateMenu(HWND_OBJECT, &kPopup);
    ASSERT_NE(menu, 0u);
    Log().clear();
    // Positioned on its third item: that item lies under the point and is the selected one.
    ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, owner, menu, 100, 100, 27, PU_POSITIONONITEM | PU_MOUSEBUTTON2DOWN | PU_MOUSEBUTTON2));
    // WinPopupMenu has returned while the menu is still open, so the test can inspect it here.
    QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(LogOf(WM_INITMENU).size(), 1u);
    // The separator counts as an action too, which puts item 27 at index 2.
    ASSERT_EQ(shown->actions().size(), 3);
    EXPECT_EQ(shown->activeAction(), shown->actions()[2]);
    // Qt counts y from the top: on a screen 1080 high, y = 100 from the bottom becomes 980.
    const QPoint at = shown->mapFromGlobal(QPoint(100, QGuiApplication::primaryScreen()->geometry().height() - 100));
    // One pel of slack above and below allows for a point right on the item's edge.
    EXPECT_TRUE(shown->actionGeometry(shown->actions()[2]).adjusted(0, -1, 0, 1).contains(at))
        << "item at " << shown->actionGeometry(shown->actions()[2]).y() << ", point at " << at.y();
    // Triggering the action stands in for a click. The command is posted, not sent, so the owner
    // sees it only after pumping.
    shown->actions()[2]->trigger();
    shown->close();
    ASSERT_TRUE(PumpUntil([] { return !LogOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(LogOf(WM_COMMAND)[0].hwnd, owner);
    EXPECT_EQ(SHORT1FROMMP(LogOf(WM_COMMAND)[0].mp1), 27);
    // The menu was created under HWND_OBJECT and not under the owner, so it is destroyed
    // separately.
    WinDestroyWindow(menu);
    WinDestroyWindow(owner);
}

TEST(Placement, ScrollingReportsTheUncoveredStrip) {
    HWND w = WinCreateWindow(HWND_DESKTOP, RecordingClass(), nullptr, WS_VISIBLE, 0, 0, 100, 80, 0, HWND_TOP, 0, nullptr, nullptr);
    struct Case { LONG dx, dy; RECTL clip, uncovered; };
    // The strip opens on the side the contents move away from, inside the clip. Moving left by 10
    // uncovers x 90 to 100; moving up by 15 in a clip that starts at y 10 uncovers 10 to 25;
    // moving down by 5 uncovers the top, 75 to 80.
    const Case cases[] = {
        {-10, 0, {0, 0, 100, 80}, {90, 0, 100, 80}},
        {0, 15, {10, 10, 60, 60}, {10, 10, 60, 25}},
        {0, -5, {0, 0, 100, 80}, {0, 75, 100, 80}},
    };
    for (const Case& c : cases) {
        RECTL update{};
        EXPECT_EQ(WinScrollWindow(w, c.dx, c.dy, &c.clip, nullptr, 0, &update, SW_INVALIDATERGN), RGN_RECT);
        EXPECT_TRUE(WinEqualRect(0, &update, &c.uncovered)) << c.dx << "," << c.dy << " gave " << update.xLeft << ","
                                                            << update.yBottom << "," << update.xRight << "," << update.yTop;
    }
    WinDestroyWindow(w);
}

TEST(Placement, AMaximisedFrameIsStoredWithTheRectangleItReturnsTo) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Maximised", 0, 0, 0, &client);
    // This normal rectangle is what the record has to remember besides the maximised state.
    WinSetWindowPos(frame, HWND_TOP, 120, 90, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    SWP swp{};
    // Waits for the size as well as the flag, so that the record is taken from a frame that has
    // really grown.
    ASSERT_TRUE(PumpUntil([&] { WinQueryWindowPos(frame, &swp); return (swp.fl & SWP_MAXIMIZE) && swp.cx > 300; }));
    ASSERT_TRUE(WinStoreWindowPos("PMTEST", "MAX", frame));
    WinDestroyWindow(frame);

    // A new frame has no normal rectangle of its own to fall back on, so 300 by 200 at x = 120 can
    // only come from the record.
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Maximised", 0, 0, 0, &client);
    ASSERT_TRUE(WinRestoreWindowPos("PMTEST", "MAX", frame));
    // Restoring leaves the frame hidden, so it has to be shown.
    WinShowWindow(frame, TRUE);
    ASSERT_TRUE(PumpUntil([&] { WinQueryWindowPos(frame, &swp); return (swp.fl & SWP_MAXIMIZE) != 0; }));
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { WinQueryWindowPos(frame, &swp); return !(swp.fl & SWP_MAXIMIZE) && swp.cx == 300; }));
    EXPECT_EQ(swp.cy, 200);
    EXPECT_EQ(swp.x, 120);
    WinDestroyWindow(frame);
}
