// The black-and-white picture of a print job: scaled to the pels it covers, grey levels through
// the job's weights and brightness, sharpened if asked, dithered, one bit per pel.
#include "imagelib/convert.h"
#include "imagelib/formats/formats.h"
#include "imagelib/print.h"
#include "platform/cp/cp.h"

namespace {

ULONG RoundToPage(ULONG cb) { return (cb + PAG_SIZE - 1) & ~(ULONG)(PAG_SIZE - 1); }

// Every palette slot gets a level, so that a stray index beyond cclrUsed has a defined one.
LONG DitherGreyLevels(PBITMAPDATAHEADER pbmd, LONG lRed, LONG lGreen, LONG lBlue, LONG lBrightness, BOOL fSharpen) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    DITHERROWS rows;
    LONG rc = AllocateDitherRows(cx, 1, &rows);
    if (rc != NO_ERROR) return rc;
    PVOID pvSharpen = nullptr;
    // 2 * cx fits: the larger error rows for cx were allocated.
    if (fSharpen && (rc = DosAllocMem(&pvSharpen, 2 * cx, PAG_READ | PAG_WRITE | PAG_COMMIT)) != NO_ERROR) {
        FreeDitherRows(&rows);
        return rc;
    }
    BYTE abLevels[256];
    MapGreyLevels(pbmd->argbColor, 256, abLevels, lRed, lGreen, lBlue, lBrightness);
    TranslatePixels(BlockPixels(pbmd), BlockPixels(pbmd), cx, cy, abLevels);
    if (pvSharpen) {
        SharpenPixels(BlockPixels(pbmd), cx, cy, static_cast<PBYTE>(pvSharpen));
        DosFreeMem(pvSharpen);
    }
    DitherMono(BlockPixels(pbmd), cx, cy, &rows, nullptr);
    FreeDitherRows(&rows);
    return NO_ERROR;
}

// Packs the 0 (dark) and 1 (light) pixels to one bit per pel with the palette black, white and
// gives back the memory behind the packed pixels.
void MakeOneBit(PBITMAPDATAHEADER pbmd) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    const ULONG cbEnd = RoundToPage(pbmd->cbSize);
    PackPixels1(BlockPixels(pbmd), BlockPixels(pbmd), cx, cy);
    pbmd->bmp2.cBitCount = 1;
    pbmd->bmp2.cbImage = (cx + 31) / 32 * 4 * cy;
    pbmd->bmp2.cclrUsed = 2;
    pbmd->bmp2.cclrImportant = 0;
    pbmd->argbColor[0] = argbBlackWhite[0];
    pbmd->argbColor[1] = argbBlackWhite[1];
    const ULONG cbUsed = RoundToPage(BITMAPDATA_HEADER_SIZE + pbmd->bmp2.cbImage);
    if (cbUsed < cbEnd) DosSetMem(reinterpret_cast<PBYTE>(pbmd) + cbUsed, cbEnd - cbUsed, PAG_DECOMMIT);
    pbmd->cbSize = cbUsed;
}

}  // namespace

LONG MakeMonoPicture(PBITMAPDATAHEADER pbmd, ULONG cx, ULONG cy, LONG lRed, LONG lGreen, LONG lBlue,
                     LONG lBrightness, BOOL fSharpen, PBITMAPDATAHEADER* ppbmdMono) {
    PBITMAPDATAHEADER pbmdWork = nullptr;
    LONG rc = RESIZEBITMAP(pbmd, &pbmdWork, cx, cy);
    if (rc != NO_ERROR) return rc;
    rc = DitherGreyLevels(pbmdWork, lRed, lGreen, lBlue, lBrightness, fSharpen);
    if (rc != NO_ERROR) {
        DosFreeMem(pbmdWork);
        return rc;
    }
    MakeOneBit(pbmdWork);
    *ppbmdMono = pbmdWork;
    return NO_ERROR;
}
