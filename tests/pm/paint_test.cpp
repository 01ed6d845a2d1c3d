// What painting costs and where it goes: blits cut the target with the source, scrolling
// repaints only the uncovered strip, WinUpdateWindow paints only what is pending.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "support.h"

using namespace pmtest;

namespace {
// Judges painting by measurement. A window procedure adds up the area of each WM_PAINT, so the
// Painting tests can compare the cost with exact pel counts, while the bitmap tests draw in memory
// presentation spaces and read the pixels back. The counters are globals shared by the procedure
// and the tests, so the fixture waits for the first paint and then zeroes them. A bitmap is
// selected into a space to be drawn on, and is taken out again before ReadBitmap or
// GpiDeleteBitmap gets it.
constexpr ULONG kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Returns the bitmap filled and no longer selected, leaving the space without a bitmap. The caller
// selects it again to use it and has to delete it.
HBITMAP SolidBitmap(HPS hps, LONG cx, LONG cy, LONG colour) {
    HBITMAP hbm = NewBitmap(hps, cx, cy);
    GpiSetBitmap(hps, hbm);
    RECTL all{0, 0, cx, cy};
    WinFillRect(hps, &all, colour);
    GpiSetBitmap(hps, 0);
    return hbm;
}

// Counts the pels each WM_PAINT was asked to paint.
long paintedPels = 0;
int paints = 0;
RECTL lastPaint{};
MRESULT CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL rcl;
    // Begin and end belong together: they mark the update area as painted, and without them
    // WM_PAINT would keep coming.
    HPS hps = WinBeginPaint(hwnd, 0, &rcl);
    WinFillRect(hps, &rcl, CLR_WHITE);
    WinEndPaint(hps);
    // Right and top edges are exclusive, so the box 10,20 to 30,50 adds 20 * 30 = 600 pels.
    paintedPels += (rcl.xRight - rcl.xLeft) * (rcl.yTop - rcl.yBottom);
    ++paints;
    lastPaint = rcl;
    return nullptr;
}

struct Painting : testing::Test {
    HWND frame = 0, client = 0;
    SWP size{};
    void SetUp() override {
        WinRegisterClass(Hab(), "PMTEST_COUNTPAINT", CountingProc, 0, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "PMTEST_COUNTPAINT", "Paint", 0, 0, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 40, 40, 420, 320, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        paints = 0;
        ASSERT_TRUE(PumpUntil([] { return paints > 0; }));
        // Lets paints that trail the first one arrive before the counters are zeroed.
        Pump(30);
        // The client is smaller than the 420 by 320 frame by its borders and title, so tests take
        // the real size from here.
        WinQueryWindowPos(client, &size);
        paintedPels = paints = 0;
    }
    void TearDown() override { WinDestroyWindow(frame); }
};
}  // namespace

TEST(Blit, TheTargetIsCutWithTheSourceBitmap) {
    struct Case { const char* what; LONG n; POINTL pts[4]; LONG redUpTo; };
    // The first two points are the target box, the third the source corner and the fourth, if
    // used, the opposite source corner. The source is 200 wide, so 1:1 gives red up to 200;
    // starting at 150 leaves 50; stretching 300 to 600 doubles the 200 real columns to 400.
    const Case cases[] = {
        {"1:1 into a wider box", 3, {{0, 0}, {626, 50}, {0, 0}, {0, 0}}, 200},
        {"1:1 from inside the bitmap", 3, {{0, 0}, {626, 50}, {150, 0}, {0, 0}}, 50},
        {"stretch by 2 of a source wider than the bitmap", 4, {{0, 0}, {600, 50}, {0, 0}, {300, 50}}, 400},
    };
    for (const Case& c : cases) {
        MemoryPs src, dst;
        HBITMAP hbmSrc = SolidBitmap(src.ps, 200, 50, CLR_RED);
        HBITMAP hbmDst = SolidBitmap(dst.ps, 640, 50, CLR_WHITE);
        GpiSetBitmap(src.ps, hbmSrc);
        GpiSetBitmap(dst.ps, hbmDst);
        EXPECT_EQ(GpiBitBlt(dst.ps, src.ps, c.n, c.pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK) << c.what;
        GpiSetBitmap(dst.ps, 0);
        Pixels px = ReadBitmap(hbmDst);
        // Checks both sides of the edge: in the first case column 199 is the last red one and 200
        // must still be white.
        EXPECT_EQ(px.At(c.redUpTo - 1, 10), kRed) << c.what;
        EXPECT_EQ(px.At(c.redUpTo, 10), kWhite) << c.what << ": no stretching past the source";
        GpiSetBitmap(src.ps, 0);
        GpiDeleteBitmap(hbmSrc);
        GpiDeleteBitmap(hbmDst);
    }
}

TEST_F(Painting, TenScrollStepsRepaintTenStrips) {
    RECTL all{0, 0, size.cx, size.cy};
    for (int i = 0; i < 10; ++i) {
        WinScrollWindow(client, 0, 8, &all, nullptr, 0, nullptr, SW_INVALIDATERGN);
        // Updating inside the loop makes each step pay for its own strip; otherwise the invalid
        // areas would pile up and be painted together. A client 400 wide would give 10 * 8 * 400 =
        // 32000 pels.
        WinUpdateWindow(client);
    }
    Pump(30);
    EXPECT_EQ(paintedPels, 10L * 8 * size.cx) << paints << " paints for a client of " << size.cx << " x " << size.cy;
}

TEST_F(Painting, UpdateWindowPaintsOnlyWhatIsPending) {
    RECTL box{10, 20, 30, 50};
    WinInvalidateRect(client, &box, FALSE);
    WinUpdateWindow(client);
    ASSERT_EQ(paints, 1) << "painted at once";
    EXPECT_EQ(lastPaint.xLeft, 10);
    EXPECT_EQ(lastPaint.yBottom, 20);
    EXPECT_EQ(lastPaint.xRight, 30);
    EXPECT_EQ(lastPaint.yTop, 50);
    WinUpdateWindow(client);
    // Also catches a paint that would arrive later through the queue.
    Pump(30);
    EXPECT_EQ(paints, 1) << "nothing was pending";
}

namespace {
// Reads a true-colour bitmap back as 8 bits on the calling thread: its table and indices.
struct EightBits {
    std::vector<RGB2> table = std::vector<RGB2>(256);
    std::vector<BYTE> bits;
    LONG scans = 0;
};
// Draws the picture pel by pel in a space made on the calling thread, then has GpiQueryBitmapBits
// convert it to 8 bits. The result holds copies, so it outlives the bitmap and the space.
EightBits ReadEightBits(LONG cx, LONG cy, const std::function<ULONG(LONG, LONG)>& colourAt) {
    MemoryPs m;
    HBITMAP hbm = SolidBitmap(m.ps, cx, cy, CLR_BLACK);
    GpiSetBitmap(m.ps, hbm);
    // From here on colours are RGB values rather than CLR_ indices, which is why the CLR_BLACK
    // fill comes before it.
    GpiCreateLogColorTable(m.ps, 0, LCOLF_RGB, 0, 0, nullptr);
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x) {
            RECTL pel{x, y, x + 1, y + 1};
            WinFillRect(m.ps, &pel, static_cast<LONG>(colourAt(x, y)));
        }
    // The query writes the colour table directly behind the header, so the buffer needs room for
    // all 256 entries.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER2) + 256 * sizeof(RGB2));
    auto* pbmi = reinterpret_cast<PBITMAPINFO2>(info.data());
    pbmi->hdr.cbFix = sizeof(BITMAPINFOHEADER2);
    pbmi->hdr.cx = static_cast<ULONG>(cx);
    pbmi->hdr.cy = static_cast<ULONG>(cy);
    pbmi->hdr.cPlanes = 1;
    pbmi->hdr.cBitCount = 8;
    EightBits out;
    // Scan lines are padded to a multiple of 4 bytes: a width of 18 would take 20. The widths used
    // here, 20 and 300, need no padding, so the test can index with y * cx + x.
    out.bits.resize(static_cast<size_t>((cx + 3) / 4 * 4 * cy));
    out.scans = GpiQueryBitmapBits(m.ps, 0, cy, out.bits.data(), pbmi);
    memcpy(out.table.data(), info.data() + sizeof(BITMAPINFOHEADER2), 256 * sizeof(RGB2));
    GpiSetBitmap(m.ps, 0);
    GpiDeleteBitmap(hbm);
    return out;
}

ULONG ColourOf(const RGB2& c) { return (static_cast<ULONG>(c.bRed) << 16) | (c.bGreen << 8) | c.bBlue; }
}  // namespace

// A true-colour bitmap read as 8 bits on a worker thread: a picture of few colours keeps them
// exactly; one of more colours takes the nearest of the first 256.
TEST(QueryBits, TrueColourToEightBitsOnAWorkerThread) {
    EightBits few, many;
    // Only the worker writes the two results and they are read after the join, so no lock is
    // needed.
    std::thread worker([&] {
        few = ReadEightBits(20, 10, [](LONG x, LONG y) { return (x + y) % 3 == 0 ? 0xFF0000u : (x % 2 ? 0x00FF00u : 0x0000FFu); });
        // Row 0 is the bottom scan. Its colours have blue 0 and those of the top row blue 3, so
        // the two rows share no colour.
        many = ReadEightBits(300, 2, [](LONG x, LONG y) { return y == 0 ? static_cast<ULONG>(x) << 8 : (static_cast<ULONG>(x % 256) << 8) | 3; });   // more than 256 colours
    });
    worker.join();
    ASSERT_EQ(few.scans, 10);
    for (LONG y = 0; y < 10; ++y)
        for (LONG x = 0; x < 20; ++x) {
            ULONG want = (x + y) % 3 == 0 ? 0xFF0000u : (x % 2 ? 0x00FF00u : 0x0000FFu);
            ASSERT_EQ(ColourOf(few.table[few.bits[static_cast<size_t>(y * 20 + x)]]), want) << x << "," << y;
        }
    ASSERT_EQ(many.scans, 2);
    // The first 256 colours of the top row (the second scan) make the table; the others map to
    // near neighbours.
    const size_t top = 300;
    // Index 300 starts the second scan. At x = 5 the table must return exactly 0x000503.
    for (LONG x = 0; x < 256; ++x) EXPECT_EQ(ColourOf(many.table[many.bits[top + static_cast<size_t>(x)]]), (static_cast<ULONG>(x) << 8) | 3);
    // At x = 5 the bottom row held 0x000500, whose near neighbour 0x000503 has the same green. At
    // x = 299 the colour was 0x012B00, and 299 % 256 = 43 is its green byte. Up to 4 steps of
    // green are allowed.
    for (LONG x = 0; x < 300; ++x) {
        ULONG got = ColourOf(many.table[many.bits[static_cast<size_t>(x)]]);
        EXPECT_LE(std::abs(static_cast<int>((got >> 8) & 0xFF) - static_cast<int>(x % 256)), 4) << x;
    }
}

// Drawing through WinGetPS outside WM_PAINT shows, and stays until that part is invalidated.
TEST_F(Painting, DrawingOutsidePaintShowsUntilInvalidated) {
    // Reads the window anew on each call, so every check sees its current contents.
    auto pixelAt = [&](LONG x, LONG y) { return ReadWindow(client).At(x, y); };
    HPS hps = WinGetPS(client);
    ASSERT_NE(hps, 0u);
    RECTL box{20, 30, 60, 50};
    EXPECT_TRUE(WinFillRect(hps, &box, CLR_RED));
    WinReleasePS(hps);
    Pump(30);
    EXPECT_EQ(pixelAt(25, 35), kRed) << "drawn for real";
    // Column 70 lies beyond the box's right edge at 60.
    EXPECT_EQ(pixelAt(70, 35), kWhite) << "only there";
    Pump(30);
    EXPECT_EQ(pixelAt(25, 35), kRed) << "a repaint of the window underneath keeps it";

    // The procedure fills its update area with white, so the red vanishes once this box is painted
    // again.
    WinInvalidateRect(client, &box, FALSE);
    WinUpdateWindow(client);
    EXPECT_EQ(pixelAt(25, 35), kWhite) << "repainted by the window";

    std::thread other([this] { EXPECT_EQ(WinGetPS(client), 0u) << "not from another thread"; });
    other.join();
}
