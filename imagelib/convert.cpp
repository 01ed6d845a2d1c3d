// CONVERTBITMAP: reduction to black and white, 16 grey shades or the 16 standard colours,
// by nearest colour through a table over the palette or by error diffusion over the pixels.
#include <cstring>
#include "imagelib/convert.h"
#include "platform/cp/cp.h"

namespace {

// Weights and brightness of the grey level of a palette colour.
constexpr LONG lRedWeight = 30, lGreenWeight = 59, lBlueWeight = 11, lBrightness = 50;

// Every palette slot is mapped, so a stray index beyond cclrUsed still gets a defined value.
void GreyLevelTable(const BITMAPDATAHEADER* pbmd, PBYTE pbTable) {
    MapGreyLevels(pbmd->argbColor, 256, pbTable, lRedWeight, lGreenWeight, lBlueWeight, lBrightness);
}

void TranslateArea(PBITMAPDATAHEADER pbmd, const BYTE* pbTable) {
    TranslatePixels(BlockPixels(pbmd), BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, pbTable);
}

void SetPalette(PBITMAPDATAHEADER pbmd, const RGB2* prgb, ULONG cColors, ULONG ulColorMode) {
    memcpy(pbmd->argbColor, prgb, cColors * sizeof(RGB2));
    pbmd->bmp2.cclrUsed = cColors;
    pbmd->ulColorMode = ulColorMode;
}

// Maps each pixel to the grey level its brightness falls in: the top bits of the level.
void NearestGreyLevel(PBITMAPDATAHEADER pbmd, int cShift, const RGB2* prgb, ULONG cColors, ULONG ulColorMode) {
    BYTE abTable[256];
    GreyLevelTable(pbmd, abTable);
    for (BYTE& b : abTable) b >>= cShift;
    TranslateArea(pbmd, abTable);
    SetPalette(pbmd, prgb, cColors, ulColorMode);
}

void NearestMono(PBITMAPDATAHEADER pbmd) { NearestGreyLevel(pbmd, 7, argbBlackWhite, 2, MODE_MONO); }

void NearestGrey16(PBITMAPDATAHEADER pbmd) { NearestGreyLevel(pbmd, 4, argbGrey16, 16, MODE_GRAY16); }

void NearestColor16(PBITMAPDATAHEADER pbmd) {
    const BYTE* pbLookup = LookupTable();
    BYTE abTable[256];
    for (ULONG i = 0; i < 256; ++i) {
        const RGB2 rgb = pbmd->argbColor[i];
        abTable[i] = pbLookup[LookupIndex(rgb.bRed, rgb.bGreen, rgb.bBlue)];
    }
    TranslateArea(pbmd, abTable);
    SetPalette(pbmd, argbStandard16, 16, MODE_COLOR16);
}

// The dithering modes take all their work space before touching the block, so that a failed
// allocation leaves it as it was.
LONG DitheredMono(PBITMAPDATAHEADER pbmd, volatile ULONG* pfCancel) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    DITHERROWS rows;
    LONG rc = AllocateDitherRows(cx, 1, &rows);
    if (rc != NO_ERROR) return rc;
    PVOID pvSharpen = nullptr;
    // 2 * cx fits: the larger error rows for cx were allocated.
    rc = DosAllocMem(&pvSharpen, 2 * cx, PAG_READ | PAG_WRITE | PAG_COMMIT);
    if (rc != NO_ERROR) {
        FreeDitherRows(&rows);
        return rc;
    }
    PBYTE pbSharpen = static_cast<PBYTE>(pvSharpen);
    BYTE abTable[256];
    GreyLevelTable(pbmd, abTable);
    TranslateArea(pbmd, abTable);
    SharpenPixels(BlockPixels(pbmd), cx, cy, pbSharpen);
    DosFreeMem(pbSharpen);
    DitherMono(BlockPixels(pbmd), cx, cy, &rows, pfCancel);
    FreeDitherRows(&rows);
    SetPalette(pbmd, argbBlackWhite, 2, MODE_MONO);
    return NO_ERROR;
}

LONG DitheredGrey16(PBITMAPDATAHEADER pbmd, volatile ULONG* pfCancel) {
    DITHERROWS rows;
    LONG rc = AllocateDitherRows(pbmd->bmp2.cx, 1, &rows);
    if (rc != NO_ERROR) return rc;
    BYTE abTable[256];
    GreyLevelTable(pbmd, abTable);
    TranslateArea(pbmd, abTable);
    DitherGrey16(BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, &rows, pfCancel);
    FreeDitherRows(&rows);
    SetPalette(pbmd, argbGrey16, 16, MODE_GRAY16);
    return NO_ERROR;
}

LONG DitheredColor16(PBITMAPDATAHEADER pbmd, volatile ULONG* pfCancel) {
    DITHERROWS rows;
    LONG rc = AllocateDitherRows(pbmd->bmp2.cx, 3, &rows);
    if (rc != NO_ERROR) return rc;
    DitherColor16(BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, pbmd->argbColor, argbStandard16,
                  LookupTable(), &rows, pfCancel);
    FreeDitherRows(&rows);
    SetPalette(pbmd, argbStandard16, 16, MODE_COLOR16);
    return NO_ERROR;
}

}  // namespace

extern "C" LONG CONVERTBITMAP(PBITMAPDATAHEADER pbmd, ULONG ulMode, volatile ULONG* pfCancel) {
    switch (ulMode) {
        case CONV_MONO: NearestMono(pbmd); return NO_ERROR;
        case CONV_MONO_DITHER: return DitheredMono(pbmd, pfCancel);
        case CONV_GRAY16: NearestGrey16(pbmd); return NO_ERROR;
        case CONV_GRAY16_DITHER: return DitheredGrey16(pbmd, pfCancel);
        case CONV_COLOR16: NearestColor16(pbmd); return NO_ERROR;
        case CONV_COLOR16_DITHER: return DitheredColor16(pbmd, pfCancel);
        default: return NO_ERROR;  // mode 0, and every mode above 6
    }
}
