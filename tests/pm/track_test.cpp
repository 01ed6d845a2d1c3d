// WinTrackRect: keyboard steps move the rectangle or its edges within the boundary and size
// limits, Enter keeps the result and Escape leaves the rectangle as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "support.h"

using namespace pmtest;

namespace {
struct TrackWindow : ::testing::Test {
    HWND frame = 0, client = 0;
    void SetUp() override {
        ULONG fcf = FCF_TITLEBAR;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "track", 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 300, 240, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        Pump(50);
    }
    void TearDown() override { WinDestroyWindow(frame); }

    // The setting the picture commands use: a 64-pel square inside a 200 x 150 picture.
    static TRACKINFO Setting(ULONG fs) {
        TRACKINFO ti{};
        ti.cxBorder = ti.cyBorder = 2;
        ti.cxKeyboard = ti.cyKeyboard = 4;
        ti.rclTrack = {40, 30, 104, 94};
        ti.rclBoundary = {20, 10, 220, 160};
        ti.ptlMinTrackSize = {16, 16};
        ti.ptlMaxTrackSize = {100, 90};
        ti.fs = fs | TF_STANDARD | TF_ALLINBOUNDARY;
        return ti;
    }

    // Runs the tracking while the keys are typed at it.
    BOOL Track(TRACKINFO* ti, std::vector<Qt::Key> keys) {
        QTimer::singleShot(30, [keys] {
            QWidget* grabber = QWidget::keyboardGrabber();
            ASSERT_NE(grabber, nullptr) << "tracking takes the keyboard";
            for (Qt::Key k : keys) QTest::keyClick(grabber, k);
        });
        return WinTrackRect(client, 0, ti);
    }
};

std::vector<Qt::Key> Repeat(Qt::Key key, int n) { return std::vector<Qt::Key>(static_cast<size_t>(n), key); }
std::vector<Qt::Key> Then(std::vector<Qt::Key> a, const std::vector<Qt::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}  // namespace

TEST_F(TrackWindow, ArrowKeysMoveTheSquareAndEnterKeepsIt) {
    TRACKINFO ti = Setting(TF_MOVE);
    ASSERT_TRUE(Track(&ti, Then(Then(Repeat(Qt::Key_Right, 3), Repeat(Qt::Key_Down, 2)), {Qt::Key_Return})));
    RECTL want{52, 22, 116, 86};
    EXPECT_EQ(ti.rclTrack.xLeft, want.xLeft);
    EXPECT_EQ(ti.rclTrack.yBottom, want.yBottom);
    EXPECT_EQ(ti.rclTrack.xRight, want.xRight);
    EXPECT_EQ(ti.rclTrack.yTop, want.yTop);
}

TEST_F(TrackWindow, AMovedSquareStaysInsideTheBoundary) {
    TRACKINFO ti = Setting(TF_MOVE);
    ASSERT_TRUE(Track(&ti, Then(Then(Repeat(Qt::Key_Left, 20), Repeat(Qt::Key_Up, 40)), {Qt::Key_Return})));
    EXPECT_EQ(ti.rclTrack.xLeft, 20);
    EXPECT_EQ(ti.rclTrack.xRight, 84);
    EXPECT_EQ(ti.rclTrack.yTop, 160);
    EXPECT_EQ(ti.rclTrack.yBottom, 96);
}

TEST_F(TrackWindow, SizingByTheRightAndBottomEdgesKeepsTheLimits) {
    TRACKINFO ti = Setting(TF_RIGHT | TF_BOTTOM);
    // Ten steps right would make it 104 wide: the largest is 100. Three steps down make it
    // 76 high; then twenty up would leave less than the smallest, 16.
    ASSERT_TRUE(Track(&ti, Then(Repeat(Qt::Key_Right, 10), Then(Repeat(Qt::Key_Down, 3), {Qt::Key_Return}))));
    EXPECT_EQ(ti.rclTrack.xLeft, 40);
    EXPECT_EQ(ti.rclTrack.yTop, 94);
    EXPECT_EQ(ti.rclTrack.xRight, 140);
    EXPECT_EQ(ti.rclTrack.yBottom, 18);
    ASSERT_TRUE(Track(&ti, Then(Repeat(Qt::Key_Up, 20), {Qt::Key_Return})));
    EXPECT_EQ(ti.rclTrack.yTop - ti.rclTrack.yBottom, 16);
}

TEST_F(TrackWindow, EscapeCancelsAndLeavesTheRectangle) {
    TRACKINFO ti = Setting(TF_MOVE);
    EXPECT_FALSE(Track(&ti, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Escape}));
    EXPECT_EQ(ti.rclTrack.xLeft, 40);
    EXPECT_EQ(ti.rclTrack.yBottom, 30);
}

TEST_F(TrackWindow, TheReleaseOfTheClickThatStartedAStepDoesNotEndIt) {
    TRACKINFO ti = Setting(TF_MOVE);
    // The button is still down when tracking begins, as after a click that ended the step before:
    // pressed through the window system, so that the application knows it is held.
    QWidget* clientWidget = QApplication::focusWidget();
    ASSERT_NE(clientWidget, nullptr);
    QWindow* window = clientWidget->window()->windowHandle();
    QPoint spot = clientWidget->mapTo(clientWidget->window(), QPoint(150, 120));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, spot);
    ASSERT_TRUE(QGuiApplication::mouseButtons() & Qt::LeftButton);
    QTimer::singleShot(30, [window, spot] { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, spot); });
    QTimer::singleShot(80, [] {   // only if the release left the tracking running
        if (QWidget* grabber = QWidget::keyboardGrabber()) {
            QTest::keyClick(grabber, Qt::Key_Right);
            QTest::keyClick(grabber, Qt::Key_Return);
        }
    });
    ASSERT_TRUE(WinTrackRect(client, 0, &ti));
    EXPECT_EQ(ti.rclTrack.xLeft, 44) << "the step went on after the release";
}

// The press that ends the first step may come in one batch with the drag and the release meant
// for the second (fast input): the second step takes them, its corner at the release point.
TEST_F(TrackWindow, ADragThatCameWithThePressEndingTheFirstStepSizesTheSecond) {
    QWidget* clientWidget = QApplication::focusWidget();
    ASSERT_NE(clientWidget, nullptr);
    QWindow* window = clientWidget->window()->windowHandle();
    const int h = clientWidget->height();
    auto at = [&](int x, int y) { return clientWidget->mapTo(clientWidget->window(), QPoint(x, h - y)); };
    TRACKINFO ti = Setting(TF_MOVE | TF_SETPOINTERPOS);
    // The square's middle (72, 62) is moved by (20, 10) and the button goes down there; at
    // once the pointer goes on to (150, 40) and the button comes up.
    const int cases[][2] = {{150, 40}, {140, 50}};
    for (const auto& release : cases) {
        SCOPED_TRACE(std::to_string(release[0]) + "," + std::to_string(release[1]));
        ti.rclTrack = {40, 30, 104, 94};
        ti.fs = TF_MOVE | TF_SETPOINTERPOS | TF_STANDARD | TF_ALLINBOUNDARY;
        QTimer::singleShot(30, [&] {
            QTest::mouseMove(window, at(72, 62));
            QTest::mouseMove(window, at(92, 72));
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(92, 72));
            QTest::mouseMove(window, at(120, 60));
            QTest::mouseMove(window, at(release[0], release[1]));
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(release[0], release[1]));
        });
        ASSERT_TRUE(WinTrackRect(client, 0, &ti));
        EXPECT_EQ(ti.rclTrack.xLeft, 60);
        EXPECT_EQ(ti.rclTrack.yTop, 104);
        ti.fs = TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS | TF_STANDARD | TF_ALLINBOUNDARY;
        QTimer::singleShot(300, [] {   // only if the second step missed the release
            if (QWidget* grabber = QWidget::keyboardGrabber()) QTest::keyClick(grabber, Qt::Key_Escape);
        });
        ASSERT_TRUE(WinTrackRect(client, 0, &ti)) << "the second step did not end at the release";
        EXPECT_EQ(ti.rclTrack.xLeft, 60);
        EXPECT_EQ(ti.rclTrack.yTop, 104);
        EXPECT_EQ(ti.rclTrack.xRight, release[0]);
        EXPECT_EQ(ti.rclTrack.yBottom, release[1]);
    }
}
