// Blocks made from parts of others: CUTBITMAP and MERGEBITMAP.
#include <algorithm>
#include <cstring>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

static bool RectangleInside(const BITMAPDATAHEADER* pbmd, int64_t xLeft, int64_t yBottom, int64_t xRight,
                            int64_t yTop) {
    return xLeft >= 0 && yBottom >= 0 && xLeft < xRight && yBottom < yTop && xRight <= pbmd->bmp2.cx &&
           yTop <= pbmd->bmp2.cy;
}

// Classifies a freshly built block and, unless it is black and white, compacts its palette.
// The classification is taken before the compaction.
static void FinishPalette(PBITMAPDATAHEADER pbmd) {
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    if (pbmd->ulColorMode != MODE_MONO) CompactPalette(pbmd);
}

extern "C" LONG CUTBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, PRECTL prcl) {
    // The rectangle must lie inside the picture; anything else would read outside the block.
    if (!RectangleInside(pbmd, prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop)) return ERROR_INVALID_PARAMETER;
    ULONG cx = (ULONG)(prcl->xRight - prcl->xLeft), cy = (ULONG)(prcl->yTop - prcl->yBottom);
    PBITMAPDATAHEADER pbmdNew;
    LONG rc = AllocateBlock(cx, cy, &pbmdNew);
    if (rc != 0) return rc;
    pbmdNew->bmp2 = pbmd->bmp2;
    pbmdNew->bmp2.cx = cx;
    pbmdNew->bmp2.cy = cy;
    pbmdNew->bmp2.cbImage = pbmdNew->cbSize - BITMAPDATA_HEADER_SIZE;
    memcpy(pbmdNew->argbColor, pbmd->argbColor, std::min<ULONG>(pbmd->bmp2.cclrUsed, 256) * sizeof(RGB2));
    CopyPixels(BlockPixels(pbmd), BlockPixels(pbmdNew), pbmd->bmp2.cx, cx, (ULONG)prcl->xLeft, (ULONG)prcl->yBottom,
               cx, cy, 0, 0);
    FinishPalette(pbmdNew);
    *ppbmdNew = pbmdNew;
    return 0;
}

static bool SameColour(RGB2 a, RGB2 b) {
    return a.bRed == b.bRed && a.bGreen == b.bGreen && a.bBlue == b.bBlue;
}

// New index in the result for every pasted index: exact colours are shared, new colours
// appended while there is room, the rest take their nearest entry.
static void BuildMergeTable(PBITMAPDATAHEADER pbmdResult, const BITMAPDATAHEADER* pbmdPasted, PBYTE pbTable) {
    memset(pbTable, 0, 256);
    ULONG cPasted = std::min<ULONG>(pbmdPasted->bmp2.cclrUsed, 256);
    for (ULONG i = 0; i < cPasted; ++i) {
        RGB2 rgb = pbmdPasted->argbColor[i];
        ULONG& cUsed = pbmdResult->bmp2.cclrUsed;
        ULONG h = FindNearestColor(rgb.bRed, rgb.bGreen, rgb.bBlue, pbmdResult->argbColor, cUsed);
        if (cUsed < 256 && (cUsed == 0 || !SameColour(pbmdResult->argbColor[h], rgb))) {
            pbmdResult->argbColor[cUsed] = rgb;
            h = cUsed++;
        }
        pbTable[i] = (BYTE)h;
    }
}

extern "C" LONG MERGEBITMAP(PBITMAPDATAHEADER pbmdBase, PBITMAPDATAHEADER pbmdPasted, PBITMAPDATAHEADER* ppbmdNew,
                            LONG x, LONG y) {
    ULONG cxPasted = pbmdPasted->bmp2.cx, cyPasted = pbmdPasted->bmp2.cy;
    if (!RectangleInside(pbmdBase, x, y, (int64_t)x + cxPasted, (int64_t)y + cyPasted)) return ERROR_INVALID_PARAMETER;
    PBITMAPDATAHEADER pbmd;
    LONG rc = AllocateBlockLike(pbmdBase, pbmdBase->bmp2.cx, pbmdBase->bmp2.cy, &pbmd);
    if (rc != 0) return rc;
    memcpy(BlockPixels(pbmd), BlockPixels(pbmdBase), pbmd->bmp2.cbImage);
    ULONG cxBase = pbmd->bmp2.cx;

    // Free the entries that only the covered area used before adding the pasted colours.
    if (pbmd->ulColorMode != MODE_MONO && pbmd->bmp2.cclrUsed >= 2 &&
        pbmd->bmp2.cclrUsed + pbmdPasted->bmp2.cclrUsed > 256) {
        FillPixels(BlockPixels(pbmd), cxBase, (ULONG)x, (ULONG)y, cxPasted, cyPasted, 0);
        CompactPalette(pbmd);
    }
    BYTE abTable[256];
    BuildMergeTable(pbmd, pbmdPasted, abTable);
    TranslatePixels(BlockPixels(pbmdPasted), BlockPixels(pbmdPasted), cxPasted, cyPasted, abTable);
    CopyPixels(BlockPixels(pbmdPasted), BlockPixels(pbmd), cxPasted, cxBase, 0, 0, cxPasted, cyPasted, (ULONG)x,
               (ULONG)y);
    FinishPalette(pbmd);
    *ppbmdNew = pbmd;
    return 0;
}
