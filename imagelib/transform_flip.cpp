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

// A new block of the same size whose row y is made by copyRow(pbSource, pbDestRow, y).
template <typename CopyRow>
static LONG FlipInto(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, CopyRow copyRow) {
    PBITMAPDATAHEADER pbmdNew = nullptr;
    const LONG rc = AllocateBlockLike(pbmd, pbmd->bmp2.cx, pbmd->bmp2.cy, &pbmdNew);
    if (rc != NO_ERROR) return rc;
    const size_t cbRow = Stride(pbmd->bmp2.cx);
    const BYTE* pbSource = BlockPixels(pbmd);
    PBYTE pbDest = BlockPixels(pbmdNew);
    for (ULONG y = 0; y < pbmd->bmp2.cy; ++y) copyRow(pbSource, pbDest + y * cbRow, y);
    *ppbmdNew = pbmdNew;
    return NO_ERROR;
}

extern "C" LONG MIRRORBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    const ULONG cx = pbmd->bmp2.cx;
    const size_t cbRow = Stride(cx);
    return FlipInto(pbmd, ppbmdNew, [&](const BYTE* pbSource, PBYTE pbRow, ULONG y) {
        ReverseRow(pbSource + y * cbRow, pbRow, cx);
    });
}

extern "C" LONG INVERTBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    const ULONG cy = pbmd->bmp2.cy;
    const size_t cbRow = Stride(pbmd->bmp2.cx);
    return FlipInto(pbmd, ppbmdNew, [&](const BYTE* pbSource, PBYTE pbRow, ULONG y) {
        memcpy(pbRow, pbSource + (size_t)(cy - 1 - y) * cbRow, cbRow);
    });
}
