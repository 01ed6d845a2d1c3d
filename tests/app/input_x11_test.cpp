// Pointer and key input of the real program as fast as a tool sends it, on an X server of its
// own: a crop dragged with the mouse gives the same rectangle whether the events come quickly
// or slowly, at 100 % and scaled; File, Save as opened by its mnemonics does not get the letter
// typed into the dialog. Every wait has a time limit, so a hang fails the test.
#include <string>

#include "tests/app/view_x11_support.h"

namespace {
using namespace viewx11;

std::string Text(const std::string& command) {
    std::vector<uint8_t> out = CommandOutput("timeout 20 " + command + " 2>/dev/null");
    std::string s(out.begin(), out.end());
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}
void Input(const std::string& xdotoolArgs) { Text("xdotool " + xdotoolArgs); }

bool WaitFor(const std::function<bool()>& condition, int cMilliseconds = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cMilliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The picture the program put on the clipboard.
Image ClipboardPicture() { return ParsePPM(CommandOutput("timeout 10 sh -c 'xclip -selection clipboard -t image/png -o | convert png:- -depth 8 ppm:-' 2>/dev/null")); }

Picture Part(const Picture& p, int x, int y, int w, int h) {
    Picture part{w, h, {}};
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) part.px.push_back(p.At(col, row));
    return part;
}

std::string At(const std::string& win, int x, int y) {
    return "mousemove --window " + win + " " + std::to_string(x) + " " + std::to_string(y);
}

class InputX11 : public ViewX11 {};
}  // namespace

// Edit, Crop: the 64-pel square follows the pointer until the button goes down, then its
// right and bottom edges follow the pointer until the button comes up. The rectangle from the
// square's top-left corner to the release point becomes the picture, in picture pixels at the
// view's zoom, whether xdotool sends the drag in one go or with pauses.
TEST_F(InputX11, CropByMouseGivesTheDraggedRectangleAtAnySpeed) {
    const struct Case {
        const char* what;
        int cx, cy;        // the picture
        bool scaled;       // in a 420 x 360 window, scaled to it: zoom 50
        int px, py;        // where the button goes down, from the picture's top-left corner
        int rx, ry;        // where it comes up
        const char* pause; // between the events
    } cases[] = {
        {"100 %, fast", 400, 300, false, 100, 80, 300, 250, ""},
        {"100 %, slow", 400, 300, false, 100, 80, 300, 250, " sleep 0.3"},
        {"100 %, fast, the other way", 400, 300, false, 250, 200, 290, 230, ""},
        {"zoom 50, fast", 800, 600, true, 60, 50, 160, 130, ""},
        {"zoom 50, slow", 800, 600, true, 60, 50, 160, 130, " sleep 0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture pic;
        std::string file = WritePicture(c.cx, c.cy, &pic);
        PBITMAPDATAHEADER pbmd = TestPicture(c.cx, c.cy);
        Program program({file});
        std::string win = program.Window();
        ASSERT_FALSE(win.empty());
        int zoom = 100;
        Rect at{};
        if (c.scaled) {
            Input("windowsize --sync " + win + " 420 360");
            Input("key ctrl+s");
            ASSERT_TRUE(WaitUntil(win, [&](const Image& g) { return (zoom = FindScaled(g, pbmd, &at)) == 50; }));
        } else {
            std::optional<Rect> found;
            ASSERT_TRUE(WaitUntil(win, [&](const Image& g) { return (found = FindWhole(g, pic)).has_value(); }));
            at = *found;
        }
        DosFreeMem(pbmd);

        Input("mousemove 0 0");
        Input("key alt+e o");   // Edit, Crop: the pointer is put on the square
        ASSERT_TRUE(WaitFor([] { return Text("xdotool getmouselocation").rfind("x:0 y:0 ", 0) != 0; }));
        const int px = at.x + c.px, py = at.y + c.py, rx = at.x + c.rx, ry = at.y + c.ry;
        std::string p = c.pause;
        Input(At(win, px, py) + p + " mousedown 1" + p + " " + At(win, (px + rx) / 2, (py + ry) / 2) + p + " " +
              At(win, rx, ry) + p + " mouseup 1");
        auto edited = [&] {   // the title marks the changed picture
            std::string title = Text("xdotool getwindowname " + win);
            return !title.empty() && title.back() == '*';
        };
        if (!WaitFor(edited)) {
            ADD_FAILURE() << "no crop";
            continue;
        }

        // The placed rectangle in window pels, top-down from the picture's corner, then in
        // picture pixels as the view maps them (rounded to the nearest, the origin lower left).
        const int left = c.px - 32, top = c.py - 32, right = c.rx, bottom = c.ry;
        const int h = zoom / 2, shownHeight = at.h;
        const int x = (left * 100 + h) / zoom, w = ((right - left) * 100 + h) / zoom;
        const int yUp = ((shownHeight - bottom) * 100 + h) / zoom, hgt = ((bottom - top) * 100 + h) / zoom;
        const Picture want = Part(pic, x, c.cy - yUp - hgt, w, hgt);

        Input("key ctrl+c");
        Image got;
        EXPECT_TRUE(WaitFor([&] { return (got = ClipboardPicture()).w == want.w; })) << "got " << got.w << " x " << got.h;
        EXPECT_EQ(got.w, want.w);
        EXPECT_EQ(got.h, want.h);
        EXPECT_TRUE(got.px == want.px) << "not the dragged part of the picture";
    }
}

// Alt+F then A opens File, Save as. Its name field holds the picture's name alone, also when the
// A is held past the keyboard's repeat delay, and when xdotool sends the keys to the window as
// soon as it shows (it then presses A through the server and releases it by a message to the
// window that no longer has the focus, so the server repeats A until the next key).
TEST_F(InputX11, SaveAsByItsMnemonicsGetsTheNameWithoutTheLetter) {
    const struct Case {
        const char* what;
        const char* keys;   // the window's id is put in for %s
        int starts;
    } cases[] = {
        {"A held", "key alt+f keydown a sleep 1.2 keyup a", 1},
        {"keys to the window at once", "key --window %s alt+f a", 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.starts; ++i) {
            Picture pic;
            std::string file = WritePicture(64 + ++n, 48, &pic);   // a name of its own each time
            std::string name = file.substr(file.rfind('/') + 1);
            Program program({file});
            std::string win = program.Window();
            ASSERT_FALSE(win.empty());
            std::string keys = c.keys;
            if (size_t at = keys.find("%s"); at != std::string::npos) keys.replace(at, 2, win);
            Input(keys);
            auto dialogs = [] { return Text("xdotool search --onlyvisible --name '^File save as$'"); };
            ASSERT_TRUE(WaitFor([&] { return !dialogs().empty(); })) << "no Save as dialog";
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));   // past the repeat delay
            EXPECT_EQ(dialogs().find('\n'), std::string::npos) << "more than one Save as dialog";
            Input("keyup a");   // the server's A, if it is still down
            Input("key ctrl+a ctrl+c");
            std::string field;
            EXPECT_TRUE(WaitFor([&] { return (field = Text("xclip -selection clipboard -o")) == name; }, 3000))
                << "the name field holds " << field;
        }
    }
}
