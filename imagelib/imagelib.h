// Routines shared inside the image library. Not exported from libmorlane2.so.
//
// Allocation failure: memory sized by a picture or a file (blocks, file images, work buffers
// that grow with the picture) comes from DosAllocMem, whose failure is a code handed back to the
// caller with nothing changed. The runtime heap (RTALLOC) serves only small records of a size
// the code bounds; it never returns null but ends the program on exhaustion, so its results
// are not checked.
#pragma once
#include "imagelib/morlane2.h"

// Shared constant tables.
extern const RGB2 argbStandard16[16];     // the 16 standard colours
extern const RGB2 argbGrey16[16];         // grey 17 * i
extern const RGB2 argbBlackWhite[2];      // black, white
extern const BITMAPINFOHEADER2 bmp2Default;  // cbFix 64, cPlanes 1, cBitCount 8, rest 0

// Allocates a block for cx x cy pixels (DosAllocMem 0x57, the header gap decommitted), with
// cbSize set and bmp2 the default header with cx, cy and cbImage filled in; cclrUsed is 0.
// Refuses sizes that BlockSizeFits refuses with ERROR_NOT_ENOUGH_MEMORY before anything is
// allocated.
LONG AllocateBlock(ULONG cx, ULONG cy, PBITMAPDATAHEADER* ppbmd);
// As AllocateBlock, then copies the first header page (4096 bytes) of pbmdFrom and sets
// cbSize, cx, cy and cbImage for the new size.
LONG AllocateBlockLike(const BITMAPDATAHEADER* pbmdFrom, ULONG cx, ULONG cy, PBITMAPDATAHEADER* ppbmd);
// True when the library makes a block for a cx x cy picture: both sizes non-zero and at most
// BITMAP_MAX_PIXELS pixels. Readers that need work space before the block ask this first.
bool BlockSizeFits(ULONG cx, ULONG cy);
inline ULONG PaletteValue(RGB2 rgb) {
    return (ULONG)rgb.fcOptions << 24 | (ULONG)rgb.bRed << 16 | (ULONG)rgb.bGreen << 8 | rgb.bBlue;
}

void FillPixels(PBYTE pbArea, ULONG cxArea, ULONG x, ULONG y, ULONG cx, ULONG cy, BYTE bIndex);
void CopyPixels(const BYTE* pbSource, PBYTE pbDest, ULONG cxSource, ULONG cxDest, ULONG xSource,
                ULONG ySource, ULONG cx, ULONG cy, ULONG xDest, ULONG yDest);
ULONG FindNearestColor(BYTE bRed, BYTE bGreen, BYTE bBlue, const RGB2* prgb, ULONG cColors);

void CompactPalette(PBITMAPDATAHEADER pbmd);
// CompactPalette for a caller that already knows how many pixels use each index (a decoder
// that counted its runs, say): paulCounts[i] for i below cclrUsed must be exact, since an
// index counted as unused is dropped. Saves the counting pass over the pixels.
void CompactPaletteCounted(PBITMAPDATAHEADER pbmd, const ULONG* paulCounts);
void CountPixels(const BYTE* pbArea, ULONG cx, ULONG cy, PULONG paulCounts);
void TranslatePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cx, ULONG cy, const BYTE* pbTable);
// Caps the instruction set the pixel passes may use, so that tests and benchmarks reach every
// path on one machine: 0 plain code, 1 up to AVX2, 2 (the default) whatever the processor has.
void LimitPixelInstructions(int iLevel);

// Grey level of each palette entry: weighted sum in hundredths, brightness 50 neutral,
// clamped and shaped by the grey curve.
void MapGreyLevels(const RGB2* prgb, ULONG cEntries, PBYTE pbLevels, LONG lRedWeight,
                   LONG lGreenWeight, LONG lBlueWeight, LONG lBrightness);
extern const BYTE abGreyCurve[256];

// The colour lookup table (32768 entries, index (r/8)*1024 + (g/8)*32 + b/8, value a
// standard colour index). Available once the library is loaded.
const BYTE* LookupTable();
inline ULONG LookupIndex(BYTE r, BYTE g, BYTE b) { return (ULONG)(r >> 3) << 10 | (ULONG)(g >> 3) << 5 | (b >> 3); }
// Expands the packed runs of the lookup resource; returns the number of bytes produced.
ULONG UnpackLookup(const BYTE* pbPacked, ULONG cbPacked, PBYTE pbTable, ULONG cbTable);
