// MIRRORBITMAP (left-right) and INVERTBITMAP (upside down).
#include <cstring>
#include "imagelib/transform.h"

// Writes the cx pixels of pbSource into pbDest in reverse order, eight at a time where it can.
static void ReverseRow(const BYTE* pbSource, PBYTE pbDest, ULONG cx) {
    ULONG x = 0;
    for (; x + 8 <= cx; x += 8) {
        uint64_t ull;
        memcpy(&ull, pbSource + cx - 8 - x, 8);
        ull = __builtin_bswap64(ull);
        memcpy(pbDest + x, &ull, 8);
    }
    for (; x < cx; ++x) pbDest[x] = pbSource[cx - 1 - x];
}

extern "C" LONG MIRRORBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    const LONG rc = AllocateBlockLike(pbmd, cx, cy, &pbmdNew);
    if (rc != NO_ERROR) return rc;
    const size_t cbRow = Stride(cx);
    const BYTE* pbSource = BlockPixels(pbmd);
    PBYTE pbDest = BlockPixels(pbmdNew);
    for (ULONG y = 0; y < cy; ++y) ReverseRow(pbSource + y * cbRow, pbDest + y * cbRow, cx);
    *ppbmdNew = pbmdNew;
    return NO_ERROR;
}

extern "C" LONG INVERTBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    const LONG rc = AllocateBlockLike(pbmd, cx, cy, &pbmdNew);
    if (rc != NO_ERROR) return rc;
    const size_t cbRow = Stride(cx);
    const BYTE* pbSource = BlockPixels(pbmd);
    PBYTE pbDest = BlockPixels(pbmdNew);
    for (ULONG y = 0; y < cy; ++y) memcpy(pbDest + y * cbRow, pbSource + (size_t)(cy - 1 - y) * cbRow, cbRow);
    *ppbmdNew = pbmdNew;
    return NO_ERROR;
}
