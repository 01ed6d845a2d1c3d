// Clipboard exchange and crop of the real program with another program on the other end of the
// X clipboard (xclip): a copy read back as PNG, a true-colour PNG pasted (and how close the
// palette picture comes to it), a clipboard owner that never answers, and crop and merge
// placed with the keyboard and with the mouse.
#include <cmath>
#include <set>

#include "tests/app/view_x11_support.h"

namespace {
using namespace viewx11;

std::string Targets() {
    std::vector<uint8_t> out = CommandOutput("timeout 5 xclip -selection clipboard -o -t TARGETS 2>/dev/null");
    return std::string(out.begin(), out.end());
}

// xclip serving a file as the clipboard's PNG, in the background; ended with the test.
class Xclip {
public:
    explicit Xclip(const std::string& png) {
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png.c_str(), (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100 && Targets().find("image/png") == std::string::npos; ++i) usleep(20000);
    }
    ~Xclip() {
        if (pid_ > 0) {
            kill(pid_, SIGCONT);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    void Hang() { kill(pid_, SIGSTOP); }

private:
    pid_t pid_ = -1;
};

TEST_F(ViewX11, CopyGivesOtherProgramsTheSamePixels) {
    Picture pic;
    std::string file = WritePicture(300, 200, &pic);
    Program prog({file});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty());
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) { return LocateTopLeft(img, pic).has_value(); }));
    Xdo("key ctrl+Insert");
    for (int i = 0; i < 100 && Targets().find("image/png") == std::string::npos; ++i) usleep(50000);
    ASSERT_NE(Targets().find("image/png"), std::string::npos) << Targets();
    Image png = ParsePPM(CommandOutput("timeout 10 xclip -selection clipboard -o -t image/png | /usr/bin/convert png:- -depth 8 ppm:-"));
    ASSERT_EQ(png.w, 300);
    ASSERT_EQ(png.h, 200);
    EXPECT_TRUE(Shows(png, Rect{0, 0, 300, 200}, pic, 0, 0));
}

// A photo-like plasma of tens of thousands of colours, larger than the window: the client then
// shows its top-left part at 100 %, compared pel by pel with the original.
TEST_F(ViewX11, TrueColourPasteIsReducedCloseToIt) {
    const std::string png = ::testing::TempDir() + "/view-truecolour.png";
    CommandOutput("/usr/bin/convert -seed 3 -size 1000x800 plasma: png24:" + png);
    Image want = ParsePPM(CommandOutput("/usr/bin/convert " + png + " -depth 8 ppm:-"));
    ASSERT_EQ(want.w, 1000);
    // ImageMagick's own reduction to 256 colours (its octree quantiser, no dithering): the bar.
    Image peer = ParsePPM(CommandOutput("/usr/bin/convert " + png + " +dither -colors 256 -depth 8 ppm:-"));
    ASSERT_EQ(peer.w, 1000);
    std::set<uint32_t> wantColours(want.px.begin(), want.px.end());
    ASSERT_GT(wantColours.size(), 10000u);
    Xclip owner(png);
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    const Rect rc = started.client;
    Xdo("key shift+Insert");
    // The error per channel of a picture against the plasma over the client's part.
    auto rmsOf = [&](const Image& g, int x0, int y0, std::set<uint32_t>* colours) {
        double sum = 0;
        for (int y = 0; y < rc.h; ++y)
            for (int x = 0; x < rc.w; ++x) {
                uint32_t a = g.At(x0 + x, y0 + y), b = want.At(x, y);
                if (colours) colours->insert(a);
                for (int s = 0; s < 24; s += 8) {
                    double d = (double)((a >> s) & 255) - (double)((b >> s) & 255);
                    sum += d * d;
                }
            }
        return std::sqrt(sum / ((double)rc.w * rc.h * 3));
    };
    double rms = 0;
    std::set<uint32_t> shown;
    bool pasted = WaitUntil(started.win, [&](const Image& g) {   // done once the client holds the paste
        shown.clear();
        return (rms = rmsOf(g, rc.x, rc.y, &shown)) < 12;
    });
    ASSERT_TRUE(pasted) << "the client does not show the pasted picture (RMS " << rms << ")";
    const double rmsPeer = rmsOf(peer, 0, 0, nullptr);
    EXPECT_LE(shown.size(), 256u);
    EXPECT_LT(rms, rmsPeer * 1.05) << "worse than ImageMagick's 256 colours (" << rmsPeer << ")";
    std::printf("true-colour paste: %zu colours -> %zu in the client, RMS error %.2f per channel (ImageMagick %.2f)\n",
                wantColours.size(), shown.size(), rms, rmsPeer);
}

// A clipboard owner that takes the selection and never answers: the paste gives up with a
// message after its time-out, and the window keeps answering meanwhile.
TEST_F(ViewX11, HungClipboardOwnerLeavesTheWindowAnswering) {
    const std::string png = ::testing::TempDir() + "/view-hung.png";
    CommandOutput("/usr/bin/convert -size 40x30 xc:orange png:" + png);
    Xclip owner(png);
    Program prog({});
    std::string win = prog.Window();
    ASSERT_FALSE(win.empty());
    owner.Hang();
    Xdo("key shift+Insert");
    auto start = std::chrono::steady_clock::now();
    // While the worker waits for the owner, the window still follows a resize and repaints.
    Xdo("windowsize --sync " + win + " 500 400");
    EXPECT_TRUE(WaitUntil(win, [&](const Image& img) { return img.w == 500 && img.h == 400; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the window waited for the clipboard";
    // Then the paste gives up and says so in a message box: a second window of the program.
    std::string windows;
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> out = CommandOutput("xdotool search --all --onlyvisible --name 'Lumivane - Error' 2>/dev/null");
        windows.assign(out.begin(), out.end());
        if (!windows.empty()) break;
        usleep(50000);
    }
    EXPECT_FALSE(windows.empty()) << "no message after the time-out";
}

// ---- Crop and merge ---------------------------------------------------------------------------

// Where the tracking rectangle ends: the centred 64-pel square moved by (dx, dy) pels (y up),
// then its right edge moved right by cxMore and its bottom edge down by cyMore.
struct Placement {
    int dx, dy, cxMore, cyMore;
};

// The placed rectangle in client pels, y up from the client's bottom.
RECTL PlacedRect(int cxClient, int cyClient, const Placement& p) {
    const int left = (cxClient - 64) / 2 + p.dx, top = (cyClient - 64) / 2 + 64 + p.dy;
    return RECTL{left, top - 64 - p.cyMore, left + 64 + p.cxMore, top};
}

// The keyboard: the move step by 8-pel steps, the size step by 4-pel steps, Return ends each.
void PlaceWithKeyboard(const Placement& p) {
    auto keys = [](int n, const char* more, const char* less) {
        std::string k;
        for (int i = 0; i < std::abs(n); ++i) k += std::string(" ") + (n > 0 ? more : less);
        return k;
    };
    usleep(300000);
    Xdo("key" + keys(p.dx / 8, "Right", "Left") + keys(p.dy / 8, "Up", "Down") + " Return");
    usleep(200000);
    Xdo("key" + keys(p.cxMore / 4, "Right", "Left") + keys(p.cyMore / 4, "Down", "Up") + " Return");
}

// The pointer's place on the screen, as xdotool reports it.
std::string Pointer() {
    std::vector<uint8_t> out = CommandOutput("xdotool getmouselocation 2>/dev/null");
    std::string s(out.begin(), out.end());
    return s.substr(0, s.find(" screen:"));
}

// Waits until the pointer has left a place (a step has put it on the square); false after 10 s.
bool PointerLeaves(const std::string& from) {
    for (int i = 0; i < 500; ++i) {
        if (Pointer() != from) return true;
        usleep(20000);
    }
    return false;
}

// The mouse: each step puts the pointer on the square (its centre, then its lower-right
// corner) and follows it from there. The press of the left button ends the move step; the
// size step, begun with the button held, follows the drag and ends on its release. (A click
// would race its own release against the start of the size step.) Started with the pointer in
// the screen's corner, away from both places, before the command.
void PlaceWithMouse(const Placement& p) {
    EXPECT_TRUE(PointerLeaves("x:0 y:0")) << "the move step did not put the pointer on the square";
    usleep(100000);
    Xdo("mousemove_relative -- " + std::to_string(p.dx) + " " + std::to_string(-p.dy));
    const std::string moved = Pointer();
    usleep(100000);
    Xdo("mousedown 1");
    EXPECT_TRUE(PointerLeaves(moved)) << "the size step did not put the pointer on the corner";
    usleep(100000);
    Xdo("mousemove_relative -- " + std::to_string(p.cxMore) + " " + std::to_string(p.cyMore));
    usleep(100000);
    Xdo("mouseup 1");
}

// The picture's part under a rectangle of client pels at 100 %, scrolled to the top-left.
Picture PartUnder(const Picture& pic, int cyClient, const RECTL& r) {
    Picture part;
    part.w = (int)(r.xRight - r.xLeft);
    part.h = (int)(r.yTop - r.yBottom);
    for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x) part.px.push_back(pic.At((int)r.xLeft + x, cyClient - (int)r.yTop + y));
    return part;
}

// The window shows the picture whole and no larger picture starting the same way.
bool ShowsAlone(const Image& img, const Picture& p) {
    std::optional<Rect> r = LocateTopLeft(img, p);
    return r && r->w == p.w && r->h == p.h && FindWhole(img, p);
}

using Place = std::function<void(const Placement&)>;

// Crop at 100 % in a window showing the picture from its top-left corner in the client rc: the
// new picture is the part under the placed rectangle.
void ExpectCropAt100(const std::string& win, const Rect& rc, const Picture& pic, const Place& place, const Placement& p) {
    Xdo("mousemove 0 0");
    Xdo("key alt+e o");   // Edit, Crop
    place(p);
    const Picture crop = PartUnder(pic, rc.h, PlacedRect(rc.w, rc.h, p));
    EXPECT_TRUE(WaitUntil(win, [&](const Image& img) { return ShowsAlone(img, crop); }))
        << "the window does not show the " << crop.w << " x " << crop.h << " crop";
}

// Crop with the keyboard at 100 %: the first step keeps the centred 64-pel square, the second
// widens it by two steps of 4 pels and lowers its bottom edge by one: the new picture is that
// 72 x 68 part of the old one.
TEST_F(ViewX11, CropPlacedWithTheKeyboard) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    ExpectCropAt100(started.win, started.client, started.pic, PlaceWithKeyboard, Placement{0, 0, 8, 4});
}

// With the mouse: the square moved right and up, then made wider and taller.
TEST_F(ViewX11, CropPlacedWithTheMouse) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    ExpectCropAt100(started.win, started.client, started.pic, PlaceWithMouse, Placement{40, 24, 30, 18});
}


// Crop with Scale to window at zoom 50 (an 800 x 600 picture in a 500 x 420 window): window
// pels become picture pixels through the zoom and the picture's place, halves rounded up.
void ExpectCropAtZoom50(const std::string& win, const Rect& client, const Place& place, const Placement& p) {
    PBITMAPDATAHEADER pbmd = TestPicture(800, 600);
    Xdo("key ctrl+s");
    Xdo("windowsize --sync " + win + " 500 420");
    PBITMAPDATAHEADER pbmdHalf = nullptr;
    ASSERT_EQ(RESIZEBITMAP(pbmd, &pbmdHalf, 400, 300), 0);
    const Picture half = PictureOf(pbmdHalf);
    DosFreeMem(pbmdHalf);
    std::optional<Rect> at;
    ASSERT_TRUE(WaitUntil(win, [&](const Image& img) { return (at = FindWhole(img, half)).has_value(); })) << "not shown at 50 %";
    Xdo("mousemove 0 0");
    Xdo("key alt+e o");
    place(p);
    // The client's height follows from the centred picture, to a pel: both candidates are tried.
    const int cxClient = 2 * (at->x - client.x) + at->w, gapTop = at->y - client.y;
    std::vector<Picture> candidates;
    int cx = 0, cy = 0;
    for (int cyClient : {2 * gapTop + at->h, 2 * gapTop + at->h + 1}) {
        const RECTL w = PlacedRect(cxClient, cyClient, p);
        const int picLeft = (cxClient - 400) / 2, picBottom = (cyClient - 300) / 2;
        cx = (int)((w.xRight - w.xLeft) * 100 + 25) / 50;
        cy = (int)((w.yTop - w.yBottom) * 100 + 25) / 50;
        RECTL rcl{((w.xLeft - picLeft) * 100 + 25) / 50, ((w.yBottom - picBottom) * 100 + 25) / 50, 0, 0};
        rcl.xRight = rcl.xLeft + cx;
        rcl.yTop = rcl.yBottom + cy;
        PBITMAPDATAHEADER pbmdCrop = nullptr;
        ASSERT_EQ(CUTBITMAP(pbmd, &pbmdCrop, &rcl), 0);
        // Shown scaled to the window again, at the table's zoom for that client.
        const int z = ZoomFor(cxClient, cyClient, cx, cy);
        PBITMAPDATAHEADER pbmdShown = nullptr;
        ASSERT_EQ(RESIZEBITMAP(pbmdCrop, &pbmdShown, (ULONG)(cx * z / 100), (ULONG)(cy * z / 100)), 0);
        candidates.push_back(PictureOf(pbmdShown));
        DosFreeMem(pbmdCrop);
        DosFreeMem(pbmdShown);
    }
    EXPECT_TRUE(WaitUntil(win, [&](const Image& img) {
        for (const Picture& c : candidates)
            if (FindWhole(img, c)) return true;
        return false;
    })) << "the window does not show the " << cx << " x " << cy << " crop";
    DosFreeMem(pbmd);
}

// The keyboard's 72 x 68 window pels at zoom 50 are 144 x 136 picture pixels.
TEST_F(ViewX11, CropPlacedWithTheKeyboardAtZoom50) {
    Started started;
    ASSERT_TRUE(StartOn(800, 600, &started));
    ExpectCropAtZoom50(started.win, started.client, PlaceWithKeyboard, Placement{0, 0, 8, 4});
}

// The mouse's 94 x 82 window pels at zoom 50 are 188 x 164 picture pixels.
TEST_F(ViewX11, CropPlacedWithTheMouseAtZoom50) {
    Started started;
    ASSERT_TRUE(StartOn(800, 600, &started));
    ExpectCropAtZoom50(started.win, started.client, PlaceWithMouse, Placement{40, 24, 30, 18});
}

// A plain orange picture for another program to serve.
std::string OrangePng() {
    const std::string png = ::testing::TempDir() + "/view-orange.png";
    CommandOutput("/usr/bin/convert -size 40x30 xc:'#FF8000' png:" + png);
    return png;
}

// Merge at 100 % of another program's orange picture, in a window showing the picture from its
// top-left corner in the client rc: it lands scaled on exactly the placed rectangle; the pels
// around it stay the picture's.
void ExpectMergeAt100(const std::string& win, const Rect& rc, const Picture& pic, const Place& place, const Placement& p) {
    Xdo("mousemove 0 0");
    Xdo("key alt+e m");   // Edit, Merge
    usleep(300000);       // the clipboard is read first
    place(p);
    const RECTL w = PlacedRect(rc.w, rc.h, p);
    const int left = (int)w.xLeft, top = rc.h - (int)w.yTop;   // window rows count down here
    const Rect merged{rc.x + left, rc.y + top, (int)(w.xRight - w.xLeft), (int)(w.yTop - w.yBottom)};
    EXPECT_TRUE(WaitUntil(win, [&](const Image& img) {
        // One colour over the whole rectangle (the picture's nearest to orange: its palette is
        // full), which the patterned picture never shows.
        const uint32_t c = img.At(merged.x, merged.y);
        for (int y = 0; y < merged.h; ++y)
            for (int x = 0; x < merged.w; ++x)
                if (img.At(merged.x + x, merged.y + y) != c) return false;
        // Around the rectangle the picture is as it was (scrolled to its top-left corner).
        return Shows(img, Rect{rc.x, rc.y, left, rc.h}, pic, 0, 0) &&
               Shows(img, Rect{merged.x + merged.w, rc.y, rc.w - left - merged.w, rc.h}, pic, left + merged.w, 0);
    })) << "no orange " << merged.w << " x " << merged.h << " rectangle merged at " << merged.x << "," << merged.y;
}

// Placed with the keyboard as the crop above: 72 x 68.
TEST_F(ViewX11, MergePlacesAnotherProgramsPicture) {
    Xclip owner(OrangePng());
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    ExpectMergeAt100(started.win, started.client, started.pic, PlaceWithKeyboard, Placement{0, 0, 8, 4});
}

// Placed with the mouse, moved and sized as the mouse's crop.
TEST_F(ViewX11, MergePlacedWithTheMouse) {
    Xclip owner(OrangePng());
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    ExpectMergeAt100(started.win, started.client, started.pic, PlaceWithMouse, Placement{40, 24, 30, 18});
}

// Between two Lumivane processes the private format carries the block itself: a picture of
// three colours copied in 16 grey shades keeps the 16-entry grey palette, which the status line
// of the pasting program shows exactly as the copying one does ("16 colors"); through the
// system bitmap it would have been reduced to the three greys in use.
TEST_F(ViewX11, PrivateFormatRoundTripBetweenTwoProcesses) {
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(CREATEBITMAP(&pbmd, 200, 100, 0xFF0000), 0);
    pbmd->argbColor[1] = RGB2{0, 255, 0, 0};
    pbmd->argbColor[2] = RGB2{255, 0, 0, 0};
    pbmd->bmp2.cclrUsed = 3;
    for (ULONG y = 0; y < 100; ++y)
        for (ULONG x = 0; x < 200; ++x) BlockPixels(pbmd)[y * Stride(200) + x] = (BYTE)(x / 67);
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    const std::string file = ::testing::TempDir() + "/view-three.bmp";
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, file.c_str()), 0);
    DosFreeMem(pbmd);

    Program copier({file});
    std::string winA = copier.Window();
    ASSERT_FALSE(winA.empty());
    auto centre = [](const Image& img) { return img.At(img.w / 2, img.h / 2); };   // the middle third: green
    ASSERT_TRUE(WaitUntil(winA, [&](const Image& img) { return centre(img) == 0x00FF00; }));
    Xdo("key alt+c g");   // Convert, Grayscale
    ASSERT_TRUE(WaitUntil(winA, [&](const Image& img) {
        uint32_t c = centre(img);
        return c != 0x00FF00 && (c >> 16) == (c & 255) && ((c >> 8) & 255) == (c & 255);
    })) << "not shown in grey";
    Xdo("key ctrl+Insert");
    for (int i = 0; i < 100 && Targets().find("x-lumivane-bitmap") == std::string::npos; ++i) usleep(50000);
    ASSERT_NE(Targets().find("x-lumivane-bitmap"), std::string::npos) << Targets();
    Image a = Grab(winA);
    ASSERT_GT(a.h, 40);

    Program paster({});
    std::string winB = paster.Window();
    ASSERT_FALSE(winB.empty());
    usleep(500000);
    Xdo("key shift+Insert");
    // The status lines (the window's last 16 rows) read the same: size, colour count, zoom.
    auto statusOf = [](const Image& img) {
        return std::vector<uint32_t>(img.px.end() - (size_t)img.w * 16, img.px.end());
    };
    EXPECT_TRUE(WaitUntil(winB, [&](const Image& b) { return b.w == a.w && b.h == a.h && statusOf(b) == statusOf(a); }))
        << "the pasting program's status line differs from the copying one's";
}

}  // namespace
