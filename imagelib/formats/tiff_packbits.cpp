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

// The encoder finds its packets in bit masks of a window of the row: bit k of aullPair tells
// that bytes k and k + 1 are equal, bit k of aullTriple that bytes k .. k + 2 are. Packets start
// in the first CB_WINDOW bytes; the masks reach CB_LOOKAHEAD bytes further, past the longest
// packet, so that no packet looks at bits beyond them.
const ULONG CB_WINDOW = 8192;
const ULONG CB_LOOKAHEAD = 256;
const ULONG C_MASK_WORDS = (CB_WINDOW + CB_LOOKAHEAD) / 64 + 1;

struct ROWMASKS {
    uint64_t aullPair[C_MASK_WORDS];
    uint64_t aullTriple[C_MASK_WORDS];
};

// Fills the masks for pb[0 .. cb), cb at most CB_WINDOW + CB_LOOKAHEAD; bits past cb - 2 are 0.
void BuildMasks(const BYTE* pb, ULONG cb, ROWMASKS& m) {
    ULONG cWords = (cb + 63) / 64, w = 0;
    for (; 64 * w + 65 <= cb; w++) m.aullPair[w] = EqualNextMask(pb + 64 * w);
    for (; w < cWords; w++) {
        uint64_t ull = 0;
        for (ULONG k = 64 * w; k < 64 * w + 64 && k + 1 < cb; k++) ull |= (uint64_t)(pb[k] == pb[k + 1]) << (k & 63);
        m.aullPair[w] = ull;
    }
    m.aullPair[cWords] = 0;
    for (w = 0; w < cWords; w++) m.aullTriple[w] = m.aullPair[w] & (m.aullPair[w] >> 1 | m.aullPair[w + 1] << 63);
}

// The first bit k in [kFrom, kLimit) that is set in pull (flipped with ullFlip), or kLimit.
inline ULONG FindBit(const uint64_t* pull, uint64_t ullFlip, ULONG kFrom, ULONG kLimit) {
    if (kFrom >= kLimit) return kLimit;
    ULONG w = kFrom / 64;
    uint64_t ull = (pull[w] ^ ullFlip) & (~0ull << (kFrom & 63));
    while (!ull) {
        if (64 * ++w >= kLimit) return kLimit;
        ull = pull[w] ^ ullFlip;
    }
    ULONG k = 64 * w + (ULONG)__builtin_ctzll(ull);
    return k < kLimit ? k : kLimit;
}

// Copies 1 to 128 bytes with overlapping wide moves, never past pbTo + cb.
inline void CopyLiteral(PBYTE pbTo, const BYTE* pbFrom, ULONG cb) {
    if (cb >= 16) {
        for (ULONG i = 0; i + 16 <= cb; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pbTo + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(pbFrom + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pbTo + cb - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(pbFrom + cb - 16)));
    } else if (cb >= 8) {
        uint64_t ull0, ull1;
        std::memcpy(&ull0, pbFrom, 8);
        std::memcpy(&ull1, pbFrom + cb - 8, 8);
        std::memcpy(pbTo, &ull0, 8);
        std::memcpy(pbTo + cb - 8, &ull1, 8);
    } else if (cb >= 4) {
        uint32_t ul0, ul1;
        std::memcpy(&ul0, pbFrom, 4);
        std::memcpy(&ul1, pbFrom + cb - 4, 4);
        std::memcpy(pbTo, &ul0, 4);
        std::memcpy(pbTo + cb - 4, &ul1, 4);
    } else {
        BYTE b0 = pbFrom[0], b1 = pbFrom[cb / 2], b2 = pbFrom[cb - 1];
        pbTo[0] = b0;
        pbTo[cb / 2] = b1;
        pbTo[cb - 1] = b2;
    }
}

// Codes the packets that start in pb[ib .. ibEnd) of a row of cb bytes, with the masks of the
// window that starts at ibBase. Returns the new output length.
ULONG EncodeWindow(const BYTE* pb, ULONG cb, ULONG ibBase, ULONG* pib, ULONG ibEnd, const ROWMASKS& m,
                   PBYTE pbOut, ULONG ibOut) {
    ULONG ib = *pib;
    while (ib < ibEnd) {
        ULONG cLeft = cb - ib, cMax = cLeft < 128 ? cLeft : 128, k = ib - ibBase;
        if (m.aullPair[k / 64] >> (k & 63) & 1) {
            // A run ends at the first unequal pair, at most cMax bytes.
            ULONG cRun = FindBit(m.aullPair, ~0ull, k, k + cMax - 1) - k + 1;
            pbOut[ibOut++] = (BYTE)(257 - cRun);
            pbOut[ibOut++] = pb[ib];
            ib += cRun;
            continue;
        }
        // Literals end at 128 bytes or before three equal bytes, which begin a run.
        ULONG cLiteral = FindBit(m.aullTriple, 0, k + 1, k + cMax) - k;
        pbOut[ibOut++] = (BYTE)(cLiteral - 1);
        CopyLiteral(pbOut + ibOut, pb + ib, cLiteral);
        ibOut += cLiteral;
        ib += cLiteral;
    }
    *pib = ib;
    return ibOut;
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
    ROWMASKS m;
    ULONG ib = 0, ibOut = 0;
    for (ULONG ibBase = 0; ibBase < cb; ibBase += CB_WINDOW) {
        ULONG cbMasked = cb - ibBase < CB_WINDOW + CB_LOOKAHEAD ? cb - ibBase : CB_WINDOW + CB_LOOKAHEAD;
        BuildMasks(pbRow + ibBase, cbMasked, m);
        ULONG ibEnd = cb - ibBase < CB_WINDOW ? cb : ibBase + CB_WINDOW;
        ibOut = EncodeWindow(pbRow, cb, ibBase, &ib, ibEnd, m, pbOut, ibOut);
    }
    return ibOut;
}
