// Test pictures for the printing tests: data blocks made from a palette and a pixel rule.
#pragma once
#include <functional>

#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

// A cx x cy block whose palette is cColors entries of colorOf(i) (RGB2 order blue, green, red)
// and whose pixel (x, y), y counted from the bottom row, is indexOf(x, y). Null on failure.
inline PBITMAPDATAHEADER MakePicture(ULONG cx, ULONG cy, ULONG cColors, const std::function<RGB2(ULONG)>& colorOf,
                                     const std::function<BYTE(ULONG, ULONG)>& indexOf) {
    PBITMAPDATAHEADER pbmd = nullptr;
    if (CREATEBITMAP(&pbmd, cx, cy, 0) != 0) return nullptr;
    pbmd->bmp2.cclrUsed = cColors;
    for (ULONG i = 0; i < cColors; ++i) pbmd->argbColor[i] = colorOf(i);
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x) BlockPixels(pbmd)[y * Stride(cx) + x] = indexOf(x, y);
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    return pbmd;
}

// 256 colours all different, and pixels that change in both directions.
inline PBITMAPDATAHEADER MakeColourfulPicture(ULONG cx, ULONG cy) {
    return MakePicture(
        cx, cy, 256,
        [](ULONG i) { return RGB2{BYTE(i * 37), BYTE(255 - i), BYTE(i), 0}; },
        [](ULONG x, ULONG y) { return BYTE((x * 7 + y * 13 + x * y) % 256); });
}

// One colour all over.
inline PBITMAPDATAHEADER MakeFlatPicture(ULONG cx, ULONG cy, RGB2 rgb) {
    return MakePicture(cx, cy, 1, [rgb](ULONG) { return rgb; }, [](ULONG, ULONG) { return BYTE(0); });
}

// Pixel x, y (from the bottom) of a one-bit block: 0 dark, 1 light.
inline int MonoPixel(const BITMAPDATAHEADER* pbmd, ULONG x, ULONG y) {
    const ULONG cbRow = (pbmd->bmp2.cx + 31) / 32 * 4;
    return (BlockPixels(pbmd)[y * cbRow + x / 8] >> (7 - x % 8)) & 1;
}
