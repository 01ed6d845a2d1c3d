// Palette classification, usage statistics and the negative of a picture.
#include <cstring>
#include "imagelib/imagelib.h"

// Classifies a block's palette, counts the pixels behind each index, and builds a picture's
// negative as a new block. The negative takes one of two paths, picked by the stored ulColorMode:
// a mono picture keeps its palette and has its pixel indices swapped, while others keep their
// pixels and have their palette entries inverted, then reclassified. The source block is only
// read.
static ULONG ValidEntries(const BITMAPDATAHEADER* pbmd) {
    return pbmd->bmp2.cclrUsed < 256 ? pbmd->bmp2.cclrUsed : 256;
}

static bool IsStandardColour(RGB2 rgb) {
    // The compared value includes fcOptions in its top byte, so the flags must match as well as
    // the colour.
    ULONG ulValue = PaletteValue(rgb);
    for (const RGB2& rgbStd : argbStandard16)
        if (PaletteValue(rgbStd) == ulValue) return true;
    return false;
}

// Later scans override earlier ones, so their order matters. Greys with red 0 and 34 give
// MODE_GRAY16 (34 = 2 * 17); adding red 100 gives MODE_GRAY, since 100 % 17 is 15. An empty
// palette stays MODE_MONO.
static ULONG ClassifyPalette(const RGB2* prgb, ULONG cEntries) {
    // The first three scans look at red alone; with the grey test they give the classes.
    ULONG ulMode = MODE_MONO;
    for (ULONG i = 0; i < cEntries; ++i)
        if (prgb[i].bRed != 0 && prgb[i].bRed != 255) { ulMode = MODE_GRAY16; break; }
    for (ULONG i = 0; i < cEntries; ++i)
        if (prgb[i].bRed % 17 != 0) { ulMode = MODE_GRAY; break; }
    for (ULONG i = 0; i < cEntries; ++i)
        if (prgb[i].bRed != prgb[i].bGreen || prgb[i].bRed != prgb[i].bBlue) { ulMode = MODE_COLOR16; break; }
    if (ulMode == MODE_COLOR16)
        for (ULONG i = 0; i < cEntries; ++i)
            if (!IsStandardColour(prgb[i])) { ulMode = MODE_COLOR; break; }
    return ulMode;
}

extern "C" ULONG DETERMINEPALETTE(PBITMAPDATAHEADER pbmd) {
    return ClassifyPalette(pbmd->argbColor, ValidEntries(pbmd));
}

extern "C" void GETPALETTESTATISTICS(PBITMAPDATAHEADER pbmd, PULONG paulCounts) {
    // CountPixels adds to the counts it is given, so they must start at zero.
    memset(paulCounts, 0, ValidEntries(pbmd) * sizeof(ULONG));
    CountPixels(BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, paulCounts);
}

// Copies the pixels with bit 0 of every byte flipped: indices 0 and 1 change places.
static void CopyFlippingBit0(const BYTE* pbFrom, PBYTE pbTo, size_t cb) {
    const uint64_t ullFlip = 0x0101010101010101ull;
    size_t i = 0;
    for (; i + 8 <= cb; i += 8) {
        uint64_t ull;
        // memcpy keeps the eight-byte access valid at any alignment.
        memcpy(&ull, pbFrom + i, 8);
        ull ^= ullFlip;
        memcpy(pbTo + i, &ull, 8);
    }
    for (; i < cb; ++i) pbTo[i] = pbFrom[i] ^ 1;
}

static void NegateMono(const BITMAPDATAHEADER* pbmd, PBITMAPDATAHEADER pbmdNew) {
    CopyFlippingBit0(BlockPixels(pbmd), BlockPixels(pbmdNew), pbmd->bmp2.cbImage);
    // A one-entry palette would leave the flipped pixels pointing past it: the opposite
    // colour becomes the second entry.
    if (pbmdNew->bmp2.cclrUsed == 1) {
        // A lone black entry, for example, gains white as entry 1.
        RGB2 rgb = pbmdNew->argbColor[0];
        pbmdNew->argbColor[1] = {(BYTE)(255 - rgb.bBlue), (BYTE)(255 - rgb.bGreen), (BYTE)(255 - rgb.bRed), 0};
        pbmdNew->bmp2.cclrUsed = 2;
    }
}

static void NegatePalette(const BITMAPDATAHEADER* pbmd, PBITMAPDATAHEADER pbmdNew) {
    memcpy(BlockPixels(pbmdNew), BlockPixels(pbmd), pbmd->bmp2.cbImage);
    for (ULONG i = 0; i < ValidEntries(pbmdNew); ++i) {
        RGB2& rgb = pbmdNew->argbColor[i];
        rgb.bBlue = 255 - rgb.bBlue;
        rgb.bGreen = 255 - rgb.bGreen;
        rgb.bRed = 255 - rgb.bRed;
    }
    // The negative of a standard colour need not be standard, so the copied mode may no longer
    // hold.
    pbmdNew->ulColorMode = DETERMINEPALETTE(pbmdNew);
}

extern "C" LONG NEGATIVEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    PBITMAPDATAHEADER pbmdNew;
    // The new block arrives with the source's palette and mode already copied, so only pixels and
    // changed entries remain to be written.
    LONG rc = AllocateBlockLike(pbmd, pbmd->bmp2.cx, pbmd->bmp2.cy, &pbmdNew);
    if (rc != 0) return rc;
    if (pbmd->ulColorMode == MODE_MONO)
        NegateMono(pbmd, pbmdNew);
    else
        NegatePalette(pbmd, pbmdNew);
    *ppbmdNew = pbmdNew;
    return 0;
}
