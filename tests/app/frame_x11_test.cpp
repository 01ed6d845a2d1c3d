// The program's frame on the X server of DISPLAY, with and without a window manager: Size to
// fit on a picture larger than the screen keeps the whole decorated frame in the work area,
// and the system menu's Move and Size (Alt+F7, Alt+F8, Shift+Esc then M or S) follow the arrow
// keys until Enter, or put the frame back on Escape. Driven with real keys (xdotool) and
// measured with xwininfo and xprop.
#include <sstream>

#include "tests/app/view_x11_support.h"

namespace {
using namespace viewx11;

std::string Output(const std::string& command) {
    std::vector<uint8_t> out = CommandOutput(command);
    return std::string(out.begin(), out.end());
}

// The first four numbers after the '=' of an xprop line; none when the property is not set.
std::vector<int> PropertyNumbers(const std::string& args) {
    std::string line = Output("xprop " + args + " 2>/dev/null");
    std::vector<int> v;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return v;
    std::istringstream in(line.substr(eq + 1));
    for (int n; v.size() < 4 && in >> n;) {
        v.push_back(n);
        in.ignore(1, ',');
    }
    return v;
}

bool ManagerRunning() {
    return Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
}

// The window's own rectangle on the screen (without decorations), from xwininfo.
Rect Geometry(const std::string& win) {
    std::string info = Output("xwininfo -id " + win + " 2>/dev/null");
    auto field = [&](const char* name) {
        size_t at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + strlen(name));
    };
    return Rect{field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}

// With the decorations the window manager reports (left, right, top, bottom).
Rect Outer(const std::string& win) {
    Rect r = Geometry(win);
    std::vector<int> e = PropertyNumbers("-id " + win + " _NET_FRAME_EXTENTS");
    if (e.size() == 4) r = Rect{r.x - e[0], r.y - e[2], r.w + e[0] + e[1], r.h + e[2] + e[3]};
    return r;
}

bool Same(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string Show(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// Polls until the window's rectangle is the expected one; false after 5 s.
bool SettlesAt(const std::string& win, const Rect& want, Rect* last, bool outer = false) {
    for (int i = 0; i < 100; ++i) {
        *last = outer ? Outer(win) : Geometry(win);
        if (Same(*last, want)) return true;
        usleep(50000);
    }
    return false;
}

class FrameX11 : public ViewX11 {};

TEST_F(FrameX11, SizeToFitKeepsTheDecoratedFrameInTheWorkArea) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started)) << "the picture's top-left corner is not shown";
    Image root = Grab("root");
    ASSERT_FALSE(root.px.empty());
    Rect area{0, 0, root.w, root.h};
    std::vector<int> work = PropertyNumbers("-root _NET_WORKAREA");
    const bool managed = ManagerRunning();
    if (managed && work.size() == 4) area = Rect{work[0], work[1], work[2], work[3]};
    Xdo("key ctrl+z");
    // Larger than the screen both ways: the fitted frame fills the work area, decorations and all
    // under a window manager, the screen itself without one.
    Rect last{};
    EXPECT_TRUE(SettlesAt(started.win, area, &last, managed))
        << "the frame " << (managed ? "with its decorations " : "") << "is at " << Show(last) << ", not " << Show(area);
}

// Keyboard move and size, through the accelerators and the system menu.
TEST_F(FrameX11, MoveAndSizeFollowTheArrowKeys) {
    Program prog({});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty());
    const bool managed = ManagerRunning();
    // The window manager's keyboard size takes the first arrow towards an edge as picking that
    // edge: its sizes (wmW, wmH) differ from ours (dw, dh).
    struct Case {
        const char* start;   // xdotool keys that start the move or size
        const char* arrows;
        bool keep;           // ended with Enter, else with Escape
        int dx, dy, dw, dh;  // what the arrows do
        int wmW, wmH;
    } cases[] = {
        {"alt+F7", "Right Right Right Down", true, 24, 8, 0, 0, 0, 0},
        {"alt+F7", "Left Up Up", false, -8, -16, 0, 0, 0, 0},
        {"alt+F8", "Right Right Down Down", true, 0, 0, 16, 16, 8, 8},
        {"alt+F8", "Right Right Right", false, 0, 0, 24, 0, 16, 0},
        {"shift+Escape m", "Left Left Up", true, -16, -8, 0, 0, 0, 0},
        {"shift+Escape s", "Right Right", true, 0, 0, 16, 0, 8, 0},
    };
    Rect last{};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ", " + c.arrows + (c.keep ? ", Enter" : ", Escape"));
        Rect before = Geometry(win);
        ASSERT_GT(before.w, 0);
        Xdo("key --delay 100 " + std::string(c.start));
        usleep(500000);   // the window manager takes the keyboard
        Xdo("key --delay 50 " + std::string(c.arrows));
        // The frame follows the arrows as they come.
        Rect moved{before.x + c.dx, before.y + c.dy, before.w + (managed ? c.wmW : c.dw), before.h + (managed ? c.wmH : c.dh)};
        EXPECT_TRUE(SettlesAt(win, moved, &last)) << "at " << Show(last) << ", not " << Show(moved);
        Xdo(c.keep ? "key Return" : "key Escape");
        const Rect& want = c.keep ? moved : before;
        EXPECT_TRUE(SettlesAt(win, want, &last)) << "at " << Show(last) << ", not " << Show(want);
    }
}
}  // namespace
