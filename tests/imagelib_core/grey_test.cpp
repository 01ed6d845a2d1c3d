// Grey level mapping and the grey curve.
#include <gtest/gtest.h>
#include "fixture.h"

namespace {

BYTE Level(RGB2 rgb, LONG r, LONG g, LONG b, LONG lBrightness) {
    BYTE bLevel = 0xAA;
    MapGreyLevels(&rgb, 1, &bLevel, r, g, b, lBrightness);
    return bLevel;
}

TEST(GreyCurve, PiecesOfTheCurve) {
    EXPECT_EQ(0, abGreyCurve[0]);
    EXPECT_EQ(0, abGreyCurve[41]);
    EXPECT_EQ(1, abGreyCurve[42]);
    EXPECT_EQ(45, abGreyCurve[63]);
    EXPECT_EQ(49, abGreyCurve[64]);
    EXPECT_EQ(167, abGreyCurve[127]);
    EXPECT_EQ(168, abGreyCurve[128]);
    EXPECT_EQ(255, abGreyCurve[215]);
    EXPECT_EQ(255, abGreyCurve[216]);
    EXPECT_EQ(255, abGreyCurve[255]);
    for (int v = 1; v < 256; ++v) EXPECT_LE(abGreyCurve[v - 1], abGreyCurve[v]) << v;
}

TEST(MapGreyLevels, ExamplesWithWeightsAndBrightness) {
    struct Case { RGB2 rgb; LONG r, g, b, lBrightness; BYTE bWanted; };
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
    BYTE ab[4] = {9, 9, 9, 9};
    MapGreyLevels(argb, 3, ab, 30, 59, 11, 50);
    EXPECT_EQ(255, ab[0]);
    EXPECT_EQ(0, ab[1]);
    EXPECT_EQ(168, ab[2]);
    EXPECT_EQ(9, ab[3]);
}

}  // namespace
