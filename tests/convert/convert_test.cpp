// Colour conversion: the nearest modes through their palette tables, sharpening, the
// serpentine error diffusion against a reference written from the rule, cancellation and
// the failed allocation of the error rows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "imagelib/convert.h"
#include "platform/cp/cp.h"

namespace {

// Releases a block with DosFreeMem when its Block goes out of scope; unique_ptr does not call the
// deleter for a null pointer.
struct BlockDeleter {
    void operator()(BITMAPDATAHEADER* p) const { DosFreeMem(p); }
};
using Block = std::unique_ptr<BITMAPDATAHEADER, BlockDeleter>;

// Builds a block whose pixels are pseudo-random indices into the palette. The palette must not be
// empty, since its size is the divisor, and at most 256 entries can be reached by a byte. The same
// size, palette and seed give the same picture again.
Block MakePicture(ULONG cx, ULONG cy, const std::vector<RGB2>& palette, unsigned seed = 7) {
    PBITMAPDATAHEADER p = nullptr;
    EXPECT_EQ(AllocateBlock(cx, cy, &p), NO_ERROR);
    p->bmp2.cclrUsed = (ULONG)palette.size();
    memcpy(p->argbColor, palette.data(), palette.size() * sizeof(RGB2));
    // The classification is worked out from the block itself, so the palette and the colour count
    // must be in place first.
    p->ulColorMode = DETERMINEPALETTE(p);
    std::mt19937 rng(seed);
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x) BlockPixels(p)[y * Stride(cx) + x] = BYTE(rng() % palette.size());
    return Block(p);
}

std::vector<RGB2> GreyRamp() {
    std::vector<RGB2> v;
    for (int i = 0; i < 256; ++i) v.push_back(RGB2{BYTE(i), BYTE(i), BYTE(i), 0});
    return v;
}

// Braced initialisers are evaluated from left to right, so a seed fixes the whole palette. Two
// pictures made with the same palette seed can therefore share colours and differ in their pixels.
std::vector<RGB2> RandomColours(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<RGB2> v;
    for (int i = 0; i < 256; ++i) v.push_back(RGB2{BYTE(rng()), BYTE(rng()), BYTE(rng()), 0});
    return v;
}

using Grid = std::vector<std::vector<LONG>>;  // [row from the bottom][column]

// Copies the pixels without the padding at the end of each row, and widens them to LONG so that
// the reference arithmetic can go below 0 and above 255.
Grid PixelGrid(const BITMAPDATAHEADER* p) {
    Grid g(p->bmp2.cy, std::vector<LONG>(p->bmp2.cx));
    for (ULONG y = 0; y < p->bmp2.cy; ++y)
        for (ULONG x = 0; x < p->bmp2.cx; ++x) g[y][x] = BlockPixels(p)[y * Stride(p->bmp2.cx) + x];
    return g;
}

// Joins the header page and the pixel bytes into one vector. Comparing two of these shows a change
// to the palette, the colour count or the classification as well as to a pixel.
std::vector<BYTE> Snapshot(const BITMAPDATAHEADER* p) {
    std::vector<BYTE> v(BITMAPDATA_HEADER_PAGE + p->bmp2.cbImage);
    memcpy(v.data(), p, BITMAPDATA_HEADER_PAGE);
    memcpy(v.data() + BITMAPDATA_HEADER_PAGE, BlockPixels(p), p->bmp2.cbImage);
    return v;
}

// The grey level of each palette entry, usable as a table for ApplyTable. Take it before
// converting, because the conversion puts the target's palette in the block.
std::vector<BYTE> GreyLevels(const BITMAPDATAHEADER* p) {
    std::vector<BYTE> levels(256);
    MapGreyLevels(p->argbColor, 256, levels.data(), 30, 59, 11, 50);
    return levels;
}

// Division in C++ truncates towards zero, so one is taken off when there is a remainder and the
// signs differ: -600 / 128 gives -4, and the result is -5.
LONG FloorDiv(LONG a, LONG b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
LONG Clamp(LONG v) { return std::min<LONG>(255, std::max<LONG>(0, v)); }

// Error diffusion as the rule reads, with one error value per pixel of the whole picture and
// floor divisions in place of shifts. quantise(channel values) gives the index and its levels.
template <class Quantise>
std::vector<Grid> ReferenceDither(std::vector<Grid> channels, Grid& indices, Quantise quantise) {
    // The sizes come from the first channel, so there must be at least one channel with at least
    // one row, and the others must be as large.
    const size_t cy = channels[0].size(), cx = channels[0][0].size(), cc = channels.size();
    // One spare row and a spare column on each side let every pixel pass on its error without an
    // edge test. Pixel x uses column x + 1; what lands in column 0, column cx + 1 or row cy is
    // never read back.
    std::vector<Grid> err(cc, Grid(cy + 1, std::vector<LONG>(cx + 2, 0)));
    indices = Grid(cy, std::vector<LONG>(cx));
    for (size_t y = 0; y < cy; ++y) {
        // Even rows run left to right and odd rows right to left, counted from the bottom row.
        // Ahead and behind swap sides with the direction.
        const bool fRight = y % 2 == 0;
        for (size_t i = 0; i < cx; ++i) {
            const size_t x = fRight ? i : cx - 1 - i;
            const size_t p = x + 1, ahead = fRight ? p + 1 : p - 1, behind = fRight ? p - 1 : p + 1;
            std::vector<LONG> v(cc);
            // The error is later taken from the clamped value, so whatever the clamp cuts off is
            // dropped and not passed on.
            for (size_t c = 0; c < cc; ++c) v[c] = Clamp(channels[c][y][x] + err[c][y][p]);
            std::vector<LONG> levels;
            indices[y][x] = quantise(v, levels);
            for (size_t c = 0; c < cc; ++c) {
                const LONG e = v[c] - levels[c];
                // Each split takes one part by floor division and the other by subtraction, so the
                // four parts add up to e. For e = -7: h1 = -4, h2 = -3 and a = -2; behind gets -2,
                // below -2, below ahead -1 and ahead -2, together -7.
                const LONG h1 = FloorDiv(e, 2), h2 = e - h1, a = FloorDiv(3 * h1, 8);
                err[c][y + 1][behind] += a;
                err[c][y + 1][p] += h1 - a;
                err[c][y + 1][ahead] += FloorDiv(h2, 8);
                // This part stays in the current row and is read by the very next pixel; the other
                // three wait for the row above.
                err[c][y][ahead] += h2 - FloorDiv(h2, 8);
            }
        }
    }
    return err;
}

// The divisor picks the index and the step turns it back into a level. With 17 and 16, a value of
// 100 gives index 6, level 102 and error -2; with 255 and 128, a value of 130 gives index 1, level
// 255 and error -125.
Grid ReferenceGreyDither(const Grid& levels, LONG lStep, LONG lDivisor) {
    Grid indices;
    ReferenceDither({levels}, indices, [&](const std::vector<LONG>& v, std::vector<LONG>& out) {
        const LONG index = v[0] / lDivisor;
        out = {index * lStep};
        return index;
    });
    return indices;
}

// The table needs an entry for every value in the grid, so two entries are enough for a two-colour
// picture.
Grid ApplyTable(const Grid& g, const std::vector<BYTE>& table) {
    Grid out = g;
    for (auto& row : out)
        for (LONG& v : row) v = table[v];
    return out;
}

// Reads from g and writes to a copy, so no result depends on a neighbour already sharpened. The
// outermost pixels keep their values, and a grid with a side shorter than three comes back
// unchanged.
Grid ReferenceSharpen(const Grid& g) {
    Grid out = g;
    for (size_t y = 1; y + 1 < g.size(); ++y)
        for (size_t x = 1; x + 1 < g[0].size(); ++x) {
            const LONG p = g[y][x], a = (g[y - 1][x] + g[y + 1][x] + g[y][x - 1] + g[y][x + 1]) / 4;
            if (a != p) out[y][x] = Clamp(p - FloorDiv((a - p) * p, 128));
        }
    return out;
}

TEST(ConvertBitmap, ModeZeroAndModesAboveSixChangeNothing) {
    Block p = MakePicture(13, 7, RandomColours(3));
    const std::vector<BYTE> before = Snapshot(p.get());
    ULONG fCancel = 0;
    // The block is used again for each mode, so it must still match the first snapshot after every
    // call.
    for (ULONG mode : {0u, 7u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(CONVERTBITMAP(p.get(), mode, &fCancel), NO_ERROR);
        EXPECT_EQ(Snapshot(p.get()), before) << "mode " << mode;
    }
}

TEST(ConvertBitmap, NearestModesMapEveryColourThroughOneTable) {
    // The same colours in two pictures with very different pixel counts per colour give the
    // same index per colour; the palette and classification are the target's.
    struct Case { ULONG mode, colours, classification; const RGB2* palette; };
    const Case cases[] = {{CONV_MONO, 2, MODE_MONO, argbBlackWhite},
                          {CONV_GRAY16, 16, MODE_GRAY16, argbGrey16},
                          {CONV_COLOR16, 16, MODE_COLOR16, argbStandard16}};
    for (const Case& c : cases) {
        Block a = MakePicture(61, 40, RandomColours(5), 1);
        Block b = MakePicture(3, 2, RandomColours(5), 2);
        // The fill also covers the row padding. With the next line, a holds only the indices 17
        // and 200, so a mapping that depended on how often a colour occurs would treat a and b
        // differently.
        memset(BlockPixels(a.get()), 17, a->bmp2.cbImage);  // one colour almost everywhere
        BlockPixels(a.get())[0] = 200;
        // The indices and grey levels are saved now because the conversions below overwrite both
        // pixels and palette.
        const Grid ga = PixelGrid(a.get()), gb = PixelGrid(b.get());
        std::vector<BYTE> expected(256);
        const std::vector<BYTE> levels = GreyLevels(a.get());
        for (int i = 0; i < 256; ++i) {
            const RGB2 rgb = a->argbColor[i];
            // A level of 200 becomes index 200 / 128 = 1 in black and white and 200 / 16 = 12 in
            // sixteen greys. The colour mode ignores the levels and asks the lookup table.
            expected[i] = c.mode == CONV_MONO    ? levels[i] / 128
                          : c.mode == CONV_GRAY16 ? levels[i] / 16
                                                   : LookupTable()[LookupIndex(rgb.bRed, rgb.bGreen, rgb.bBlue)];
        }
        ULONG fCancel = 0;
        ASSERT_EQ(CONVERTBITMAP(a.get(), c.mode, &fCancel), NO_ERROR);
        ASSERT_EQ(CONVERTBITMAP(b.get(), c.mode, &fCancel), NO_ERROR);
        EXPECT_EQ(PixelGrid(a.get()), ApplyTable(ga, expected)) << "mode " << c.mode;
        EXPECT_EQ(PixelGrid(b.get()), ApplyTable(gb, expected)) << "mode " << c.mode;
        EXPECT_EQ(a->bmp2.cclrUsed, c.colours);
        EXPECT_EQ(a->ulColorMode, c.classification);
        // Only the entries in use are compared; the test demands nothing of those behind them.
        EXPECT_EQ(memcmp(a->argbColor, c.palette, c.colours * sizeof(RGB2)), 0);
    }
}

TEST(ConvertBitmap, NearestModesOnTheirOwnTargetColours) {
    // White-and-black becomes black-and-white with the picture unchanged; the standard
    // colours map onto themselves through the lookup table.
    Block mono = MakePicture(9, 3, {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}});
    const Grid g = PixelGrid(mono.get());
    ASSERT_EQ(CONVERTBITMAP(mono.get(), CONV_MONO, nullptr), NO_ERROR);
    EXPECT_EQ(PixelGrid(mono.get()), ApplyTable(g, std::vector<BYTE>{1, 0}));

    Block p = MakePicture(16, 1, std::vector<RGB2>(argbStandard16, argbStandard16 + 16));
    // Replaces the random pixels so that each of the sixteen colours occurs once. With a single
    // row, byte i is pixel i.
    for (BYTE i = 0; i < 16; ++i) BlockPixels(p.get())[i] = i;
    ASSERT_EQ(CONVERTBITMAP(p.get(), CONV_COLOR16, nullptr), NO_ERROR);
    for (BYTE i = 0; i < 16; ++i) EXPECT_EQ(BlockPixels(p.get())[i], i);
}

TEST(Sharpen, MovesPixelsAwayFromTheirNeighboursRoundingDown) {
    struct Case { BYTE p, up, down, left, right, expected; };
    const Case cases[] = {
        {100, 200, 200, 200, 200, 22},   // darker: 100 - 10000/128 (78)
        {60, 50, 50, 50, 50, 65},        // lighter: 60 - floor(-600/128) = 60 + 5
        {60, 50, 50, 50, 51, 65},        // the mean of 201 truncates to 50
        {200, 100, 100, 100, 100, 255},  // clamped above
        {77, 76, 78, 77, 77, 77},        // mean equal: unchanged
        {0, 255, 255, 255, 255, 0},
    };
    for (const Case& c : cases) {
        // Three rows of three pixels, bottom row first, each padded to four bytes. The centre is
        // therefore byte 5, with its neighbours at 1, 4, 6 and 9. The corners hold 9, which would
        // shift the result if they were counted in the mean.
        BYTE area[3 * 4] = {9, c.down, 9, 0, c.left, c.p, c.right, 0, 9, c.up, 9, 0};
        BYTE work[6];
        SharpenPixels(area, 3, 3, work);
        EXPECT_EQ(area[5], c.expected) << int(c.p);
        EXPECT_EQ(area[1], c.down);
        EXPECT_EQ(area[4], c.left);
    }
}

TEST(Sharpen, UsesTheValuesFromBeforeThePass) {
    Block p = MakePicture(37, 29, GreyRamp());
    const Grid before = PixelGrid(p.get());
    // Room for two rows of pixels without padding, as in the test above, where six bytes serve a
    // width of three.
    std::vector<BYTE> work(2 * 37);
    SharpenPixels(BlockPixels(p.get()), 37, 29, work.data());
    EXPECT_EQ(PixelGrid(p.get()), ReferenceSharpen(before));
}

TEST(Dither, GreyModesFollowTheSerpentineDiffusion) {
    // Sharpening before the black-and-white dithering; one- and two-pixel sides skip it.
    struct Case { ULONG mode, cx, cy; };
    const Case cases[] = {{CONV_MONO_DITHER, 41, 33}, {CONV_MONO_DITHER, 1, 9}, {CONV_MONO_DITHER, 17, 2},
                          {CONV_GRAY16_DITHER, 41, 33}, {CONV_GRAY16_DITHER, 2, 5}};
    for (const Case& c : cases) {
        Block p = MakePicture(c.cx, c.cy, RandomColours(c.cx));
        // The expected levels must be computed from the original palette, before CONVERTBITMAP
        // replaces it.
        Grid levels = ApplyTable(PixelGrid(p.get()), GreyLevels(p.get()));
        const bool fMono = c.mode == CONV_MONO_DITHER;
        if (fMono) levels = ReferenceSharpen(levels);
        ULONG fCancel = 0;
        ASSERT_EQ(CONVERTBITMAP(p.get(), c.mode, &fCancel), NO_ERROR);
        EXPECT_EQ(PixelGrid(p.get()), fMono ? ReferenceGreyDither(levels, 255, 128) : ReferenceGreyDither(levels, 17, 16))
            << "mode " << c.mode << " " << c.cx << "x" << c.cy;
        EXPECT_EQ(p->bmp2.cclrUsed, fMono ? 2u : 16u);
        EXPECT_EQ(p->ulColorMode, fMono ? ULONG(MODE_MONO) : ULONG(MODE_GRAY16));
    }
}

TEST(Dither, ColourModeDiffusesEachChannelAndLooksUpTheTable) {
    // In a picture one pixel wide, the parts sent ahead and behind fall outside it, so only the
    // part straight below reaches another pixel.
    for (auto [cx, cy] : {std::pair<ULONG, ULONG>{43, 31}, {1, 4}}) {
        Block p = MakePicture(cx, cy, RandomColours(cx + 11));
        const Grid g = PixelGrid(p.get());
        std::vector<Grid> channels(3, g);
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x) {
                const RGB2 rgb = p->argbColor[g[y][x]];
                channels[0][y][x] = rgb.bRed, channels[1][y][x] = rgb.bGreen, channels[2][y][x] = rgb.bBlue;
            }
        Grid expected;
        ReferenceDither(channels, expected, [](const std::vector<LONG>& v, std::vector<LONG>& out) {
            // The values arrive clamped to 0 to 255, so the casts to BYTE lose nothing.
            const BYTE index = LookupTable()[LookupIndex(BYTE(v[0]), BYTE(v[1]), BYTE(v[2]))];
            const RGB2 t = argbStandard16[index];
            out = {t.bRed, t.bGreen, t.bBlue};
            return LONG(index);
        });
        ASSERT_EQ(CONVERTBITMAP(p.get(), CONV_COLOR16_DITHER, nullptr), NO_ERROR);
        EXPECT_EQ(PixelGrid(p.get()), expected) << cx << "x" << cy;
        EXPECT_EQ(memcmp(p->argbColor, argbStandard16, sizeof(RGB2) * 16), 0);
        EXPECT_EQ(p->ulColorMode, ULONG(MODE_COLOR16));
    }
}

TEST(Dither, ErrorPartsAddUpExactly) {
    // A row of two pixels: the first makes no error, the second exactly e. Its parts are left
    // in the row below (behind, below, ahead) and beyond the end of its own row (ahead).
    for (LONG e = -127; e <= 127; ++e) {
        // Each error value gets rows of its own, so nothing left by one run can reach the next.
        DITHERROWS rows;
        ASSERT_EQ(AllocateDitherRows(2, 1, &rows), NO_ERROR);
        // Levels up to 127 turn black and leave their own value as error; levels from 128 turn
        // white and leave the level minus 255. Level 128 gives -127, so -127 to 127 is the full
        // range a single pixel can produce.
        BYTE area[4] = {0, BYTE(e >= 0 ? e : 255 + e), 0, 0};  // level 0, or 255 from above
        DitherMono(area, 2, 1, &rows, nullptr);
        // The rows have swapped: plCurrent is the row below, plNext the row just done.
        const LONG *below = rows.plCurrent, *self = rows.plNext;
        const LONG h1 = FloorDiv(e, 2), h2 = e - h1, a = FloorDiv(3 * h1, 8);
        // Pixel x has its error at x + 1, so the second pixel is at 2, behind is 1 and ahead is 3.
        // For e = 100: h1 and h2 are 50 and a is 18, giving 18, 32 and 6 below and 44 in its own
        // row.
        EXPECT_EQ(below[1], a) << e;
        EXPECT_EQ(below[2], h1 - a) << e;
        EXPECT_EQ(below[3], FloorDiv(h2, 8)) << e;
        EXPECT_EQ(self[3], h2 - FloorDiv(h2, 8)) << e;
        EXPECT_EQ(below[1] + below[2] + below[3] + self[3], e);
        FreeDitherRows(&rows);
    }
}

TEST(Dither, UniformGreyAveragesToItsLevel) {
    for (BYTE level : {BYTE(100), BYTE(128), BYTE(200)}) {
        Block p = MakePicture(200, 200, {RGB2{level, level, level, 0}});
        // The palette has one colour, so every pixel has index 0 and this one level describes the
        // whole picture. It is read before the palette is replaced.
        const LONG lGrey = GreyLevels(p.get())[0];
        ASSERT_EQ(CONVERTBITMAP(p.get(), CONV_GRAY16_DITHER, nullptr), NO_ERROR);
        double sum = 0;
        for (const auto& row : PixelGrid(p.get()))
            for (LONG i : row) sum += 17.0 * i;
        // The mean cannot be expected to match exactly, because error pushed over the edges of the
        // picture is lost.
        EXPECT_NEAR(sum / (200 * 200), lGrey, 0.5) << int(level);
    }
}

TEST(Dither, CancelBeforeTheFirstRowConvertsNoRow) {
    struct Case { ULONG mode, colours; const RGB2* palette; bool fGrey; };
    const Case cases[] = {{CONV_MONO_DITHER, 2, argbBlackWhite, true},
                          {CONV_GRAY16_DITHER, 16, argbGrey16, true},
                          {CONV_COLOR16_DITHER, 16, argbStandard16, false}};
    for (const Case& c : cases) {
        Block p = MakePicture(20, 10, RandomColours(9));
        const Grid before = PixelGrid(p.get());
        const std::vector<BYTE> levels = GreyLevels(p.get());
        // A cancelled conversion still returns NO_ERROR, and the block still gets the target's
        // palette and colour count; only the pixels show that no row was dithered.
        ULONG fCancel = 1;
        ASSERT_EQ(CONVERTBITMAP(p.get(), c.mode, &fCancel), NO_ERROR);
        // The grey modes leave grey levels (sharpened for black and white), colour the indices.
        Grid expected = c.fGrey ? ApplyTable(before, levels) : before;
        if (c.mode == CONV_MONO_DITHER) expected = ReferenceSharpen(expected);
        EXPECT_EQ(PixelGrid(p.get()), expected) << "mode " << c.mode;
        EXPECT_EQ(p->bmp2.cclrUsed, c.colours);
        EXPECT_EQ(memcmp(p->argbColor, c.palette, c.colours * sizeof(RGB2)), 0);
    }
}

TEST(Dither, CancelFromAnotherThreadStopsBetweenRows) {
    // The flag is set by another thread while the picture is prepared; the rows stop there, so
    // the top row keeps its grey levels (values above the two indices of black and white).
    Block p = MakePicture(2000, 2000, GreyRamp());
    ULONG fCancel = 0;
    std::atomic<bool> fStarted{false};
    std::thread worker([&] {
        fStarted.store(true);
        EXPECT_EQ(CONVERTBITMAP(p.get(), CONV_MONO_DITHER, &fCancel), NO_ERROR);
    });
    while (!fStarted.load()) std::this_thread::yield();
    // An atomic store, because the worker may be reading the flag at the same moment. If it lands
    // before the conversion has begun, the check below holds too, since then no row is dithered.
    __atomic_store_n(&fCancel, 1, __ATOMIC_RELEASE);
    worker.join();
    // The rows are dithered from the bottom up, so the last row of the grid is the last to be
    // reached. A dithered row holds only 0 and 1, and any larger value proves that this one was
    // left alone.
    const Grid grid = PixelGrid(p.get());
    EXPECT_GT(*std::max_element(grid.back().begin(), grid.back().end()), 1);
}

// Lowers the address-space limit to what the process uses now plus cbSpare for the life of
// the object, so that the next large allocation fails.
class AddressSpaceLimit {
public:
    // Reads the status file word by word up to the VmSize entry, which is given in kB. Only the
    // soft limit is lowered; the hard limit stays, so the destructor may raise the soft one again.
    explicit AddressSpaceLimit(size_t cbSpare) {
        getrlimit(RLIMIT_AS, &saved_);
        std::ifstream status("/proc/self/status");
        std::string key;
        size_t kb = 0;
        while (status >> key)
            if (key == "VmSize:" && status >> kb) break;
        rlimit lowered = saved_;
        lowered.rlim_cur = kb * 1024 + cbSpare;
        // If no size was found, kb is 0 and the limit is left alone. Active() then returns false,
        // and a test must check it before relying on a failed allocation.
        fActive_ = kb != 0 && setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    ~AddressSpaceLimit() {
        if (fActive_) setrlimit(RLIMIT_AS, &saved_);
    }
    bool Active() const { return fActive_; }

private:
    rlimit saved_{};
    bool fActive_ = false;
};

TEST(ConvertBitmap, ErrorRowsThatCannotBeAllocatedLeaveTheBlockUnconverted) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves address space of its own";
#endif
    // 4 million pixels wide: the colour error rows need 96 MB.
    Block p = MakePicture(4000000, 1, RandomColours(4));
    const std::vector<BYTE> before = Snapshot(p.get());
    for (ULONG mode : {CONV_MONO_DITHER, CONV_GRAY16_DITHER, CONV_COLOR16_DITHER}) {
        LONG rc;
        {
            // The spare must be smaller than the error rows of every mode in the list, or the
            // allocation would succeed and the picture would be converted. The inner scope lifts
            // the limit again before Snapshot allocates its own copy of the pixels.
            AddressSpaceLimit limit(16 << 20);
            ASSERT_TRUE(limit.Active());
            rc = CONVERTBITMAP(p.get(), mode, nullptr);
        }
        EXPECT_EQ(rc, ERROR_NOT_ENOUGH_MEMORY) << "mode " << mode;
        // The next mode runs on the same block, so it too depends on the block being unchanged
        // here.
        EXPECT_TRUE(Snapshot(p.get()) == before) << "mode " << mode;
    }
}

}  // namespace
