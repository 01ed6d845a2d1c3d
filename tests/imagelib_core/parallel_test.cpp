// Passes split over threads: the ranges, and the byte passes that use them.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>
#include "fixture.h"
#include "imagelib/parallel.h"

namespace {

struct Range {
    ULONG first, last;
    bool operator<(const Range& other) const { return first < other.first; }
};

std::vector<Range> RangesOf(ULONG cItems, ULONG cGrain, size_t cbWork) {
    std::mutex lock;
    std::vector<Range> ranges;
    ForEachRange(cItems, cGrain, cbWork, [&](ULONG first, ULONG last) {
        std::lock_guard<std::mutex> guard(lock);
        ranges.push_back({first, last});
    });
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

// The ranges cover every item once, in whole grains; small work is not split, large work is
// (where there is more than one core), and never into more ranges than there are grains.
TEST(ForEachRange, CoversEveryItemOnceInWholeGrains) {
    const size_t cbLarge = size_t(64) << 20;
    const bool fCores = std::thread::hardware_concurrency() > 1;
    struct Case { ULONG cItems, cGrain; size_t cbWork; };
    for (Case c : {Case{1, 1, cbLarge}, Case{3000, 1, 100}, Case{3000, 1, cbLarge}, Case{4000, 64, cbLarge},
                   Case{130, 64, cbLarge}, Case{7, 0, cbLarge}}) {
        const std::vector<Range> ranges = RangesOf(c.cItems, c.cGrain, c.cbWork);
        ASSERT_FALSE(ranges.empty());
        ULONG next = 0;
        for (const Range& r : ranges) {
            EXPECT_EQ(r.first, next) << c.cItems;
            EXPECT_LT(r.first, r.last) << c.cItems;
            if (r.last != c.cItems) {
                EXPECT_EQ(r.last % std::max<ULONG>(c.cGrain, 1), 0u) << c.cItems;
            }
            next = r.last;
        }
        EXPECT_EQ(next, c.cItems);
        const size_t cGrains = (c.cItems + std::max<ULONG>(c.cGrain, 1) - 1) / std::max<ULONG>(c.cGrain, 1);
        EXPECT_LE(ranges.size(), std::min<size_t>(cGrains, MAX_PASS_THREADS));
        if (c.cbWork == 100) {
            EXPECT_EQ(ranges.size(), 1u);
        } else if (fCores && cGrains > 1) {
            EXPECT_GT(ranges.size(), 1u) << c.cItems;
        }
    }
    EXPECT_TRUE(RangesOf(0, 1, cbLarge).empty());
    LimitPassThreads(1);
    EXPECT_EQ(RangesOf(3000, 1, cbLarge).size(), 1u);
    LimitPassThreads(0);
}

// Large areas, padding included, counted and translated as a plain loop does; the padding is
// neither counted nor left untranslated.
TEST(ForEachRange, LargeCountsAndTranslationsMatchPlainLoops) {
    std::mt19937 rng(5);
    std::vector<BYTE> table(256);
    for (BYTE& b : table) b = BYTE(rng());
    for (ULONG cx : {3001u, 4099u}) {   // one thread, then split four ways or more
        const ULONG cy = 2100;
        const size_t cb = size_t(Stride(cx)) * cy;
        std::vector<BYTE> area(cb);
        for (BYTE& b : area) b = BYTE(rng() % 200);
        ULONG aulWant[256] = {}, aulGot[256] = {};
        aulGot[250] = 7;   // counts are added to what is there
        aulWant[250] = 7;
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x) ++aulWant[area[y * Stride(cx) + x]];
        CountPixels(area.data(), cx, cy, aulGot);
        EXPECT_EQ(0, memcmp(aulWant, aulGot, sizeof aulWant)) << cx;

        std::vector<BYTE> want(cb), got(cb);
        for (size_t i = 0; i < cb; ++i) want[i] = table[area[i]];
        TranslatePixels(area.data(), got.data(), cx, cy, table.data());
        EXPECT_EQ(want, got) << cx;
        TranslatePixels(area.data(), area.data(), cx, cy, table.data());
        EXPECT_EQ(want, area) << cx << " in place";
    }
}

}  // namespace
