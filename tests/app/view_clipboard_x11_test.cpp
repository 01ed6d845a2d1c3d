// Clipboard exchange and crop of the real program with another program on the other end of the
// X clipboard (xclip): a copy read back as PNG, a true-colour PNG pasted (and how close the
// palette picture comes to it), a clipboard owner that never answers, and a crop placed with
// the keyboard.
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

// Crop with the keyboard at 100 %: the first step keeps the centred 64-pel square, the second
// widens it by two steps of 4 pels and lowers its bottom edge by one: the new picture is that
// 72 x 68 part of the old one.
TEST_F(ViewX11, CropPlacedWithTheKeyboard) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    const Picture& pic = started.pic;
    const Rect* client = &started.client;
    Xdo("key alt+e o");   // Edit, Crop
    usleep(300000);
    Xdo("key Return");
    usleep(200000);
    Xdo("key Right Right Down Return");
    const int left = (client->w - 64) / 2, bottom = (client->h - 64) / 2;
    const int xPic = left, yPicTop = client->h - (bottom + 64);   // top-down picture row of the square's top
    Picture crop;
    crop.w = 72;
    crop.h = 68;
    for (int y = 0; y < crop.h; ++y)
        for (int x = 0; x < crop.w; ++x) crop.px.push_back(pic.At(xPic + x, yPicTop + y));
    EXPECT_TRUE(WaitUntil(started.win, [&](const Image& img) {
        std::optional<Rect> r = LocateTopLeft(img, crop);
        return r && r->w == crop.w && r->h == crop.h && FindWhole(img, crop);
    })) << "the window does not show the 72 x 68 crop";
}


// The same crop with Scale to window at zoom 50: the 72 x 68 window pels become 144 x 136
// picture pixels (window pels to picture pixels through the zoom and the picture's place).
TEST_F(ViewX11, CropPlacedWithTheKeyboardAtZoom50) {
    Started started;
    ASSERT_TRUE(StartOn(800, 600, &started));
    PBITMAPDATAHEADER pbmd = TestPicture(800, 600);
    Xdo("key ctrl+s");
    Xdo("windowsize --sync " + started.win + " 500 420");
    PBITMAPDATAHEADER pbmdHalf = nullptr;
    ASSERT_EQ(RESIZEBITMAP(pbmd, &pbmdHalf, 400, 300), 0);
    const Picture half = PictureOf(pbmdHalf);
    DosFreeMem(pbmdHalf);
    std::optional<Rect> at;
    ASSERT_TRUE(WaitUntil(started.win, [&](const Image& img) { return (at = FindWhole(img, half)).has_value(); }))
        << "not shown at 50 %";
    Xdo("key alt+e o");
    usleep(300000);
    Xdo("key Return");
    usleep(200000);
    Xdo("key Right Right Down Return");
    // The client's height follows from the centred picture, to a pel: both candidates are tried.
    const int cxClient = 2 * (at->x - started.client.x) + at->w, gapTop = at->y - started.client.y;
    std::vector<Picture> candidates;
    for (int cyClient : {2 * gapTop + at->h, 2 * gapTop + at->h + 1}) {
        const int left = (cxClient - 64) / 2, bottom = (cyClient - 64) / 2 - 4;   // after one step down
        const int picLeft = (cxClient - 400) / 2, picBottom = (cyClient - 300) / 2;
        RECTL rcl{((left - picLeft) * 100 + 25) / 50, ((bottom - picBottom) * 100 + 25) / 50, 0, 0};
        rcl.xRight = rcl.xLeft + 144;
        rcl.yTop = rcl.yBottom + 136;
        PBITMAPDATAHEADER pbmdCrop = nullptr;
        ASSERT_EQ(CUTBITMAP(pbmd, &pbmdCrop, &rcl), 0);
        // Shown scaled to the window again, at the table's zoom for that client.
        const int z = ZoomFor(cxClient, cyClient, 144, 136);
        PBITMAPDATAHEADER pbmdShown = nullptr;
        ASSERT_EQ(RESIZEBITMAP(pbmdCrop, &pbmdShown, 144 * z / 100, 136 * z / 100), 0);
        candidates.push_back(PictureOf(pbmdShown));
        DosFreeMem(pbmdCrop);
        DosFreeMem(pbmdShown);
    }
    EXPECT_TRUE(WaitUntil(started.win, [&](const Image& img) {
        for (const Picture& c : candidates)
            if (FindWhole(img, c)) return true;
        return false;
    })) << "the window does not show the 144 x 136 crop";
    DosFreeMem(pbmd);
}

// Merge: a plain orange picture from another program, placed with the keyboard as the crop
// above, lands scaled on exactly that rectangle; the pels around it stay the picture's.
TEST_F(ViewX11, MergePlacesAnotherProgramsPicture) {
    const std::string png = ::testing::TempDir() + "/view-orange.png";
    CommandOutput("/usr/bin/convert -size 40x30 xc:'#FF8000' png:" + png);
    Xclip owner(png);
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started));
    const Rect& rc = started.client;
    Xdo("key alt+e m");   // Edit, Merge
    usleep(600000);
    Xdo("key Return");
    usleep(200000);
    Xdo("key Right Right Down Return");
    const int left = (rc.w - 64) / 2, top = rc.h - ((rc.h - 64) / 2 + 64);   // window rows count down here
    const Rect merged{rc.x + left, rc.y + top, 72, 68};
    EXPECT_TRUE(WaitUntil(started.win, [&](const Image& img) {
        // One colour over the whole rectangle (the picture's nearest to orange: its palette is
        // full), which the patterned picture never shows.
        const uint32_t c = img.At(merged.x, merged.y);
        for (int y = 0; y < merged.h; ++y)
            for (int x = 0; x < merged.w; ++x)
                if (img.At(merged.x + x, merged.y + y) != c) return false;
        // Around the rectangle the picture is as it was (scrolled to its top-left corner).
        return Shows(img, Rect{rc.x, rc.y, left, rc.h}, started.pic, 0, 0) &&
               Shows(img, Rect{merged.x + merged.w, rc.y, rc.w - left - merged.w, rc.h}, started.pic, left + merged.w, 0);
    })) << "no orange 72 x 68 rectangle merged at " << merged.x << "," << merged.y;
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
