// Geometric transforms: repetition counts, their mapping onto the picture, mirror, invert
// and the quarter turn, and what the new blocks carry over from their source.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "imagelib/parallel.h"
#include "imagelib/transform.h"
#include "platform/cp/cp.h"

namespace {

struct BlockDeleter {
    void operator()(BITMAPDATAHEADER* p) const { DosFreeMem(p); }
};
using Block = std::unique_ptr<BITMAPDATAHEADER, BlockDeleter>;

// A cx x cy picture with a palette of cColors grey entries and the given pixels (bottom row
// first, left to right); without pixels every pixel gets a random index below cColors.
Block MakePicture(ULONG cx, ULONG cy, ULONG cColors, std::vector<BYTE> pixels = {}, unsigned seed = 1) {
    PBITMAPDATAHEADER p = nullptr;
    EXPECT_EQ(AllocateBlock(cx, cy, &p), NO_ERROR);
    p->bmp2.cclrUsed = cColors;
    for (ULONG i = 0; i < cColors; ++i) p->argbColor[i] = RGB2{BYTE(i * 3), BYTE(i * 5), BYTE(i * 7), 0};
    p->ulColorMode = MODE_COLOR;
    std::mt19937 rng(seed);
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x)
            BlockPixels(p)[y * Stride(cx) + x] = pixels.empty() ? BYTE(rng() % cColors) : pixels[y * cx + x];
    return Block(p);
}

BYTE Pixel(const BITMAPDATAHEADER* p, ULONG x, ULONG y) { return BlockPixels(p)[y * Stride(p->bmp2.cx) + x]; }

std::vector<BYTE> Pixels(const BITMAPDATAHEADER* p) {
    std::vector<BYTE> v;
    for (ULONG y = 0; y < p->bmp2.cy; ++y)
        for (ULONG x = 0; x < p->bmp2.cx; ++x) v.push_back(Pixel(p, x, y));
    return v;
}

std::vector<ULONG> Counts(ULONG n, ULONG m) {
    std::vector<ULONG> c(n);
    RepetitionCounts(n, m, c.data());
    return c;
}

// The placement rule computed on its own: the k-th extra copy (k from 1) lands on
// floor(k * step / 2^s), with 128-bit arithmetic so that nothing can wrap.
std::vector<ULONG> CountsByClosedForm(ULONG n, ULONG m, unsigned s) {
    std::vector<ULONG> c(n, m / n);
    const ULONG r = m % n;
    if (r >= 1) ++c[0];
    if (r >= 2) {
        const unsigned __int128 step = (((unsigned __int128)(n - 1)) << s) / (r - 1) + 1;
        for (ULONG k = 1; k < r; ++k) ++c[(size_t)((k * step) >> s)];
    }
    return c;
}

TEST(RepetitionCounts, ExamplesGiveTheListedCounts) {
    struct Case { ULONG n, m; std::vector<ULONG> counts; };
    const Case cases[] = {
        {4, 2, {1, 0, 0, 1}}, {3, 5, {2, 1, 2}}, {4, 7, {2, 2, 1, 2}}, {4, 5, {2, 1, 1, 1}},
        {4, 4, {1, 1, 1, 1}}, {1, 3, {3}}, {2, 6, {3, 3}}, {5, 1, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Counts(c.n, c.m), c.counts) << c.n << " -> " << c.m;
}

TEST(RepetitionCounts, ExtrasAreSpreadFromFirstToLastWithoutDoubling) {
    for (ULONG n = 1; n <= 70; ++n)
        for (ULONG m = 1; m <= 3 * n + 5; ++m) {
            const std::vector<ULONG> c = Counts(n, m);
            const ULONG q = m / n, r = m % n;
            uint64_t sum = 0;
            for (ULONG v : c) {
                sum += v;
                ASSERT_TRUE(v == q || v == q + 1) << n << " -> " << m;
            }
            ASSERT_EQ(sum, m);
            if (r >= 1) {
                ASSERT_EQ(c[0], q + 1);
            }
            if (r >= 2) {
                ASSERT_EQ(c[n - 1], q + 1) << n << " -> " << m;
            }
        }
}

TEST(RepetitionCounts, LargeOddRatiosMatchAnIndependentComputation) {
    // Within 32768 the walk must be the 32-bit one; above it the same rule in wider arithmetic.
    struct Case { ULONG n, m; unsigned s; };
    const Case cases[] = {{32767, 98303, 16}, {32768, 32767, 16}, {32768, 65535, 16},
                          {40001, 99999, 16}, {65537, 131073, 16}, {300007, 299999, 32},
                          {250001, 330003, 32}};
    for (const Case& c : cases) {
        const std::vector<ULONG> counts = Counts(c.n, c.m);
        EXPECT_EQ(counts, CountsByClosedForm(c.n, c.m, c.s)) << c.n << " -> " << c.m;
        EXPECT_EQ(counts.back(), c.m / c.n + 1) << c.n << " -> " << c.m;
    }
    // The original 32-bit walk, wrapping as it would, for one large odd ratio.
    const ULONG n = 30001, m = 77777, r = m % n;
    std::vector<ULONG> expected(n, m / n);
    ++expected[0];
    uint32_t step = (uint32_t)((n - 1) * 65536u) / (r - 1) + 1, a = 0;
    for (ULONG k = 1; k < r; ++k) ++expected[(a += step) >> 16];
    EXPECT_EQ(Counts(n, m), expected);
}

TEST(Resize, CountsRunFromTheRightEdgeAndFromTheTop) {
    struct Case { ULONG cxFrom, cxTo; std::vector<BYTE> row; };
    const Case cases[] = {
        {4, 2, {0, 3}}, {3, 5, {0, 0, 1, 2, 2}}, {4, 7, {0, 0, 1, 2, 2, 3, 3}}, {4, 5, {0, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> ramp;
        for (ULONG i = 0; i < c.cxFrom; ++i) ramp.push_back(BYTE(i));
        // As columns of one row, and as rows (bottom first) of one column.
        Block wide = MakePicture(c.cxFrom, 1, 8, ramp), tall = MakePicture(1, c.cxFrom, 8, ramp);
        PBITMAPDATAHEADER pWide = nullptr, pTall = nullptr;
        ASSERT_EQ(RESIZEBITMAP(wide.get(), &pWide, c.cxTo, 1), NO_ERROR);
        ASSERT_EQ(RESIZEBITMAP(tall.get(), &pTall, 1, c.cxTo), NO_ERROR);
        Block a(pWide), b(pTall);
        // Compaction renumbers the palette, so compare colours rather than indices.
        std::vector<BYTE> rowWide, rowTall;
        for (BYTE i : Pixels(pWide)) rowWide.push_back(pWide->argbColor[i].bBlue / 3);
        for (BYTE i : Pixels(pTall)) rowTall.push_back(pTall->argbColor[i].bBlue / 3);
        EXPECT_EQ(rowWide, c.row) << c.cxFrom << " -> " << c.cxTo;
        EXPECT_EQ(rowTall, c.row) << c.cxFrom << " -> " << c.cxTo;
    }
}

TEST(Resize, BothDirectionsAtOnceFollowTheCounts) {
    Block src = MakePicture(37, 23, 200);
    for (auto [cx, cy] : {std::pair<ULONG, ULONG>{81, 9}, {5, 60}, {37, 23}, {74, 46}}) {
        PBITMAPDATAHEADER p = nullptr;
        ASSERT_EQ(RESIZEBITMAP(src.get(), &p, cx, cy), NO_ERROR);
        Block res(p);
        ASSERT_EQ(p->bmp2.cx, cx);
        ASSERT_EQ(p->bmp2.cy, cy);
        EXPECT_EQ(p->bmp2.cbImage, Stride(cx) * cy);
        EXPECT_EQ(p->cbSize, 65536 + Stride(cx) * cy);
        // Source column of each result column, from the counts laid out from the left.
        auto sourceOf = [](std::vector<ULONG> c) {
            std::vector<ULONG> map;
            for (ULONG i = 0; i < c.size(); ++i) map.insert(map.end(), c[c.size() - 1 - i], i);
            return map;
        };
        const std::vector<ULONG> xs = sourceOf(Counts(37, cx)), ys = sourceOf(Counts(23, cy));
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x) {
                const RGB2 want = src->argbColor[Pixel(src.get(), xs[x], ys[y])];
                const RGB2 got = p->argbColor[Pixel(p, x, y)];
                ASSERT_EQ(PaletteValue(got), PaletteValue(want)) << x << "," << y;
            }
    }
}

TEST(Resize, CompactsOnlyWhenReducedAndNotInBlackAndWhite) {
    // Four colours, colour 3 only in the bottom row, which a reduction to one row drops.
    Block src = MakePicture(2, 2, 4, {3, 3, 1, 2});
    src->bmp2.cxResolution = 2835;
    src->bmp2.cyResolution = 1417;
    struct Case { ULONG cx, cy, mode, colours; };
    const Case cases[] = {{2, 2, MODE_COLOR, 4}, {4, 4, MODE_COLOR, 4}, {2, 1, MODE_COLOR, 2},
                          {1, 2, MODE_COLOR, 2}, {2, 1, MODE_MONO, 4}};
    for (const Case& c : cases) {
        src->ulColorMode = c.mode;
        PBITMAPDATAHEADER p = nullptr;
        ASSERT_EQ(RESIZEBITMAP(src.get(), &p, c.cx, c.cy), NO_ERROR);
        Block res(p);
        EXPECT_EQ(p->bmp2.cclrUsed, c.colours) << c.cx << "x" << c.cy << " mode " << c.mode;
        EXPECT_EQ(p->ulColorMode, c.mode);
        EXPECT_EQ(p->bmp2.cxResolution, 2835u);
        EXPECT_EQ(p->bmp2.cyResolution, 1417u);
    }
}

TEST(Resize, ScalesBeyondTheOriginalArithmeticLimit) {
    // 70001 to 100003 columns: (70001 - 1) x 65536 does not fit in 32 bits.
    Block src = MakePicture(70001, 1, 256);
    PBITMAPDATAHEADER p = nullptr;
    ASSERT_EQ(RESIZEBITMAP(src.get(), &p, 100003, 1), NO_ERROR);
    Block res(p);
    const std::vector<ULONG> c = Counts(70001, 100003);
    ASSERT_EQ(c, CountsByClosedForm(70001, 100003, 16));
    ULONG x = 0;
    for (ULONG i = 0; i < 70001; ++i)
        for (ULONG k = 0; k < c[70000 - i]; ++k, ++x)
            ASSERT_EQ(p->argbColor[Pixel(p, x, 0)].bBlue, src->argbColor[Pixel(src.get(), i, 0)].bBlue);
    EXPECT_EQ(x, 100003u);
}

TEST(MirrorInvert, MatchThePixelFormulaAndUndoThemselves) {
    for (auto [cx, cy] : {std::pair<ULONG, ULONG>{1, 1}, {13, 5}, {8, 3}, {61, 17}}) {
        Block src = MakePicture(cx, cy, 100, {}, cx);
        PBITMAPDATAHEADER pm = nullptr, pi = nullptr, pmm = nullptr, pii = nullptr;
        ASSERT_EQ(MIRRORBITMAP(src.get(), &pm), NO_ERROR);
        ASSERT_EQ(INVERTBITMAP(src.get(), &pi), NO_ERROR);
        Block m(pm), i(pi);
        ASSERT_EQ(MIRRORBITMAP(pm, &pmm), NO_ERROR);
        ASSERT_EQ(INVERTBITMAP(pi, &pii), NO_ERROR);
        Block mm(pmm), ii(pii);
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x) {
                ASSERT_EQ(Pixel(pm, x, y), Pixel(src.get(), cx - 1 - x, y));
                ASSERT_EQ(Pixel(pi, x, y), Pixel(src.get(), x, cy - 1 - y));
            }
        EXPECT_EQ(Pixels(pmm), Pixels(src.get()));
        EXPECT_EQ(Pixels(pii), Pixels(src.get()));
        EXPECT_EQ(memcmp(pm->argbColor, src->argbColor, 100 * 4), 0);
        EXPECT_EQ(pm->bmp2.cclrUsed, 100u);
        EXPECT_EQ(pi->ulColorMode, src->ulColorMode);
    }
}

// The converter's in-place flips give the pixels the copying ones give, around the eight-byte
// swaps (widths near 8 and 16, odd heights with a middle row) and on pictures large enough to be
// split over threads; the header and palette stay as they were.
TEST(MirrorInvert, InPlaceMatchesTheCopyingForm) {
    for (auto [cx, cy] : {std::pair<ULONG, ULONG>{1, 1}, {2, 3}, {7, 4}, {8, 5}, {15, 2}, {16, 7}, {17, 3},
                          {23, 9}, {3001, 1777}}) {
        Block src = MakePicture(cx, cy, 200, {}, cx + cy);
        for (bool fMirror : {true, false}) {
            PBITMAPDATAHEADER p = nullptr;
            ASSERT_EQ(fMirror ? MIRRORBITMAP(src.get(), &p) : INVERTBITMAP(src.get(), &p), NO_ERROR);
            Block copied(p);
            Block inPlace = MakePicture(cx, cy, 200, {}, cx + cy);
            const std::vector<BYTE> header(reinterpret_cast<const BYTE*>(inPlace.get()),
                                           reinterpret_cast<const BYTE*>(inPlace.get()) + PAG_SIZE);
            fMirror ? MIRRORBITMAPINPLACE(inPlace.get()) : INVERTBITMAPINPLACE(inPlace.get());
            EXPECT_EQ(Pixels(inPlace.get()), Pixels(copied.get())) << cx << "x" << cy << (fMirror ? " mirror" : " invert");
            EXPECT_EQ(memcmp(header.data(), inPlace.get(), PAG_SIZE), 0) << cx << "x" << cy;
            EXPECT_EQ(Pixels(src.get()), Pixels(MakePicture(cx, cy, 200, {}, cx + cy).get())) << "the source changed";
        }
    }
}

// A picture split over threads turns as the serial pass turns it.
TEST(Rotate, SplitOverThreadsAsOnOne) {
    Block src = MakePicture(3001, 1777, 256, {}, 9);
    PBITMAPDATAHEADER pSplit = nullptr, pSerial = nullptr;
    ASSERT_EQ(ROTATEBITMAP(src.get(), &pSplit), NO_ERROR);
    LimitPassThreads(1);
    ASSERT_EQ(ROTATEBITMAP(src.get(), &pSerial), NO_ERROR);
    LimitPassThreads(0);
    Block split(pSplit), serial(pSerial);
    EXPECT_EQ(Pixels(pSplit), Pixels(pSerial));
    for (ULONG y = 0; y < 1777; y += 97)
        for (ULONG x = 0; x < 3001; x += 89) ASSERT_EQ(Pixel(pSplit, y, 3000 - x), Pixel(src.get(), x, y));
}

TEST(Rotate, TurnsAQuarterClockwise) {
    // Rows as shown, top first:  1 2 3     after the turn:  4 1
    //                            4 5 6                      5 2
    //                                                       6 3
    Block src = MakePicture(3, 2, 7, {4, 5, 6, 1, 2, 3});
    PBITMAPDATAHEADER p = nullptr;
    ASSERT_EQ(ROTATEBITMAP(src.get(), &p), NO_ERROR);
    Block res(p);
    EXPECT_EQ(p->bmp2.cx, 2u);
    EXPECT_EQ(p->bmp2.cy, 3u);
    EXPECT_EQ(p->bmp2.cbImage, 12u);
    EXPECT_EQ(p->cbSize, 65536u + 12);
    EXPECT_EQ(Pixels(p), (std::vector<BYTE>{6, 3, 5, 2, 4, 1}));
}

TEST(Rotate, LargePicturesFollowTheFormulaAndFourTurnsGiveThemBack) {
    // Sizes around the tile and the 8 x 8 kernel edges.
    for (auto [cx, cy] : {std::pair<ULONG, ULONG>{150, 77}, {64, 128}, {9, 200}, {1, 65}}) {
        Block src = MakePicture(cx, cy, 256, {}, cx * cy);
        std::vector<Block> turns;
        const BITMAPDATAHEADER* pFrom = src.get();
        for (int i = 0; i < 4; ++i) {
            PBITMAPDATAHEADER p = nullptr;
            ASSERT_EQ(ROTATEBITMAP(const_cast<PBITMAPDATAHEADER>(pFrom), &p), NO_ERROR);
            turns.emplace_back(p);
            pFrom = p;
        }
        const BITMAPDATAHEADER* p = turns[0].get();
        ASSERT_EQ(p->bmp2.cx, cy);
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x) ASSERT_EQ(Pixel(p, y, cx - 1 - x), Pixel(src.get(), x, y));
        EXPECT_EQ(Pixels(turns[3].get()), Pixels(src.get())) << cx << "x" << cy;
    }
}

}  // namespace
