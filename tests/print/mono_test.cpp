// The black-and-white picture a print job sends: scaled, grey levels of the job's weights and
// brightness, sharpened when asked, dithered and packed with the palette black, white.
#include <gtest/gtest.h>

#include "imagelib/print.h"
#include "tests/print/pictures.h"

namespace {
// Checks MakeMonoPicture by turning small generated pictures into one-bit blocks and reading them
// back. The first test compares the result pel by pel with the same picture put through
// RESIZEBITMAP and the dithering CONVERTBITMAP; the others look at the share of dark pels, the
// effect of the sharpening flag and the error code handed back. The blocks, source and result
// alike, belong to the test, which releases them with DosFreeMem.
ULONG CountDark(const BITMAPDATAHEADER* pbmd) {
    ULONG c = 0;
    for (ULONG y = 0; y < pbmd->bmp2.cy; ++y)
        for (ULONG x = 0; x < pbmd->bmp2.cx; ++x) c += MonoPixel(pbmd, x, y) == 0;
    return c;
}

TEST(MonoPicture, SameAsTheDitheredConversionForItsOptions) {
    PBITMAPDATAHEADER pbmd = MakeColourfulPicture(50, 40);
    ASSERT_NE(pbmd, nullptr);
    const ULONG cx = 97, cy = 61;
    PBITMAPDATAHEADER pbmdMono = nullptr, pbmdExpected = nullptr;
    // CONVERTBITMAP below gets null for its options, so the two agree only while what it does
    // without options equals weights 30, 59, 11, brightness 50 and sharpening on.
    ASSERT_EQ(MakeMonoPicture(pbmd, cx, cy, 30, 59, 11, 50, TRUE, &pbmdMono), 0);
    ASSERT_EQ(RESIZEBITMAP(pbmd, &pbmdExpected, cx, cy), 0);
    CONVERTBITMAP(pbmdExpected, CONV_MONO_DITHER, nullptr);

    EXPECT_EQ(pbmdMono->bmp2.cx, cx);
    EXPECT_EQ(pbmdMono->bmp2.cy, cy);
    EXPECT_EQ(pbmdMono->bmp2.cBitCount, 1);
    EXPECT_EQ(pbmdMono->bmp2.cclrUsed, 2u);
    EXPECT_EQ(pbmdMono->bmp2.cclrImportant, 0u);
    // Rows are padded to 32 bits: 97 pels take 4 words, 16 bytes, and 61 rows make 976.
    EXPECT_EQ(pbmdMono->bmp2.cbImage, (cx + 31) / 32 * 4 * cy);
    // 65536 + 976 = 66512 is rounded up to a multiple of 4096, here 69632.
    EXPECT_EQ(pbmdMono->cbSize, (65536 + pbmdMono->bmp2.cbImage + 4095) / 4096 * 4096);
    EXPECT_EQ(PaletteValue(pbmdMono->argbColor[0]) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(PaletteValue(pbmdMono->argbColor[1]) & 0xFFFFFF, 0xFFFFFFu);
    ULONG cDifferent = 0;
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x)
            cDifferent += MonoPixel(pbmdMono, x, y) != BlockPixels(pbmdExpected)[y * Stride(cx) + x];
    EXPECT_EQ(cDifferent, 0u);
    // Two all-white pictures would also agree, so more than 591 of the 5917 pels must be dark.
    EXPECT_GT(CountDark(pbmdMono), cx * cy / 10) << "the picture is not blank";
    DosFreeMem(pbmdMono);
    DosFreeMem(pbmdExpected);
    DosFreeMem(pbmd);
}

TEST(MonoPicture, WeightsAndBrightnessGiveTheGreyLevel) {
    const RGB2 red{0, 0, 255, 0}, white{255, 255, 255, 0};
    struct {
        const char* what;
        RGB2 rgb;
        LONG lRed, lGreen, lBlue, lBrightness;
        // Least and greatest share of dark pels among the 10800 made; bounds of 0, 0 or 1, 1 allow
        // no stray pel.
        double dMinDark, dMaxDark;
    } const kCases[] = {
        {"red counted fully is white", red, 100, 0, 0, 50, 0, 0},
        {"red not counted is black", red, 0, 0, 100, 50, 1, 1},
        {"white at neutral brightness", white, 30, 59, 11, 50, 0, 0},
        // Brightness 0 takes white to the curve at 128, grey level 168: about a third dark.
        {"white at brightness 0 is dotted", white, 30, 59, 11, 0, 0.30, 0.38},
        {"weights above 100 are clamped", white, 90, 90, 90, 50, 0, 0},
    };
    for (const auto& c : kCases) {
        PBITMAPDATAHEADER pbmd = MakeFlatPicture(20, 10, c.rgb), pbmdMono = nullptr;
        ASSERT_EQ(MakeMonoPicture(pbmd, 120, 90, c.lRed, c.lGreen, c.lBlue, c.lBrightness, FALSE, &pbmdMono), 0);
        const double dDark = CountDark(pbmdMono) / (120.0 * 90.0);
        EXPECT_GE(dDark, c.dMinDark) << c.what;
        EXPECT_LE(dDark, c.dMaxDark) << c.what;
        DosFreeMem(pbmdMono);
        DosFreeMem(pbmd);
    }
}

TEST(MonoPicture, SharpeningIsTheJobsChoice) {
    PBITMAPDATAHEADER pbmd = MakeColourfulPicture(40, 30), pbmdPlain = nullptr, pbmdSharp = nullptr;
    ASSERT_EQ(MakeMonoPicture(pbmd, 40, 30, 30, 59, 11, 50, FALSE, &pbmdPlain), 0);
    ASSERT_EQ(MakeMonoPicture(pbmd, 40, 30, 30, 59, 11, 50, TRUE, &pbmdSharp), 0);
    EXPECT_NE(memcmp(BlockPixels(pbmdPlain), BlockPixels(pbmdSharp), pbmdPlain->bmp2.cbImage), 0);
    DosFreeMem(pbmdPlain);
    DosFreeMem(pbmdSharp);
    DosFreeMem(pbmd);
}

TEST(MonoPicture, ScalingFailureIsReturnedUnchanged) {
    PBITMAPDATAHEADER pbmd = MakeColourfulPicture(8, 8), pbmdResized = nullptr;
    // A width of 0 makes the scaling fail; its code is fetched first, as the value MakeMonoPicture
    // must pass on.
    const LONG rcResize = RESIZEBITMAP(pbmd, &pbmdResized, 0, 5);
    ASSERT_NE(rcResize, 0);
    // A marker that is only compared, never followed or freed; starting from null would not show a
    // null written on failure.
    PBITMAPDATAHEADER pbmdMono = reinterpret_cast<PBITMAPDATAHEADER>(1);
    EXPECT_EQ(MakeMonoPicture(pbmd, 0, 5, 30, 59, 11, 50, TRUE, &pbmdMono), rcResize);
    EXPECT_EQ(pbmdMono, reinterpret_cast<PBITMAPDATAHEADER>(1)) << "nothing written on failure";
    DosFreeMem(pbmd);
}
}  // namespace
