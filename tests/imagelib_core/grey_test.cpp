// Grey level mapping and the grey curve.
#include <gtest/gtest.h>
#include "fixture.h"

namespace {

// Maps a single colour. The level starts as 0xAA, so a call that writes nothing does not pass for
// a black or white result.
BYTE Level(RGB2 rgb, LONG r, LONG g, LONG b, LONG lBrightness) {
    BYTE bLevel = 0xAA;
    MapGreyLevels(&rgb, 1, &bLevel, r, g, b, lBrightness);
    return bLevel;
}

TEST(GreyCurve, PiecesOfTheCurve) {
    // The middle piece value by value: a slip in one entry shifts every colour of that level.
    const BYTE abMiddle[86] = {
        1,   3,   5,   7,   9,   11,  13,  15,  18,  20,  23,  25,  27,  29,  31,  33,  35,  37,  39,  41,  43,  45,
        49,  51,  53,  56,  58,  60,  62,  64,  67,  69,  72,  74,  77,  79,  81,  84,  86,  88,  90,  92,  94,  96,
        98,  100, 101, 103, 105, 107, 109, 111, 113, 115, 116, 118, 120, 122, 124, 126, 128, 130, 131, 133, 135, 137,
        138, 140, 142, 144, 146, 147, 149, 150, 152, 153, 155, 156, 157, 159, 161, 163, 164, 165, 166, 167};
    for (int v = 0; v < 256; ++v) {
        // Levels below 42 become black and those from 216 up white. From 128 to 215 the curve adds
        // 40, and since 215 + 40 is 255 the last step joins without a jump.
        const int iWanted = v < 42 ? 0 : v < 128 ? abMiddle[v - 42] : v < 216 ? v + 40 : 255;
        EXPECT_EQ(iWanted, abGreyCurve[v]) << "level " << v;
    }
}

TEST(MapGreyLevels, ExamplesWithWeightsAndBrightness) {
    struct Case { RGB2 rgb; LONG r, g, b, lBrightness; BYTE bWanted; };
    // The expected level is the weighted sum divided by 100, plus lBrightness * 254 / 100, minus
    // 127, clamped to 0..255 and then sent through the curve. Both divisions truncate toward zero.
    // Brightness 50 gives 127 - 127 and changes nothing. At 49 the term is 124, so grey 100
    // becomes 97 before the curve.
    const Case cases[] = {
        {Rgb(255, 255, 255), 30, 59, 11, 50, 255},
        {Rgb(0, 0, 0), 30, 59, 11, 50, 0},
        {Rgb(128, 128, 128), 30, 59, 11, 50, 168},
        {Rgb(42, 42, 42), 30, 59, 11, 50, 1},
        {Rgb(255, 0, 0), 30, 59, 11, 50, abGreyCurve[76]},    // 7650 / 100
        {Rgb(10, 200, 3), 30, 59, 11, 50, abGreyCurve[121]},  // (300 + 11800 + 33) / 100
        {Rgb(255, 255, 255), 30, 59, 11, 0, 168},              // 255 - 127
        {Rgb(127, 127, 127), 30, 59, 11, 0, 0},
        {Rgb(0, 0, 0), 30, 59, 11, 100, 167},                   // 0 + 127
        {Rgb(128, 128, 128), 30, 59, 11, 100, 255},
        {Rgb(255, 255, 255), 90, 90, 90, 50, 255},              // clamped from above
        {Rgb(200, 200, 200), -50, 0, 0, 50, 0},                 // clamped from below
        {Rgb(100, 100, 100), 30, 59, 11, 49, abGreyCurve[97]},  // 100 + 124 - 127
        {Rgb(1, 0, 0), -99, 0, 0, 100, 167},                    // -0.99 truncates to 0, not -1
        {Rgb(255, 255, 255), 30, 59, 11, -1, abGreyCurve[126]}, // -2.54 truncates to -2
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bWanted, Level(c.rgb, c.r, c.g, c.b, c.lBrightness))
            << (int)c.rgb.bRed << "," << (int)c.rgb.bGreen << "," << (int)c.rgb.bBlue << " brightness " << c.lBrightness;
}

TEST(MapGreyLevels, WritesOneLevelPerEntryAndNoMore) {
    RGB2 argb[3] = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(128, 128, 128)};
    // The fourth byte is a guard: with a count of 3 it must still be 9 afterwards.
    BYTE ab[4] = {9, 9, 9, 9};
    MapGreyLevels(argb, 3, ab, 30, 59, 11, 50);
    EXPECT_EQ(255, ab[0]);
    EXPECT_EQ(0, ab[1]);
    EXPECT_EQ(168, ab[2]);
    EXPECT_EQ(9, ab[3]);
}

}  // namespace
