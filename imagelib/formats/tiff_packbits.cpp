// PackBits run-length coding, row by row: a header below 0x80 is followed by header + 1
// literal bytes, a header 0x81 .. 0xFF by one byte repeated 257 - header times; 0x80 is a no-op.
#include <emmintrin.h>
#include <cstring>
#include "imagelib/formats/tiff.h"

namespace {

const ULONG SLACK = 16;

// Moves a short packet as one 16-byte load and store when both sides have room for it;
// the bytes past the packet are overwritten by the packets that follow.
inline void CopyShort(PBYTE pbTo, const BYTE* pbFrom, ULONG cb, bool fRoom) {
    if (fRoom && cb <= SLACK) {
        uint64_t ull0, ull1;
        std::memcpy(&ull0, pbFrom, 8);
        std::memcpy(&ull1, pbFrom + 8, 8);
        std::memcpy(pbTo, &ull0, 8);
        std::memcpy(pbTo + 8, &ull1, 8);
    } else {
        std::memcpy(pbTo, pbFrom, cb);
    }
}

inline void FillShort(PBYTE pbTo, BYTE b, ULONG cb, bool fRoom) {
    if (fRoom && cb <= SLACK) {
        uint64_t ull = 0x0101010101010101ull * b;
        std::memcpy(pbTo, &ull, 8);
        std::memcpy(pbTo + 8, &ull, 8);
    } else {
        std::memset(pbTo, b, cb);
    }
}

// Decodes packets while 16 output bytes and 18 input bytes remain, returning false for a
// packet past the row. Literal and run packets of up to 16 bytes are written without a
// branch on their kind (which the data makes unpredictable): both forms are made and one is
// selected.
bool DecodeShortPackets(const BYTE* pbIn, ULONG cbIn, ULONG* pib, PBYTE pbRow, ULONG cbRow, ULONG* pibRow) {
    ULONG ib = *pib, ibRow = *pibRow;
    while (cbRow - ibRow >= SLACK && cbIn - ib >= SLACK + 2) {
        ULONG ulHeader = pbIn[ib];
        bool fLiteral = ulHeader < 0x80;
        ULONG cb = fLiteral ? ulHeader + 1 : 257 - ulHeader;
        if (cb > SLACK) break;   // long packets and the no-op header
        if (cb > cbRow - ibRow) return false;
        __m128i vLiteral = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pbIn + ib + 1));
        __m128i vRun = _mm_set1_epi8((char)pbIn[ib + 1]);
        __m128i vSelect = _mm_set1_epi8(fLiteral ? (char)0xFF : 0);
        __m128i v = _mm_or_si128(_mm_and_si128(vSelect, vLiteral), _mm_andnot_si128(vSelect, vRun));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pbRow + ibRow), v);
        ib += fLiteral ? cb + 1 : 2;
        ibRow += cb;
    }
    *pib = ib;
    *pibRow = ibRow;
    return true;
}

// Decodes one row of cbRow bytes starting at pbIn[*pib]; false for a packet running past the
// row or input ending before the row is complete. cbAfter is the number of output bytes that
// follow the row and may be written over.
bool DecodeRow(const BYTE* pbIn, ULONG cbIn, ULONG* pib, PBYTE pbRow, ULONG cbRow, ULONG cbAfter) {
    ULONG ib = *pib, ibRow = 0;
    while (ibRow < cbRow) {
        if (!DecodeShortPackets(pbIn, cbIn, &ib, pbRow, cbRow, &ibRow)) return false;
        if (ibRow == cbRow) break;
        if (ib >= cbIn) return false;
        ULONG ulHeader = pbIn[ib++];
        bool fOutRoom = cbRow - ibRow + cbAfter >= SLACK;
        if (ulHeader < 0x80) {
            ULONG cb = ulHeader + 1;
            if (cb > cbRow - ibRow || cb > cbIn - ib) return false;
            CopyShort(pbRow + ibRow, pbIn + ib, cb, fOutRoom && cbIn - ib >= SLACK);
            ib += cb;
            ibRow += cb;
        } else if (ulHeader > 0x80) {
            ULONG cb = 257 - ulHeader;
            if (cb > cbRow - ibRow || ib >= cbIn) return false;
            FillShort(pbRow + ibRow, pbIn[ib++], cb, fOutRoom);
            ibRow += cb;
        }
    }
    *pib = ib;
    return true;
}

// Bit k tells whether pb[k] equals pb[k + 1], for k = 0 .. 63 (reads 65 bytes).
inline uint64_t EqualNextMask(const BYTE* pb) {
    uint64_t ull = 0;
    for (int j = 0; j < 4; j++) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16 * j));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16 * j + 1));
        ull |= (uint64_t)(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(v0, v1)) << (16 * j);
    }
    return ull;
}

// Length of the run of equal bytes at pb (cLeft bytes to the row's end), at most cMax.
inline ULONG RunLength(const BYTE* pb, ULONG cLeft, ULONG cMax) {
    ULONG c = 1;
    while (c + 65 <= cLeft) {
        uint64_t ullDiffer = ~EqualNextMask(pb + c - 1);
        ULONG cSame = ullDiffer ? (ULONG)__builtin_ctzll(ullDiffer) : 64;
        c += cSame;
        if (cSame < 64 || c >= cMax) return c < cMax ? c : cMax;
    }
    while (c < cMax && pb[c] == pb[0]) c++;
    return c;
}

// Length of the literal packet at pb: it ends at cMax bytes or before three equal bytes.
inline ULONG LiteralLength(const BYTE* pb, ULONG cLeft, ULONG cMax) {
    ULONG c = 1;
    while (c + 66 <= cLeft) {
        uint64_t ullTriples = EqualNextMask(pb + c) & EqualNextMask(pb + c + 1);
        if (ullTriples) c += (ULONG)__builtin_ctzll(ullTriples);
        else c += 64;
        if (ullTriples || c >= cMax) return c < cMax ? c : cMax;
    }
    while (c < cMax) {
        if (c + 2 < cLeft && pb[c] == pb[c + 1] && pb[c + 1] == pb[c + 2]) break;
        c++;
    }
    return c;
}

}  // namespace

LONG DecodePackBits(const BYTE* pbIn, ULONG cbIn, PBYTE pbOut, ULONG cbRow, ULONG cRows,
                    PULONG pcbUsed) {
    ULONG ib = 0;
    for (ULONG y = 0; y < cRows; y++, pbOut += cbRow) {
        if (!DecodeRow(pbIn, cbIn, &ib, pbOut, cbRow, (cRows - 1 - y) * cbRow)) return ERR_INTEGRITY;
    }
    if (pcbUsed) *pcbUsed = ib;
    return 0;
}

ULONG EncodePackBits(const BYTE* pbRow, ULONG cb, PBYTE pbOut) {
    ULONG ib = 0, ibOut = 0;
    while (ib < cb) {
        ULONG cLeft = cb - ib, cMax = cLeft < 128 ? cLeft : 128;
        if (cMax >= 2 && pbRow[ib + 1] == pbRow[ib]) {
            ULONG cRun = RunLength(pbRow + ib, cLeft, cMax);
            pbOut[ibOut++] = (BYTE)(257 - cRun);
            pbOut[ibOut++] = pbRow[ib];
            ib += cRun;
            continue;
        }
        // Literals end at 128 bytes or before three equal bytes, which begin a run.
        ULONG cLiteral = LiteralLength(pbRow + ib, cLeft, cMax);
        pbOut[ibOut++] = (BYTE)(cLiteral - 1);
        std::memcpy(pbOut + ibOut, pbRow + ib, cLiteral);
        ibOut += cLiteral;
        ib += cLiteral;
    }
    return ibOut;
}
