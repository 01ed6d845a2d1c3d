// Centring on the desktop and on the owner, with real frames of the window system.
#include <gtest/gtest.h>

#include "utility/services.h"

namespace {
// Creates real frames on the desktop, has them centred, and reads their positions back from the
// window system. SetUp fetches the desktop rectangle, from which the tests derive their limits, so
// they don't depend on one screen size. Frame records what it creates, and TearDown destroys it in
// reverse order, so that an owned window goes before its owner.
struct Frames : ::testing::Test {
    RECTL desktop{};
    std::vector<HWND> windows;
    void SetUp() override { WinQueryWindowRect(HWND_DESKTOP, &desktop); }
    void TearDown() override {
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) WinDestroyWindow(*it);
    }
    HWND Frame(HWND owner, LONG x, LONG y, LONG cx, LONG cy, bool visible) {
        FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_DLGBORDER, 0, 0};
        HWND h = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", visible ? WS_VISIBLE : 0, x, y, cx, cy, owner, HWND_TOP, 0,
                                 &fcd, nullptr);
        EXPECT_NE(h, 0u);
        windows.push_back(h);
        return h;
    }
    static SWP Pos(HWND h) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        return swp;
    }
};
}  // namespace

TEST_F(Frames, CentresOnAVisibleOwnerAndKeepsTheSize) {
    HWND owner = Frame(0, 100, 200, 400, 300, true);
    HWND w = Frame(owner, 0, 0, 201, 101, false);
    ASSERT_TRUE(CENTREWINDOWONOWNER(w));
    // Both differences are 199, and half of that truncates to 99, so the window lands at 199, 299.
    SWP swp = Pos(w);
    EXPECT_EQ(swp.x, 100 + (400 - 201) / 2);
    EXPECT_EQ(swp.y, 200 + (300 - 101) / 2);
    EXPECT_EQ(swp.cx, 201);
    EXPECT_EQ(swp.cy, 101);
}

TEST_F(Frames, HiddenOwnerOrNoOwnerMeansTheDesktop) {
    HWND hidden = Frame(0, 10, 10, 100, 100, false);
    for (HWND owner : {hidden, HWND(0)}) {
        HWND w = Frame(owner, 0, 0, 200, 100, false);
        ASSERT_TRUE(CENTREWINDOWONOWNER(w));
        EXPECT_EQ(Pos(w).x, (desktop.xRight - 200) / 2);
        EXPECT_EQ(Pos(w).y, (desktop.yTop - 100) / 2);
    }
}

TEST_F(Frames, KeptInsideTheDesktopEdges) {
    // Centring alone would give x = xRight - 50 + (100 - 200) / 2 = xRight - 100, which puts half
    // of the window beyond the right edge.
    HWND owner = Frame(0, desktop.xRight - 50, desktop.yTop - 50, 100, 100, true);
    HWND w = Frame(owner, 0, 0, 200, 200, false);
    CENTREWINDOWONOWNER(w);
    EXPECT_EQ(Pos(w).x, desktop.xRight - 200);
    EXPECT_EQ(Pos(w).y, desktop.yTop - 200);
    // Here centring gives -100 + (50 - 200) / 2 = -175 on both axes, which is raised to 0.
    HWND left = Frame(0, -100, -100, 50, 50, true);
    HWND w2 = Frame(left, 0, 0, 200, 200, false);
    CENTREWINDOWONOWNER(w2);
    EXPECT_EQ(Pos(w2).x, 0);
    EXPECT_EQ(Pos(w2).y, 0);
}

TEST_F(Frames, WiderThanTheDesktopEndsLeftOfIt) {
    HWND owner = Frame(0, 0, 0, 300, 300, true);
    HWND w = Frame(owner, 0, 0, desktop.xRight + 100, 50, false);
    CENTREWINDOWONOWNER(w);
    // The right edge wins over the left one: xRight - (xRight + 100) is -100, and the position
    // isn't raised to 0 afterwards.
    EXPECT_EQ(Pos(w).x, -100);
}

TEST_F(Frames, AnOwnerInsideAFrameIsTakenWhereItIsOnTheDesktop) {
    HWND frame = Frame(0, 100, 200, 400, 300, true);
    // The position 10, 20 counts from the parent frame at 100, 200, so on the desktop this owner
    // starts at 110, 220. Using its own coordinates unmapped would put the window 100 too far left
    // and 200 too low.
    HWND client = WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 10, 20, 300, 200, frame, HWND_TOP, 9, nullptr,
                                  nullptr);
    ASSERT_NE(client, 0u);
    HWND w = Frame(client, 0, 0, 100, 100, false);
    CENTREWINDOWONOWNER(w);
    EXPECT_EQ(Pos(w).x, 110 + (300 - 100) / 2);
    EXPECT_EQ(Pos(w).y, 220 + (200 - 100) / 2);
}

TEST_F(Frames, CentresOnTheDesktopTruncatingTowardZero) {
    HWND w = Frame(0, 5, 5, 301, 151, true);
    ASSERT_TRUE(CENTREWINDOWONDESKTOP(w));
    EXPECT_EQ(Pos(w).x, (desktop.xRight - 301) / 2);
    EXPECT_EQ(Pos(w).y, (desktop.yTop - 151) / 2);
    EXPECT_EQ(CentreOnDesktop(100, 100, 201, 51).x, -50);   // -101 / 2 truncates toward zero
}
