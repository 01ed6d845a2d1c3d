// The picture view of the real program on the X server of DISPLAY, driven with real input
// (xdotool) and checked on grabs of its window (ImageMagick's import): the picture at its own
// size, after line, page and wheel scrolls, with Scale to window at three window sizes, in full
// screen, and the logo at start. Run on an X server of its own; skipped without one.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "tests/common/command_output.h"

extern const unsigned char abLogo[];
extern const unsigned long cbLogo;
extern char** environ;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;   // 0xRRGGBB, rows top-down
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

// The grab as a binary PPM; empty when the window cannot be read.
Image Grab(const std::string& window) {
    std::vector<uint8_t> b = CommandOutput("import -window " + window + " -depth 8 ppm:- 2>/dev/null");
    Image img;
    int maxval = 0, consumed = 0;
    if (b.size() < 16 || sscanf(reinterpret_cast<const char*>(b.data()), "P6 %d %d %d%n", &img.w, &img.h, &maxval, &consumed) != 3 ||
        maxval != 255)
        return Image{};
    size_t off = (size_t)consumed + 1;
    if (b.size() < off + (size_t)img.w * img.h * 3) return Image{};
    img.px.resize((size_t)img.w * img.h);
    for (size_t i = 0; i < img.px.size(); ++i)
        img.px[i] = (uint32_t)b[off + 3 * i] << 16 | (uint32_t)b[off + 3 * i + 1] << 8 | b[off + 3 * i + 2];
    return img;
}

void Xdo(const std::string& args) { CommandOutput("xdotool " + args + " 2>/dev/null"); }

// A picture as its colours, top-down, made from a block.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

Picture PictureOf(const BITMAPDATAHEADER* pbmd) {
    Picture p;
    p.w = (int)pbmd->bmp2.cx;
    p.h = (int)pbmd->bmp2.cy;
    for (int y = p.h - 1; y >= 0; --y)
        for (int x = 0; x < p.w; ++x) {
            const RGB2& c = pbmd->argbColor[BlockPixels(pbmd)[(size_t)y * Stride(pbmd->bmp2.cx) + x]];
            p.px.push_back((uint32_t)c.bRed << 16 | (uint32_t)c.bGreen << 8 | c.bBlue);
        }
    return p;
}

// 256 distinct colours in a pattern that repeats nowhere within a screen, so that a grab
// shows which part of the picture it holds.
PBITMAPDATAHEADER TestPicture(ULONG cx, ULONG cy) {
    PBITMAPDATAHEADER pbmd = nullptr;
    EXPECT_EQ(CREATEBITMAP(&pbmd, cx, cy, 0), 0);
    for (ULONG i = 0; i < 256; ++i) pbmd->argbColor[i] = RGB2{(BYTE)((i * 37) & 255), (BYTE)(255 - i), (BYTE)i, 0};
    pbmd->bmp2.cclrUsed = 256;
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x)
            BlockPixels(pbmd)[y * Stride(cx) + x] = (BYTE)((x ^ (y * 7)) + (x / 64) * 13 + (y / 64) * 29);
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    return pbmd;
}

struct Rect {
    int x, y, w, h;
};

// True when the grab shows the picture's part from (px, py) (top-down) in rect.
bool Shows(const Image& g, const Rect& r, const Picture& p, int px, int py) {
    if (r.x < 0 || r.y < 0 || r.x + r.w > g.w || r.y + r.h > g.h || px + r.w > p.w || py + r.h > p.h) return false;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (g.At(r.x + x, r.y + y) != p.At(px + x, py + y)) return false;
    return true;
}

// Where the picture's pel (0, 0) sits in the grab, with the extent of the run of matching
// pels to the right and downwards: the client area when the picture is larger.
std::optional<Rect> LocateTopLeft(const Image& g, const Picture& p) {
    for (int y = 0; y + 16 < g.h; ++y)
        for (int x = 0; x + 16 < g.w; ++x) {
            bool ok = true;
            for (int k = 0; k < 16 && ok; ++k) ok = g.At(x + k, y) == p.At(k, 0) && g.At(x, y + k) == p.At(0, k);
            if (!ok) continue;
            Rect r{x, y, 0, 0};
            while (x + r.w < g.w && r.w < p.w && g.At(x + r.w, y) == p.At(r.w, 0)) ++r.w;
            while (y + r.h < g.h && r.h < p.h && g.At(x, y + r.h) == p.At(0, r.h)) ++r.h;
            return r;
        }
    return std::nullopt;
}

// The program under test, started with a profile of its own and stopped at the end.
class Program {
public:
    explicit Program(const std::vector<std::string>& args) {
        scratch_ = ::testing::TempDir() + "/view-x11-XXXXXX";
        if (mkdtemp(scratch_.data()) == nullptr) return;
        std::vector<std::string> env = {"HOME=" + scratch_, "XDG_CONFIG_HOME=" + scratch_ + "/config",
                                        "XDG_STATE_HOME=" + scratch_ + "/state", "QT_QPA_PLATFORM=xcb"};
        for (char** e = environ; *e; ++e)
            if (strncmp(*e, "HOME=", 5) && strncmp(*e, "XDG_CONFIG_HOME=", 16) && strncmp(*e, "XDG_STATE_HOME=", 15) &&
                strncmp(*e, "QT_QPA_PLATFORM=", 16))
                env.push_back(*e);
        std::vector<std::string> argv = {LUMIVANE_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        for (auto& e : env) cenv.push_back(e.data());
        cargv.push_back(nullptr);
        cenv.push_back(nullptr);
        if (posix_spawn(&pid_, LUMIVANE_PROGRAM, nullptr, nullptr, cargv.data(), cenv.data()) != 0) pid_ = 0;
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(20000);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The program's visible top-level window, focused; empty after 10 s without one.
    std::string Window() {
        std::string id;
        for (int i = 0; i < 200 && id.empty(); ++i) {
            std::vector<uint8_t> out = CommandOutput("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
            id.assign(out.begin(), out.end());
            id = id.substr(0, id.find('\n'));
            if (id.empty()) usleep(50000);
        }
        if (!id.empty()) Xdo("windowfocus --sync " + id);
        return id;
    }

private:
    pid_t pid_ = 0;
    std::string scratch_;
};

// Grabs until the check holds (the program paints in its own time); false after 10 s.
bool WaitUntil(const std::string& window, const std::function<bool(const Image&)>& check, Image* last = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        Image g = Grab(window);
        if (last) *last = g;
        if (!g.px.empty() && check(g)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool HaveX() {
    return getenv("DISPLAY") != nullptr && !CommandOutput("xdpyinfo >/dev/null 2>&1 && echo ok").empty();
}

class ViewX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveX()) GTEST_SKIP() << "no X server answers (DISPLAY unset or not reachable)";
    }
    // The test picture as a file, and its colours.
    std::string WritePicture(ULONG cx, ULONG cy, Picture* p) {
        PBITMAPDATAHEADER pbmd = TestPicture(cx, cy);
        std::string file = ::testing::TempDir() + "/view-x11-" + std::to_string(cx) + ".bmp";
        EXPECT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, file.c_str()), 0);
        *p = PictureOf(pbmd);
        DosFreeMem(pbmd);
        return file;
    }
};

// ---- At its own size, scrolled by lines, pages and the wheel -------------------------------

TEST_F(ViewX11, OwnSizeAndScrolling) {
    Picture pic;
    std::string file = WritePicture(1600, 1200, &pic);
    Program prog({file});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty()) << "no window";
    Image g;
    std::optional<Rect> client;
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) { return (client = LocateTopLeft(img, pic)).has_value(); }, &g))
        << "the picture's top-left corner is not shown";
    // At 100 % every client pel is one picture pel: the whole client shows the top-left part.
    const Rect rc = *client;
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

// ---- Scale to window ------------------------------------------------------------------------

constexpr int kZoomTable[] = {10, 25, 33, 50, 75, 100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

int ZoomFor(int cxClient, int cyClient, int bw, int bh) {
    int z = std::min(cxClient * 100 / bw, cyClient * 100 / bh), zoom = kZoomTable[0];
    for (int step : kZoomTable)
        if (step <= z) zoom = step;
    return zoom;
}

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
        bool ok = WaitUntil(win, [&](const Image& img) {
            for (int z : kZoomTable) {
                PBITMAPDATAHEADER pbmdScaled = nullptr;
                if (RESIZEBITMAP(pbmd, &pbmdScaled, 800 * z / 100, 600 * z / 100) != 0) continue;
                Picture scaled = PictureOf(pbmdScaled);
                DosFreeMem(pbmdScaled);
                if (scaled.w > img.w || scaled.h > img.h) continue;
                std::optional<Rect> r = LocateTopLeft(img, scaled);
                if (r && Shows(img, Rect{r->x, r->y, scaled.w, scaled.h}, scaled, 0, 0)) {
                    found = z;
                    at = Rect{r->x, r->y, scaled.w, scaled.h};
                    return true;
                }
            }
            return false;
        });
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
    Picture pic;
    std::string file = WritePicture(1600, 1200, &pic);
    Program prog({file});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty());
    std::optional<Rect> client;
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) { return (client = LocateTopLeft(img, pic)).has_value(); }));
    Xdo("key ctrl+f");
    Image root;
    EXPECT_TRUE(WaitUntil("root", [&](const Image& img) { return Shows(img, Rect{0, 0, img.w, img.h}, pic, 0, 0); }, &root))
        << "the screen is not the picture's top-left part";
    Xdo("key space");
    EXPECT_TRUE(WaitUntil(win, [&](const Image& img) { return Shows(img, *client, pic, 0, 0) && img.w < root.w; }))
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
            Picture big = Enlarged(logo, n);
            if (big.w > img.w || big.h > img.h) break;
            std::optional<Rect> r = LocateTopLeft(img, big);
            if (r && Shows(img, Rect{r->x, r->y, big.w, big.h}, big, 0, 0)) {
                found = n;
                at = Rect{r->x, r->y, big.w, big.h};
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
