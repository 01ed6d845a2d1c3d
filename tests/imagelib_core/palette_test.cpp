// Palette classification, statistics, compaction, negative and the nearest-colour search.
#include <gtest/gtest.h>
#include <random>
#include <set>
#include "fixture.h"

namespace {

// One pixel is enough where only the palette matters.
Block WithPalette(const std::vector<RGB2>& palette) {
    return MakeBlock(1, 1, palette, [](ULONG, ULONG) { return 0; });
}

TEST(DeterminePalette, ClassifiesPalettes) {
    const RGB2 black = Rgb(0, 0, 0), white = Rgb(255, 255, 255);
    std::vector<RGB2> standard(argbStandard16, argbStandard16 + 16), standard192 = standard;
    standard192[8] = Rgb(192, 192, 192);
    RGB2 redWithOptions = Rgb(255, 0, 0);
    // A nonzero options byte keeps an otherwise standard red from matching, so the palette counts
    // as MODE_COLOR.
    redWithOptions.fcOptions = 1;
    struct Case { const char* psz; std::vector<RGB2> palette; ULONG ulMode; };
    // One entry outside a narrower mode widens the result for the whole palette. Grey 0x80 is not
    // among the 16 greys but is a standard colour: with black and white it gives MODE_GRAY, with
    // green MODE_COLOR16.
    const Case cases[] = {
        {"black and white", {black, white}, MODE_MONO},
        {"white twice", {white, white}, MODE_MONO},
        {"grey 0x11 added", {black, white, Rgb(0x11, 0x11, 0x11)}, MODE_GRAY16},
        {"grey 0x80 added", {black, white, Rgb(0x80, 0x80, 0x80)}, MODE_GRAY},
        {"16 greys", std::vector<RGB2>(argbGrey16, argbGrey16 + 16), MODE_GRAY16},
        {"pure red added", {black, white, Rgb(255, 0, 0)}, MODE_COLOR16},
        {"orange added", {black, white, Rgb(255, 128, 0)}, MODE_COLOR},
        {"dark blue: red 0 but not grey", {Rgb(0, 0, 128)}, MODE_COLOR16},
        {"16 standard colours", standard, MODE_COLOR16},
        {"light grey 192 instead of 204", standard192, MODE_COLOR},
        {"options byte set", {redWithOptions}, MODE_COLOR},
        {"grey 0x80 with a standard colour", {Rgb(0x80, 0x80, 0x80), Rgb(0, 255, 0)}, MODE_COLOR16},
    };
    for (const Case& c : cases) {
        Block b = WithPalette(c.palette);
        EXPECT_EQ(c.ulMode, DETERMINEPALETTE(b.get())) << c.psz;
    }
    Block empty = WithPalette({Rgb(255, 0, 0)});
    // The red entry stays in the array, so a result of MODE_MONO shows that the count is obeyed
    // and that no entries count as monochrome.
    empty->bmp2.cclrUsed = 0;
    EXPECT_EQ((ULONG)MODE_MONO, DETERMINEPALETTE(empty.get()));
}

// Row 0 holds 0, 1 and 2 and row 1 holds three times 2, giving counts of 1, 1 and 4. Each row ends
// in one padding byte of 0xEE, which would show up in that counter if it were taken for a pixel.
TEST(PaletteStatistics, CountsPixelsOfValidEntriesOnly) {
    Block b = MakeBlock(3, 2, {Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3)},
                        [](ULONG x, ULONG y) { return y == 0 ? x : 2; });
    ULONG aul[256];
    // The counters start at 1000, so the valid ones must be reset by the call and not added to.
    for (ULONG& ul : aul) ul = 1000;
    GETPALETTESTATISTICS(b.get(), aul);
    EXPECT_EQ(1u, aul[0]);
    EXPECT_EQ(1u, aul[1]);
    EXPECT_EQ(4u, aul[2]);
    EXPECT_EQ(1000u, aul[3]) << "entries past cclrUsed are not touched";
    EXPECT_EQ(1000u, aul[0xEE]) << "padding is not counted";
}

TEST(CompactPalette, KeepsUsedColoursMostFrequentFirst) {
    std::vector<RGB2> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(Rgb((BYTE)i, (BYTE)(255 - i), 7));
    // Index 3 is on three pixels, (0, 0), (1, 0) and (0, 1), and index 7 on the other twelve.
    // Entry 7 therefore moves to 0 and entry 3 to 1, and the pixels are renumbered to match.
    Block b = MakeBlock(5, 3, palette, [](ULONG x, ULONG y) { return x + y < 2 ? 3 : 7; });
    CompactPalette(b.get());
    ASSERT_EQ(2u, b->bmp2.cclrUsed);
    EXPECT_EQ(palette[7], b->argbColor[0]);
    EXPECT_EQ(palette[3], b->argbColor[1]);
    for (ULONG y = 0; y < 3; ++y)
        for (ULONG x = 0; x < 5; ++x) EXPECT_EQ(x + y < 2 ? 1 : 0, Pixel(b.get(), x, y));
}

TEST(CompactPalette, OrdersSeveralColoursByCount) {
    // Counts: index 0 -> 1, 1 -> 6, 2 -> 0, 3 -> 3, 4 -> 2.
    const BYTE abPixels[12] = {1, 1, 1, 1, 1, 1, 3, 3, 3, 4, 4, 0};
    std::vector<RGB2> palette = {Rgb(10, 0, 0), Rgb(20, 0, 0), Rgb(30, 0, 0), Rgb(40, 0, 0), Rgb(50, 0, 0)};
    Block b = MakeBlock(4, 3, palette, [&](ULONG x, ULONG y) { return abPixels[y * 4 + x]; });
    CompactPalette(b.get());
    EXPECT_EQ((std::vector<RGB2>{palette[1], palette[3], palette[4], palette[0]}), Palette(b.get()));
    // Old indices 1, 3, 4 and 0 become 0, 1, 2 and 3. Entry 2 has no pixels and disappears.
    const BYTE abWanted[12] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3};
    for (ULONG i = 0; i < 12; ++i) EXPECT_EQ(abWanted[i], Pixel(b.get(), i % 4, i / 4)) << i;
}

TEST(CompactPalette, MergesDuplicatesAndSumsTheirCounts) {
    // Colour A at 0 and 5 (2 + 2 pixels) against B with 3: merged, A is the most frequent.
    // Both with the counting pass and with the counts handed in by the caller.
    std::vector<RGB2> palette = {Rgb(9, 9, 1), Rgb(1, 1, 1), Rgb(200, 0, 0), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(9, 9, 1)};
    const BYTE abPixels[7] = {0, 5, 2, 0, 2, 5, 2};
    // The counts handed in must be those of the pixels, per entry and before merging. Neither
    // entry of colour A reaches the 3 of colour B on its own, so sorting before the duplicates are
    // summed would put B first.
    const ULONG aulCounts[6] = {2, 0, 3, 0, 0, 2};
    for (bool fCounted : {false, true}) {
        Block b = MakeBlock(7, 1, palette, [&](ULONG x, ULONG) { return abPixels[x]; });
        if (fCounted)
            CompactPaletteCounted(b.get(), aulCounts);
        else
            CompactPalette(b.get());
        ASSERT_EQ(2u, b->bmp2.cclrUsed) << fCounted;
        EXPECT_EQ(Rgb(9, 9, 1), b->argbColor[0]) << fCounted;
        EXPECT_EQ(Rgb(200, 0, 0), b->argbColor[1]) << fCounted;
        // Old indices 0 and 5 both become 0, and old index 2 becomes 1.
        const BYTE abWanted[7] = {0, 0, 1, 0, 1, 0, 1};
        for (ULONG x = 0; x < 7; ++x) EXPECT_EQ(abWanted[x], Pixel(b.get(), x, 0)) << x << " " << fCounted;
    }
}

// Unsorted palettes, with and without duplicates, some entries unused: every pixel keeps its
// colour, and the palette comes out distinct, all used, by descending count.
TEST(CompactPalette, KeepsEveryPixelsColourOnUnsortedPalettes) {
    // The seed fixes the palette and pixels, and the failure messages name it so that a case can
    // be repeated.
    for (unsigned uSeed = 0; uSeed < 12; ++uSeed) {
        std::mt19937 rng(uSeed);
        // With duplicates, red has only 40 possible values for 256 entries. Without them, blue
        // equals i and makes each entry distinct.
        bool fDuplicates = uSeed % 3 == 0;
        std::vector<RGB2> palette;
        for (int i = 0; i < 256; ++i)
            palette.push_back(fDuplicates ? Rgb((BYTE)(rng() % 40), 0, 9) : Rgb((BYTE)rng(), (BYTE)rng(), (BYTE)i));
        // Even seeds use only the first 150 entries, which leaves at least 106 without pixels.
        ULONG cUsed = uSeed % 2 ? 256 : 150;
        Block b = MakeBlock(70, 9, palette, [&](ULONG, ULONG) { return rng() % cUsed; });
        // The colours are noted before the call, because compaction rewrites palette and pixels in
        // place and only the colour of a pixel stays comparable.
        std::vector<ULONG> before, after;
        for (ULONG y = 0; y < 9; ++y)
            for (ULONG x = 0; x < 70; ++x) before.push_back(PaletteValue(b->argbColor[Pixel(b.get(), x, y)]));
        CompactPalette(b.get());
        ULONG aulCounts[256] = {};
        GETPALETTESTATISTICS(b.get(), aulCounts);
        for (ULONG y = 0; y < 9; ++y)
            for (ULONG x = 0; x < 70; ++x) after.push_back(PaletteValue(b->argbColor[Pixel(b.get(), x, y)]));
        EXPECT_EQ(before, after) << "seed " << uSeed;
        std::set<ULONG> distinct(before.begin(), before.end());
        // The palette size must equal the number of distinct colours seen on pixels, so neither a
        // duplicate nor an unused entry may remain.
        EXPECT_EQ(distinct.size(), b->bmp2.cclrUsed) << "seed " << uSeed;
        for (ULONG i = 0; i < b->bmp2.cclrUsed; ++i) {
            EXPECT_NE(0u, aulCounts[i]);
            if (i > 0) {
                EXPECT_GE(aulCounts[i - 1], aulCounts[i]) << "seed " << uSeed << " entry " << i;
            }
        }
    }
}

TEST(CompactPalette, LeavesAOneEntryPaletteAlone) {
    Block b = MakeBlock(3, 1, {Rgb(5, 5, 5)}, [](ULONG, ULONG) { return 0; });
    CompactPalette(b.get());
    EXPECT_EQ(1u, b->bmp2.cclrUsed);
    // Byte 3 is the padding after the three pixels and must keep its 0xEE.
    EXPECT_EQ(0xEE, BlockPixels(b.get())[3]);
}

// A black and white picture is inverted through its pixels: each index is flipped with ^ 1 while
// the palette keeps its order. The other pictures go the opposite way and have their palette
// inverted.
TEST(NegativeBitmap, BlackAndWhiteSwapsIndicesAndKeepsPalette) {
    Block src = MakeBlock(5, 2, {Rgb(0, 0, 0), Rgb(255, 255, 255)}, [](ULONG x, ULONG y) { return (x + y) & 1; });
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, NEGATIVEBITMAP(src.get(), &pbmd));
    Block b(pbmd);
    EXPECT_EQ((ULONG)MODE_MONO, pbmd->ulColorMode);
    EXPECT_EQ(Palette(src.get()), Palette(pbmd));
    for (ULONG y = 0; y < 2; ++y)
        for (ULONG x = 0; x < 5; ++x) EXPECT_EQ(((x + y) & 1) ^ 1, Pixel(pbmd, x, y));
}

// With one entry there is no opposite colour to flip to, so the result gets a second entry and its
// pixels become 1. That entry may be added to the copy only, and the source must still report one.
TEST(NegativeBitmap, OneEntryBlackOrWhiteGainsTheOppositeColour) {
    struct Case { ULONG ulColour, ulOpposite; };
    for (Case c : {Case{Value(0, 0, 0), Value(255, 255, 255)}, Case{Value(255, 255, 255), Value(0, 0, 0)}}) {
        PBITMAPDATAHEADER pbmdSrc = nullptr, pbmd = nullptr;
        ASSERT_EQ(0, CREATEBITMAP(&pbmdSrc, 3, 2, c.ulColour));
        Block src(pbmdSrc);
        ASSERT_EQ(0, NEGATIVEBITMAP(pbmdSrc, &pbmd));
        Block b(pbmd);
        ASSERT_EQ(2u, pbmd->bmp2.cclrUsed);
        EXPECT_EQ(c.ulColour, PaletteValue(pbmd->argbColor[0]));
        EXPECT_EQ(c.ulOpposite, PaletteValue(pbmd->argbColor[1]));
        EXPECT_EQ(1, Pixel(pbmd, 2, 1));
        EXPECT_EQ(1u, pbmdSrc->bmp2.cclrUsed) << "the source is not changed";
    }
}

TEST(NegativeBitmap, OtherPicturesInvertThePaletteAndKeepPixels) {
    std::vector<RGB2> greys(argbGrey16, argbGrey16 + 16);
    Block grey = MakeBlock(4, 4, greys, [](ULONG x, ULONG y) { return y * 4 + x; });
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, NEGATIVEBITMAP(grey.get(), &pbmd));
    Block b(pbmd);
    EXPECT_EQ((ULONG)MODE_GRAY16, pbmd->ulColorMode);
    for (ULONG i = 0; i < 16; ++i) {
        // Grey i is 17 * i, so entry 3 changes from 51 to 204. The inverted value is 17 * (15 -
        // i), again one of the 16 greys, which is why the mode stays MODE_GRAY16.
        EXPECT_EQ(255 - 17 * i, pbmd->argbColor[i].bRed);
        EXPECT_EQ(i, Pixel(pbmd, i % 4, i / 4));
    }

    RGB2 rgbOptions = Rgb(10, 20, 30);
    // The options byte is no colour component and has to pass through uninverted, while 10, 20, 30
    // become 245, 235, 225.
    rgbOptions.fcOptions = 3;
    Block colour = MakeBlock(2, 1, {rgbOptions, Rgb(0, 0, 255)}, [](ULONG x, ULONG) { return x; });
    // pbmd can be reused because b already owns the first result.
    ASSERT_EQ(0, NEGATIVEBITMAP(colour.get(), &pbmd));
    Block c(pbmd);
    RGB2 rgbWanted = Rgb(245, 235, 225);
    rgbWanted.fcOptions = 3;
    EXPECT_EQ(rgbWanted, pbmd->argbColor[0]);
    EXPECT_EQ(Rgb(255, 255, 0), pbmd->argbColor[1]);
    EXPECT_EQ((ULONG)MODE_COLOR, pbmd->ulColorMode);
}

TEST(FindNearestColor, TiesGoToTheHighestIndexAndExactMatchesWin) {
    struct Case { std::vector<RGB2> palette; RGB2 rgb; ULONG iWanted; };
    // In the first two cases both entries differ from the wanted red by 10 and index 1 wins in
    // either order. An exact match that occurs at 1 and 3 gives 3. For (200, 150, 100) the middle
    // grey differs by 72, 22 and 28, against 55, 105 and 155 for white. With a single entry the
    // answer is 0 however far away it is.
    const Case cases[] = {
        {{Rgb(0, 0, 0), Rgb(20, 0, 0)}, Rgb(10, 0, 0), 1},
        {{Rgb(20, 0, 0), Rgb(0, 0, 0)}, Rgb(10, 0, 0), 1},
        {{Rgb(0, 10, 0), Rgb(200, 200, 200), Rgb(0, 0, 10)}, Rgb(0, 0, 0), 2},
        {{Rgb(5, 5, 5), Rgb(7, 7, 7), Rgb(100, 0, 0), Rgb(7, 7, 7), Rgb(8, 8, 8)}, Rgb(7, 7, 7), 3},
        {{Rgb(255, 255, 255), Rgb(0, 0, 0)}, Rgb(255, 255, 255), 0},
        {{Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(255, 255, 255)}, Rgb(200, 150, 100), 1},
        {{Rgb(0, 0, 0)}, Rgb(255, 255, 255), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.iWanted, FindNearestColor(c.rgb.bRed, c.rgb.bGreen, c.rgb.bBlue, c.palette.data(),
                                              (ULONG)c.palette.size()));
}

}  // namespace
