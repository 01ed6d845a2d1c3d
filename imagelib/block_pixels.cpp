// Rectangles of pixels inside pixel areas: fill and copy, row by row.
#include <cstring>
#include "imagelib/imagelib.h"

void FillPixels(PBYTE pbArea, ULONG cxArea, ULONG x, ULONG y, ULONG cx, ULONG cy, BYTE bIndex) {
    if (cx == 0 || cy == 0) return;
    size_t cbStride = Stride(cxArea);
    PBYTE pbRow = pbArea + (size_t)y * cbStride + x;
    if (cx == cbStride) {  // rows without padding: one run
        memset(pbRow, bIndex, cbStride * cy);
        return;
    }
    for (ULONG i = 0; i < cy; ++i, pbRow += cbStride) memset(pbRow, bIndex, cx);
}

void CopyPixels(const BYTE* pbSource, PBYTE pbDest, ULONG cxSource, ULONG cxDest, ULONG xSource,
                ULONG ySource, ULONG cx, ULONG cy, ULONG xDest, ULONG yDest) {
    if (cx == 0 || cy == 0) return;
    size_t cbSource = Stride(cxSource), cbDest = Stride(cxDest);
    const BYTE* pbFrom = pbSource + (size_t)ySource * cbSource + xSource;
    PBYTE pbTo = pbDest + (size_t)yDest * cbDest + xDest;
    if (cx == cbSource && cx == cbDest) {  // whole rows without padding: one run
        memcpy(pbTo, pbFrom, cbSource * cy);
        return;
    }
    for (ULONG i = 0; i < cy; ++i, pbFrom += cbSource, pbTo += cbDest) memcpy(pbTo, pbFrom, cx);
}
