// Pixel rectangles and the two byte passes, checked against plain per-byte loops.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "fixture.h"

namespace {

// Each test runs one pixel call on byte areas whose rows are Stride(width) bytes apart and
// compares the buffer with one worked out beforehand. The wanted bytes come mostly from a plain
// loop over single bytes, and the input from RandomBytes, whose fixed seeds make a failure
// repeatable. Where a call writes, the buffers run on past the area, so that a write beyond its
// end is seen. The translation test is repeated for three instruction levels, set before and put
// back after each run.
std::vector<BYTE> RandomBytes(size_t cb, unsigned uSeed) {
    std::mt19937 rng(uSeed);
    std::vector<BYTE> v(cb);
    for (BYTE& b : v) b = (BYTE)rng();
    return v;
}

// A rectangle of cx by cy pixels at column x, row y, inside an area of cxArea by cyArea pixels.
struct Rect { ULONG cxArea, cyArea, x, y, cx, cy; };
// The cases include a whole area, a last single pixel (5 x 3 at 4,2), widths just past 64, and a
// width of 0, for which nothing may change.
const Rect aRects[] = {
    {1, 1, 0, 0, 1, 1},   {5, 3, 0, 0, 5, 3},     {5, 3, 4, 2, 1, 1},  {13, 7, 3, 2, 9, 4},
    {64, 4, 0, 1, 64, 3}, {67, 9, 1, 0, 65, 9},   {200, 5, 37, 3, 150, 2}, {8, 8, 2, 2, 0, 3},
};

TEST(FillPixels, SetsExactlyTheRectangle) {
    for (const Rect& r : aRects) {
        size_t cbArea = Stride(r.cxArea) * r.cyArea;
        // want starts as a copy of area, so bytes outside the rectangle, row padding and the 16
        // bytes after the area must all keep their random values.
        std::vector<BYTE> area = RandomBytes(cbArea + 16, r.cxArea), want = area;
        for (ULONG y = r.y; y < r.y + r.cy; ++y)
            for (ULONG x = r.x; x < r.x + r.cx; ++x) want[y * Stride(r.cxArea) + x] = 0x5A;
        FillPixels(area.data(), r.cxArea, r.x, r.y, r.cx, r.cy, 0x5A);
        EXPECT_EQ(want, area) << r.cxArea << "x" << r.cyArea << " at " << r.x << "," << r.y;
    }
}

TEST(CopyPixels, CopiesBetweenAreasOfDifferentStrides) {
    for (const Rect& r : aRects) {
        // Source is the rectangle's area; the destination is wider and places it elsewhere.
        ULONG cxDest = r.cxArea + 3, xDest = 2, yDest = 1, cyDest = r.cyArea + 2;
        std::vector<BYTE> src = RandomBytes(Stride(r.cxArea) * r.cyArea, 7 + r.cx);
        // The destination has room around the copied block. A 5 x 3 source gets an 8 x 5
        // destination, and the pixel at 4,2 lands at 2,1, so mixing up the two strides or
        // positions gives a difference.
        std::vector<BYTE> dest = RandomBytes(Stride(cxDest) * cyDest + 16, 99), want = dest;
        for (ULONG y = 0; y < r.cy; ++y)
            for (ULONG x = 0; x < r.cx; ++x)
                want[(yDest + y) * Stride(cxDest) + xDest + x] = src[(r.y + y) * Stride(r.cxArea) + r.x + x];
        CopyPixels(src.data(), dest.data(), r.cxArea, cxDest, r.x, r.y, r.cx, r.cy, xDest, yDest);
        EXPECT_EQ(want, dest) << r.cxArea << "x" << r.cyArea << " from " << r.x << "," << r.y;
    }
}

TEST(CopyPixels, WholeRowsOfEqualAreas) {
    std::vector<BYTE> src = RandomBytes(64 * 5, 3), dest(64 * 5 + 8, 0xCC);
    CopyPixels(src.data(), dest.data(), 64, 64, 0, 0, 64, 5, 0, 0);
    EXPECT_EQ(0, memcmp(src.data(), dest.data(), src.size()));
    // The area is 64 * 5 = 320 bytes, so this is the first byte after it.
    EXPECT_EQ(0xCC, dest[64 * 5]);
}

TEST(CountPixels, CountsPixelsNotPaddingAndAdds) {
    // 3 x 2: two padding bytes per row, set to an index the pixels never use.
    BYTE ab[8] = {1, 2, 2, 9, 0, 1, 1, 9};
    ULONG aul[256] = {};
    // A count that is already there must survive: three pixels of value 1 make 103.
    aul[1] = 100;
    CountPixels(ab, 3, 2, aul);
    EXPECT_EQ(1u, aul[0]);
    EXPECT_EQ(103u, aul[1]);
    EXPECT_EQ(2u, aul[2]);
    EXPECT_EQ(0u, aul[9]);
}

// Small areas and areas large enough to be counted by pixel pairs, with and without padding.
TEST(CountPixels, MatchesAPlainCountOnOddSizes) {
    struct Size { ULONG cx, cy; };
    for (Size size : {Size{1, 5}, Size{7, 5}, Size{8, 5}, Size{31, 5}, Size{129, 5}, Size{1001, 600},
                      Size{1024, 512}, Size{1023, 513}}) {
        ULONG cx = size.cx, cy = size.cy;
        // The padding bytes are random as well, so counting them would upset the totals.
        std::vector<BYTE> area = RandomBytes(Stride(cx) * cy, cx);
        ULONG aulWant[256] = {}, aulGot[256] = {};
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x) ++aulWant[area[y * Stride(cx) + x]];
        CountPixels(area.data(), cx, cy, aulGot);
        EXPECT_EQ(0, memcmp(aulWant, aulGot, sizeof aulWant)) << "cx " << cx;
    }
}

// Every instruction-set path the processor offers, each against the plain loop.
class TranslatePixelsAtLevel : public testing::TestWithParam<int> {
protected:
    void SetUp() override { LimitPixelInstructions(GetParam()); }
    // The limit outlives the test object, so it is set back to the highest level used here.
    void TearDown() override { LimitPixelInstructions(2); }
};

TEST_P(TranslatePixelsAtLevel, MapsEveryByteOfTheAreaPaddingIncluded) {
    std::vector<BYTE> table = RandomBytes(256, 11);
    for (ULONG cx : {1u, 3u, 5u, 16u, 61u, 64u, 100u, 257u, 1000u}) {
        for (ULONG cy : {1u, 3u}) {
            size_t cb = Stride(cx) * cy;
            // The last 70 bytes of want stay equal to those of src, so the in-place comparison
            // below also covers what follows the area.
            std::vector<BYTE> src = RandomBytes(cb + 70, cx * cy), want = src;
            for (size_t i = 0; i < cb; ++i) want[i] = table[src[i]];
            std::vector<BYTE> dest(cb + 70, 0xAB);
            TranslatePixels(src.data(), dest.data(), cx, cy, table.data());
            EXPECT_EQ(0, memcmp(want.data(), dest.data(), cb)) << cx << "x" << cy;
            EXPECT_EQ(std::vector<BYTE>(70, 0xAB), std::vector<BYTE>(dest.begin() + cb, dest.end()));
            // This must come last, since it overwrites the source that the first call reads.
            TranslatePixels(src.data(), src.data(), cx, cy, table.data());  // in place
            EXPECT_EQ(want, src) << cx << "x" << cy << " in place";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Level, TranslatePixelsAtLevel, testing::Values(0, 1, 2));

}  // namespace
