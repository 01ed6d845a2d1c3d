// Helpers of the program's X tests: grabs of windows as pixels, test pictures, the program
// started with a profile of its own, real input with xdotool.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "tests/common/command_output.h"

extern char** environ;

namespace viewx11 {

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;   // 0xRRGGBB, rows top-down
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

// A binary PPM of 8 bits a channel as an image; empty when it is not one.
inline Image ParsePPM(const std::vector<uint8_t>& b) {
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

// The grab of a window (or "root"); empty when the window cannot be read.
inline Image Grab(const std::string& window) {
    return ParsePPM(CommandOutput("import -window " + window + " -depth 8 ppm:- 2>/dev/null"));
}

inline void Xdo(const std::string& args) { CommandOutput("xdotool " + args + " 2>/dev/null"); }

// A picture as its colours, top-down, made from a block.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
};

inline Picture PictureOf(const BITMAPDATAHEADER* pbmd) {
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
inline PBITMAPDATAHEADER TestPicture(ULONG cx, ULONG cy) {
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
inline bool Shows(const Image& g, const Rect& r, const Picture& p, int px, int py) {
    if (r.x < 0 || r.y < 0 || r.x + r.w > g.w || r.y + r.h > g.h || px + r.w > p.w || py + r.h > p.h) return false;
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (g.At(r.x + x, r.y + y) != p.At(px + x, py + y)) return false;
    return true;
}

// Where the picture's pel (0, 0) sits in the grab, with the extent of the run of matching
// pels to the right and downwards: the client area when the picture is larger.
inline std::optional<Rect> LocateTopLeft(const Image& g, const Picture& p) {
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

constexpr int kZoomTable[] = {10, 25, 33, 50, 75, 100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

inline int ZoomFor(int cxClient, int cyClient, int bw, int bh) {
    int z = std::min(cxClient * 100 / bw, cyClient * 100 / bh), zoom = kZoomTable[0];
    for (int step : kZoomTable)
        if (step <= z) zoom = step;
    return zoom;
}

// Where the grab shows the whole picture, pel for pel.
inline std::optional<Rect> FindWhole(const Image& g, const Picture& p) {
    if (p.w > g.w || p.h > g.h) return std::nullopt;
    std::optional<Rect> r = LocateTopLeft(g, p);
    if (!r || !Shows(g, Rect{r->x, r->y, p.w, p.h}, p, 0, 0)) return std::nullopt;
    return Rect{r->x, r->y, p.w, p.h};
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
inline bool WaitUntil(const std::string& window, const std::function<bool(const Image&)>& check, Image* last = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        Image g = Grab(window);
        if (last) *last = g;
        if (!g.px.empty() && check(g)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

inline bool HaveX() {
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

    // The program started on a test picture larger than its window, and the client area,
    // found by the picture's top-left corner.
    struct Started {
        Picture pic;
        std::unique_ptr<Program> prog;
        std::string win;
        Rect client{};
    };
    bool StartOn(ULONG cx, ULONG cy, Started* ps) {
        ps->prog = std::make_unique<Program>(std::vector<std::string>{WritePicture(cx, cy, &ps->pic)});
        ps->win = ps->prog->Window();
        std::optional<Rect> client;
        if (ps->win.empty() ||
            !WaitUntil(ps->win, [&](const Image& img) { return (client = LocateTopLeft(img, ps->pic)).has_value(); }))
            return false;
        ps->client = *client;
        return true;
    }
};

}  // namespace viewx11
