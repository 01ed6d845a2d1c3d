// MIRRORBITMAP (left-right) and INVERTBITMAP (upside down), into a new block or in place.
#include <algorithm>
#include <cstring>
#include "imagelib/parallel.h"
#include "imagelib/transform.h"

namespace {

uint64_t Reversed8(const BYTE* pb) {
    uint64_t ull;
    memcpy(&ull, pb, 8);
    return __builtin_bswap64(ull);
}

// Writes the cx pixels of pbSource into pbDest in reverse order, eight at a time where it can.
void ReverseRow(const BYTE* pbSource, PBYTE pbDest, ULONG cx) {
    ULONG x = 0;
    for (; x + 8 <= cx; x += 8) {
        const uint64_t ull = Reversed8(pbSource + cx - 8 - x);
        memcpy(pbDest + x, &ull, 8);
    }
    for (; x < cx; ++x) pbDest[x] = pbSource[cx - 1 - x];
}

// Reverses the cx pixels of a row where they are: eight from each end change places at a time.
void ReverseRowInPlace(PBYTE pbRow, ULONG cx) {
    PBYTE pbLeft = pbRow, pbRight = pbRow + cx;
    for (; pbRight - pbLeft >= 16; pbLeft += 8, pbRight -= 8) {
        const uint64_t ullLeft = Reversed8(pbLeft), ullRight = Reversed8(pbRight - 8);
        memcpy(pbLeft, &ullRight, 8);
        memcpy(pbRight - 8, &ullLeft, 8);
    }
    std::reverse(pbLeft, pbRight);
}

// Swaps two rows of cb bytes through a buffer on the stack, a piece at a time.
void SwapRows(PBYTE pbA, PBYTE pbB, size_t cb) {
    BYTE abPiece[1024];
    for (size_t off = 0; off < cb; off += sizeof abPiece) {
        const size_t cbPiece = std::min(sizeof abPiece, cb - off);
        memcpy(abPiece, pbA + off, cbPiece);
        memcpy(pbA + off, pbB + off, cbPiece);
        memcpy(pbB + off, abPiece, cbPiece);
    }
}

// A new block of the same size whose row y is made by copyRow(pbSource, pbDestRow, y).
template <typename CopyRow>
LONG FlipInto(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, CopyRow copyRow) {
    PBITMAPDATAHEADER pbmdNew = nullptr;
    const LONG rc = AllocateBlockLike(pbmd, pbmd->bmp2.cx, pbmd->bmp2.cy, &pbmdNew);
    if (rc != NO_ERROR) return rc;
    const size_t cbRow = Stride(pbmd->bmp2.cx);
    const BYTE* pbSource = BlockPixels(pbmd);
    PBYTE pbDest = BlockPixels(pbmdNew);
    // One thread: helpers faulting in the fresh block's pages at once slow each other down.
    for (ULONG y = 0; y < pbmd->bmp2.cy; ++y) copyRow(pbSource, pbDest + y * cbRow, y);
    *ppbmdNew = pbmdNew;
    return NO_ERROR;
}

}  // namespace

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

extern "C" void MIRRORBITMAPINPLACE(PBITMAPDATAHEADER pbmd) {
    const ULONG cx = pbmd->bmp2.cx;
    const size_t cbRow = Stride(cx);
    PBYTE pbPixels = BlockPixels(pbmd);
    ForEachRange(pbmd->bmp2.cy, 1, cbRow * pbmd->bmp2.cy, [&](ULONG y0, ULONG y1) {
        for (ULONG y = y0; y < y1; ++y) ReverseRowInPlace(pbPixels + y * cbRow, cx);
    });
}

// Row y changes places with row cy - 1 - y; a middle row stays where it is. One thread: the
// swaps run at memory speed.
extern "C" void INVERTBITMAPINPLACE(PBITMAPDATAHEADER pbmd) {
    const ULONG cy = pbmd->bmp2.cy;
    const size_t cbRow = Stride(pbmd->bmp2.cx);
    PBYTE pbPixels = BlockPixels(pbmd);
    for (ULONG y = 0; y < cy / 2; ++y) SwapRows(pbPixels + y * cbRow, pbPixels + (size_t)(cy - 1 - y) * cbRow, cbRow);
}
