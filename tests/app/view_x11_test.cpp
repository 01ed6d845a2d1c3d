// The picture view of the real program on the X server of DISPLAY, driven with real input
// (xdotool) and checked on grabs of its window (ImageMagick's import): the picture at its own
// size, after line, page and wheel scrolls, with Scale to window at three window sizes, in full
// screen, and the logo at start. Run on an X server of its own; skipped without one.
#include "tests/app/view_x11_support.h"

extern const unsigned char abLogo[];
extern const unsigned long cbLogo;

namespace {
using namespace viewx11;

// ---- At its own size, scrolled by lines, pages and the wheel -------------------------------

TEST_F(ViewX11, OwnSizeAndScrolling) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started)) << "the picture's top-left corner is not shown";
    const Picture& pic = started.pic;
    const std::string& win = started.win;
    // At 100 % every client pel is one picture pel: the whole client shows the top-left part.
    const Rect rc = started.client;
    ASSERT_GT(rc.w, 200);
    ASSERT_GT(rc.h, 200);
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) { return Shows(img, rc, pic, 0, 0); }));

    struct Step {
        const char* input;   // xdotool arguments
        int x, y;            // the picture's pel then at the client's top-left corner
    } steps[] = {
        {"key Up", 0, 0},                      // already at the top: nothing moves
        {"key Left", 0, 0},
        {"key Down Down Down", 0, 24},         // 8 pels a line
        {"key Right Right", 16, 24},
        {"key Next", 16, 24 + rc.h},           // a page is the client's height
        {"key Prior", 16, 24},
        {"key ctrl+Next", 16 + rc.w, 24},      // sideways a client width
        {"key End", 16 + rc.w, 1200 - rc.h},   // to the bottom
        {"key Home", 16 + rc.w, 0},
        {"click 5", 16 + rc.w, 24},            // the wheel: three lines a notch
        {"keydown shift click 5 keyup shift", 16 + rc.w + 24, 24},   // Shift+wheel: sideways
        {"key ctrl+Prior ctrl+Prior ctrl+Prior", 0, 24},              // stops at the left edge
    };
    Xdo("mousemove --window " + win + " " + std::to_string(rc.x + rc.w / 2) + " " + std::to_string(rc.y + rc.h / 2));
    for (const Step& s : steps) {
        Xdo(s.input);
        EXPECT_TRUE(WaitUntil(win, [&](const Image& img) { return Shows(img, rc, pic, s.x, s.y); }))
            << "after " << s.input << " expected the picture from " << s.x << "," << s.y;
    }
}

// Longer than the scroll bars' 16 bits one way: shown, and scrolled to either end and between.
TEST_F(ViewX11, PicturesLongerThanTheScrollBarsCountScrollToTheirEnds) {
    struct Case {
        ULONG cx, cy;
        const char* toEnd;   // xdotool arguments that reach the far end
        bool fTall;
    } cases[] = {{64, 40000, "key End", true}, {40000, 48, "key --repeat 90 --delay 15 ctrl+Next", false}};
    for (const Case& c : cases) {
        Started started;
        ASSERT_TRUE(StartOn(c.cx, c.cy, &started)) << c.cx << " x " << c.cy << " is not shown";
        const Picture& pic = started.pic;
        const Rect rc = started.client;   // the picture's part in the client
        auto shows = [&](int x, int y) {
            return WaitUntil(started.win, [&](const Image& img) { return Shows(img, rc, pic, x, y); });
        };
        const int xEnd = c.fTall ? 0 : pic.w - rc.w, yEnd = c.fTall ? pic.h - rc.h : 0;
        Xdo(c.toEnd);
        EXPECT_TRUE(shows(xEnd, yEnd)) << c.cx << " x " << c.cy << ": the far end";
        Xdo(c.fTall ? "key Up" : "key Left");
        EXPECT_TRUE(shows(c.fTall ? 0 : xEnd - 8, c.fTall ? yEnd - 8 : 0)) << c.cx << " x " << c.cy << ": a line back";
        Xdo(c.fTall ? "key Home" : "key --repeat 90 --delay 15 ctrl+Prior");
        EXPECT_TRUE(shows(0, 0)) << c.cx << " x " << c.cy << ": the start";
    }
}

// ---- Scale to window ------------------------------------------------------------------------

TEST_F(ViewX11, ScaleToWindowAtThreeSizes) {
    Picture pic;
    std::string file = WritePicture(800, 600, &pic);
    PBITMAPDATAHEADER pbmd = TestPicture(800, 600);
    Program prog({file});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty());
    std::optional<Rect> client;
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) { return (client = LocateTopLeft(img, pic)).has_value(); }));
    Xdo("key ctrl+s");

    const struct {
        int w, h;
    } sizes[] = {{700, 560}, {420, 360}, {1000, 860}};   // zoom 75, 50 and 100
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Xdo("windowsize --sync " + win + " " + std::to_string(size.w) + " " + std::to_string(size.h));
        // The scaled picture is found in the grab at one zoom of the table; its place (it is
        // centred) gives the client's size, and that size must lead to the same zoom.
        int found = 0;
        Rect at{};
        bool ok = WaitUntil(win, [&](const Image& img) { return (found = FindScaled(img, pbmd, &at)) != 0; });
        ASSERT_TRUE(ok) << "no scaled picture in the window";
        const int left = at.x - client->x;   // centred: as much space on both sides
        bool consistent = false;
        for (int cx : {2 * left + at.w, 2 * left + at.w + 1})
            for (int cyExtra : {0, 1}) {
                int cy = 2 * (at.y - client->y) + at.h + cyExtra;
                consistent = consistent || ZoomFor(cx, cy, 800, 600) == found;
            }
        EXPECT_TRUE(consistent) << "zoom " << found << " is not the table's zoom for the client";
    }
    DosFreeMem(pbmd);
}

// ---- Full screen ----------------------------------------------------------------------------

TEST_F(ViewX11, FullScreenShowsOnlyThePictureUntilAKey) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    const Picture& pic = started.pic;
    const Rect* client = &started.client;
    Xdo("key ctrl+f");
    Image root;
    EXPECT_TRUE(WaitUntil("root", [&](const Image& img) { return Shows(img, Rect{0, 0, img.w, img.h}, pic, 0, 0); }, &root))
        << "the screen is not the picture's top-left part";
    Xdo("key space");
    EXPECT_TRUE(WaitUntil(started.win, [&](const Image& img) { return Shows(img, *client, pic, 0, 0) && img.w < root.w; }))
        << "the window did not come back as it was";
}

// ---- The logo -------------------------------------------------------------------------------

// The logo resource's colours, top-down (a Windows bitmap of 4 bits per pixel).
Picture LogoPicture() {
    Picture p;
    const unsigned char* b = abLogo;
    auto u32 = [&](size_t o) { return (uint32_t)b[o] | (uint32_t)b[o + 1] << 8 | (uint32_t)b[o + 2] << 16 | (uint32_t)b[o + 3] << 24; };
    p.w = (int)u32(18);
    p.h = (int)u32(22);
    const size_t offBits = u32(10), palette = 14 + u32(14), row = ((size_t)p.w * 4 + 31) / 32 * 4;
    EXPECT_LE(offBits + row * p.h, (size_t)cbLogo);
    for (int y = p.h - 1; y >= 0; --y)
        for (int x = 0; x < p.w; ++x) {
            int i = (b[offBits + row * y + x / 2] >> ((x & 1) ? 0 : 4)) & 15;
            const unsigned char* c = b + palette + 4 * i;
            p.px.push_back((uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0]);
        }
    return p;
}

Picture Enlarged(const Picture& p, int n) {
    Picture out;
    out.w = p.w * n;
    out.h = p.h * n;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.px.push_back(p.At(x / n, y / n));
    return out;
}

TEST_F(ViewX11, LogoAtStartScaledAndCentred) {
    Program prog({});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty());
    Picture logo = LogoPicture();
    int found = 0;
    Rect at{};
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) {
        for (int n = 1; n <= 25; ++n) {
            if (std::optional<Rect> r = FindWhole(img, Enlarged(logo, n))) {
                found = n;
                at = *r;
                return true;
            }
        }
        return false;
    })) << "no logo in the window";
    // Scaled by whole steps to the largest that fits 7/8 of the client: one step more would not.
    const Image g = Grab(win);
    // The window's menu, scroll bars and status line take at least 40 pels of its height.
    EXPECT_GT(found, 1);
    EXPECT_TRUE((found + 1) * logo.w > g.w * 7 / 8 || (found + 1) * logo.h > (g.h - 40) * 7 / 8)
        << "the logo could have been larger than " << found << " times";
    EXPECT_LE(found * logo.w, g.w * 7 / 8);
    EXPECT_NEAR(at.x + at.w / 2, g.w / 2, 20) << "not centred";
}

}  // namespace
