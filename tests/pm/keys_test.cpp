// Key dispatch: a held key's repeats reach only the window the key went down in, so a menu's
// mnemonic that opens a dialog does not go on typing into the dialog while it is held.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <vector>

#include "support.h"

using namespace pmtest;

namespace {
struct KeyWindows : ::testing::Test {
    HWND frames[2] = {0, 0}, clients[2] = {0, 0};
    QWidget* widgets[2] = {nullptr, nullptr};
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            ULONG fcf = FCF_TITLEBAR;
            frames[i] = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "keys", 0, 0, 0, &clients[i]);
            WinSetWindowPos(frames[i], HWND_TOP, 50 + 300 * i, 50, 280, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
            WinSetFocus(HWND_DESKTOP, clients[i]);
            Pump(30);
            widgets[i] = QApplication::focusWidget();
            ASSERT_NE(widgets[i], nullptr);
        }
        ASSERT_NE(widgets[0]->window(), widgets[1]->window());
        Log().clear();
    }
    void TearDown() override {
        for (HWND f : frames) WinDestroyWindow(f);
    }
    int CharsAt(HWND hwnd) {
        int n = 0;
        for (const Received& r : LogOf(WM_CHAR))
            if (r.hwnd == hwnd && !(SHORT1FROMMP(r.mp1) & KC_KEYUP) && SHORT1FROMMP(r.mp2) == 'a') ++n;
        return n;
    }
};

// A key event of 'a' as the X server's keyboard gives it: keycode 38, a time in milliseconds.
struct Key {
    int window;   // 0 or 1
    QEvent::Type type;
    bool repeat;   // as Qt marks it
    ulong time;
};
}  // namespace

TEST_F(KeyWindows, RepeatsReachOnlyTheWindowTheKeyWentDownIn) {
    const QEvent::Type down = QEvent::KeyPress, up = QEvent::KeyRelease;
    const struct Case {
        const char* what;
        std::vector<Key> keys;
        int charsAt[2];
    } cases[] = {
        {"repeats marked by Qt, in another window", {{0, down, false, 100}, {1, up, true, 760}, {1, down, true, 760}, {1, up, true, 800}, {1, down, true, 800}}, {1, 0}},
        {"a repeat pair Qt missed, in another window", {{0, down, false, 100}, {1, up, false, 760}, {1, down, false, 760}, {1, up, true, 800}, {1, down, true, 800}}, {1, 0}},
        {"repeats in the window of the press", {{0, down, false, 100}, {0, up, true, 760}, {0, down, true, 760}, {0, up, false, 790}, {0, down, false, 790}}, {3, 0}},
        {"a new press after the release", {{0, down, false, 100}, {1, up, false, 150}, {1, down, false, 900}}, {1, 1}},
        {"presses sent without a time", {{0, down, false, 0}, {1, up, false, 0}, {1, down, false, 0}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log().clear();
        for (const Key& k : c.keys) {
            QKeyEvent e(k.type, Qt::Key_A, Qt::NoModifier, 38, 0x61, 0, "a", k.repeat);
            e.setTimestamp(k.time);
            QApplication::sendEvent(widgets[k.window], &e);
        }
        QKeyEvent end(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38, 0x61, 0, "a", false);
        end.setTimestamp(5000);
        QApplication::sendEvent(widgets[c.keys.back().window], &end);
        EXPECT_EQ(CharsAt(clients[0]), c.charsAt[0]);
        EXPECT_EQ(CharsAt(clients[1]), c.charsAt[1]);
    }
}
