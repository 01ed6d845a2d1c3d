// Blocks made from nothing or copied whole: CREATEBITMAP and DUPLICATEBITMAP.
#include <cstring>
#include "imagelib/imagelib.h"

extern "C" LONG CREATEBITMAP(PBITMAPDATAHEADER* ppbmdNew, ULONG cx, ULONG cy, ULONG ulColor) {
    PBITMAPDATAHEADER pbmd;
    LONG rc = AllocateBlock(cx, cy, &pbmd);
    if (rc != 0) return rc;
    pbmd->bmp2.cclrUsed = 1;
    memcpy(&pbmd->argbColor[0], &ulColor, sizeof(RGB2));  // little-endian: blue, green, red, options
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    // Every pixel is index 0 already: a new block's memory is zero, and is left untouched so
    // that a large new picture costs no memory until it is drawn on.
    *ppbmdNew = pbmd;
    return 0;
}

extern "C" LONG DUPLICATEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    PBITMAPDATAHEADER pbmdNew;
    LONG rc = AllocateBlockLike(pbmd, pbmd->bmp2.cx, pbmd->bmp2.cy, &pbmdNew);
    if (rc != 0) return rc;
    memcpy(BlockPixels(pbmdNew), BlockPixels(pbmd), pbmdNew->bmp2.cbImage);
    *ppbmdNew = pbmdNew;
    return 0;
}
