// Uncompressed BMP rows (1, 4 and 8 bits) to the 8-bit pixel area of a block.
#include <cstring>
#include "imagelib/formats/bmp.h"

namespace {

// The eight pixels of a 1-bit byte, first pixel in the lowest byte of the word.
struct BitExpansion {
    uint64_t aul[256];
    constexpr BitExpansion() : aul() {
        for (int b = 0; b < 256; b++) {
            uint64_t ul = 0;
            for (int k = 0; k < 8; k++) ul |= (uint64_t)(b >> (7 - k) & 1) << (8 * k);
            aul[b] = ul;
        }
    }
};
constexpr BitExpansion bitExpansion;

// Produces a whole stride of pixels (the padding positions get the row's trailing bits).
void ExpandRow1(const BYTE* pbSource, PBYTE pbDest, ULONG ulStride) {
    ULONG x = 0;
    for (; x + 8 <= ulStride; x += 8) std::memcpy(pbDest + x, &bitExpansion.aul[*pbSource++], 8);
    if (x < ulStride) std::memcpy(pbDest + x, &bitExpansion.aul[*pbSource], ulStride - x);
}

void ExpandRow4(const BYTE* pbSource, PBYTE pbDest, ULONG ulStride) {
    for (ULONG x = 0; x < ulStride; x += 2) {
        const BYTE b = *pbSource++;
        pbDest[x] = b >> 4;
        pbDest[x + 1] = b & 0x0F;
    }
}

void ExpandRows(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown, ULONG cBits,
                void (*pfnRow)(const BYTE*, PBYTE, ULONG)) {
    const ULONG ulStride = Stride(cx);
    const size_t cbSourceRow = (size_t)BmpRowBytes(cx, cBits);
    for (ULONG y = 0; y < cy; y++) {
        const ULONG ySource = fTopDown ? cy - 1 - y : y;
        pfnRow(pbSource + ySource * cbSourceRow, pbArea + (size_t)y * ulStride, ulStride);
    }
}

}  // namespace

void ExpandPixels1(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown) {
    ExpandRows(pbSource, pbArea, cx, cy, fTopDown, 1, ExpandRow1);
}

void ExpandPixels4(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown) {
    ExpandRows(pbSource, pbArea, cx, cy, fTopDown, 4, ExpandRow4);
}

// 8-bit rows have the block's own layout: bottom-up data is one move.
void CopyPixels8(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown) {
    const size_t ulStride = Stride(cx);
    if (!fTopDown) {
        std::memcpy(pbArea, pbSource, ulStride * cy);
        return;
    }
    for (ULONG y = 0; y < cy; y++) std::memcpy(pbArea + y * ulStride, pbSource + (size_t)(cy - 1 - y) * ulStride, ulStride);
}
