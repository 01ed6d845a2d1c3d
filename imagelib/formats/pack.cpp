// Row converters between the 8-bit pixel area of a block and packed 1-, 4- and n-bit rows.
#include <bit>
#include <cstring>

#include "imagelib/formats/formats.h"

namespace {

ULONG PackedRowBytes(ULONG cx, ULONG cBits) { return (ULONG)(((uint64_t)cx * cBits + 31) / 32 * 4); }

// Pixel i of a source row, or 0 past its last pixel: the padding bytes of a block hold no
// pixels, so they leave no bits in the packed row and the file comes out the same every time.
inline BYTE RowPixel(const BYTE* pbRow, ULONG cx, ULONG i) { return i < cx ? pbRow[i] : 0; }

// Packs each block row into pbDest at cBits a pixel: packByte(pbRow, i) gives output byte i.
template <typename PackByte>
void PackRows(const BYTE* pbArea, PBYTE pbDest, ULONG cx, ULONG cy, ULONG cBits, PackByte packByte) {
    const ULONG ulStride = Stride(cx);
    const ULONG cbDestRow = PackedRowBytes(cx, cBits);
    const ULONG cbUsed = (ULONG)(((uint64_t)cx * cBits + 7) / 8);
    for (ULONG y = 0; y < cy; y++) {
        const BYTE* pbRow = pbArea + (size_t)y * ulStride;
        PBYTE pbOut = pbDest + (size_t)y * cbDestRow;
        for (ULONG i = 0; i < cbUsed; i++) pbOut[i] = packByte(pbRow, i);
    }
}

}  // namespace

void PackPixels1(const BYTE* pbArea, PBYTE pbDest, ULONG cx, ULONG cy) {
    PackRows(pbArea, pbDest, cx, cy, 1, [cx](const BYTE* pbRow, ULONG i) {
        // Read all eight pixels before the store: the destination may be the source.
        BYTE b = 0;
        const ULONG x0 = i * 8;
        if (x0 + 8 <= cx) {
            // Eight pixels at once: the product moves bit 0 of byte k to bit 63 - k, and no two
            // of its partial products meet in one bit, so nothing carries into the top byte.
            static_assert(std::endian::native == std::endian::little, "byte k is pixel x0 + k");
            uint64_t u;
            memcpy(&u, pbRow + x0, sizeof u);
            return (BYTE)(((u & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
        }
        for (ULONG k = 0; k < 8; k++) b = (BYTE)(b << 1 | (RowPixel(pbRow, cx, x0 + k) & 1));
        return b;
    });
}

void PackPixels4(const BYTE* pbArea, PBYTE pbDest, ULONG cx, ULONG cy) {
    PackRows(pbArea, pbDest, cx, cy, 4, [cx](const BYTE* pbRow, ULONG i) {
        const BYTE bHigh = pbRow[2 * i] & 0x0F;
        const BYTE bLow = RowPixel(pbRow, cx, 2 * i + 1) & 0x0F;
        return (BYTE)(bHigh << 4 | bLow);
    });
}

void ExpandBits(const BYTE* pbSource, PBYTE pbDest, ULONG cCount, ULONG cBits) {
    if (cBits == 8) {
        for (ULONG i = 0; i < cCount; i++) pbDest[i] = pbSource[i];
        return;
    }
    const ULONG ulMask = (1u << cBits) - 1;
    ULONG ulAccumulator = 0;   // bits not yet taken, right-aligned
    ULONG cHeld = 0;
    for (ULONG i = 0; i < cCount; i++) {
        if (cHeld < cBits) {
            ulAccumulator = ulAccumulator << 8 | *pbSource++;
            cHeld += 8;
        }
        cHeld -= cBits;
        pbDest[i] = (BYTE)(ulAccumulator >> cHeld & ulMask);
        ulAccumulator &= (1u << cHeld) - 1;
    }
}
