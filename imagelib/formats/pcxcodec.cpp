// PCX run-length coding: a byte with both top bits set carries a count in its low six bits and
// is followed by the byte to repeat; any other byte stands for itself. Runs never cross lines.
#include "imagelib/formats/pcxcodec.h"
#include <cstring>
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

constexpr uint64_t ulLowBits = 0x0101010101010101ull;

inline uint64_t Load8(const BYTE* pb) {
    uint64_t ul;
    std::memcpy(&ul, pb, 8);
    return ul;
}

// Stores one code taken from the low bytes of ul at pbLine and returns the bytes it produced;
// *pcbCode receives its length. Plain arithmetic instead of a branch, since literals and runs
// alternate unpredictably. Sixteen bytes of the value are stored (the bytes past the count are
// overwritten by the codes that follow), so the line needs 64 bytes of room.
inline ULONG StoreCode(uint64_t ul, PBYTE pbLine, ULONG* pcbCode) {
    ULONG b = (ULONG)ul & 0xFF;
    ULONG fRun = (b + 0x40) >> 8;            // 1 when both top bits are set
    ULONG ulRunMask = 0u - fRun;
    ULONG cRun = 1 + (((b & 0x3F) - 1) & ulRunMask);
    ULONG bValue = b ^ ((b ^ ((ULONG)(ul >> 8) & 0xFF)) & ulRunMask);
    uint64_t ulFill = bValue * ulLowBits;
    std::memcpy(pbLine, &ulFill, 8);
    std::memcpy(pbLine + 8, &ulFill, 8);
    if (cRun > 16)
        std::memset(pbLine + 16, (BYTE)bValue, cRun - 16);
    *pcbCode = 1 + fRun;
    return cRun;
}

// While the line has room for three codes of the longest run and eight bytes of data remain,
// three codes are taken from each 8-byte load without checks. Returns the bytes produced.
ULONG DecodeLineBulk(const BYTE*& pb, const BYTE* pbEnd, PBYTE pbLine, ULONG cbLine) {
    ULONG i = 0;
    while (cbLine - i >= 3 * 64 && pbEnd - pb >= 8) {
        uint64_t ul = Load8(pb);
        ULONG cb1, cb2, cb3;
        i += StoreCode(ul, pbLine + i, &cb1);
        ul >>= 8 * cb1;
        i += StoreCode(ul, pbLine + i, &cb2);
        ul >>= 8 * cb2;
        i += StoreCode(ul, pbLine + i, &cb3);
        pb += cb1 + cb2 + cb3;
    }
    return i;
}

// Decodes exactly cbLine bytes; false when a run overflows the line or the data runs out.
bool DecodeLine(const BYTE*& pb, const BYTE* pbEnd, PBYTE pbLine, ULONG cbLine) {
    ULONG i = DecodeLineBulk(pb, pbEnd, pbLine, cbLine);
    while (i < cbLine) {
        if (pb == pbEnd)
            return false;
        BYTE b = *pb++;
        if ((b & 0xC0) != 0xC0) {
            pbLine[i++] = b;
            continue;
        }
        ULONG cRun = b & 0x3F;
        if (cRun > cbLine - i || pb == pbEnd)
            return false;
        std::memset(pbLine + i, *pb++, cRun);
        i += cRun;
    }
    return true;
}

// The value of pixel x in a plane line of cBits-bit values, most significant bits first.
// The line buffer has one spare byte, so a value may always be read from a 16-bit window.
inline ULONG PlaneValue(const BYTE* pbPlane, ULONG x, ULONG cBits) {
    ULONG bit = x * cBits;
    ULONG window = (ULONG)pbPlane[bit >> 3] << 8 | pbPlane[(bit >> 3) + 1];
    return (window >> (16 - (bit & 7) - cBits)) & ((1u << cBits) - 1);
}

void ExpandSinglePlane1(const BYTE* pbPlane, PBYTE pbRow, ULONG cx) {
    for (ULONG x = 0; x < cx; x++)
        pbRow[x] = (pbPlane[x >> 3] >> (7 - (x & 7))) & 1;
}

// Assembles each pixel from all planes, plane p giving bits p x cBits upward.
void CombinePlanes(const BYTE* pbLine, PBYTE pbRow, const PCXLINES* plines) {
    if (plines->cBits == 8) {
        std::memcpy(pbRow, pbLine, plines->cx);
        return;
    }
    if (plines->cPlanes == 1 && plines->cBits == 1) {
        ExpandSinglePlane1(pbLine, pbRow, plines->cx);
        return;
    }
    ULONG last = plines->cPlanes - 1;
    const BYTE* pbPlane = pbLine + last * plines->cbPlaneLine;
    for (ULONG x = 0; x < plines->cx; x++)
        pbRow[x] = (BYTE)PlaneValue(pbPlane, x, plines->cBits);
    for (ULONG p = last; p-- > 0;) {
        pbPlane = pbLine + p * plines->cbPlaneLine;
        for (ULONG x = 0; x < plines->cx; x++)
            pbRow[x] = (BYTE)(pbRow[x] << plines->cBits | PlaneValue(pbPlane, x, plines->cBits));
    }
}

// The length of the run of equal bytes starting at pbRow[i], never past the row's cb bytes.
ULONG RunLength(const BYTE* pbRow, ULONG i, ULONG cb) {
    BYTE b = pbRow[i];
    uint64_t ulPattern = b * ulLowBits;
    ULONG j = i + 1;
    for (; cb - j >= 8; j += 8) {
        uint64_t ulDiff = Load8(pbRow + j) ^ ulPattern;
        if (ulDiff)
            return j + (ULONG)(__builtin_ctzll(ulDiff) >> 3) - i;
    }
    while (j < cb && pbRow[j] == b)
        j++;
    return j - i;
}

// Writes a run of cRun equal bytes as the shortest code: a byte below 0xC0 alone stands for
// itself, anything else takes a count byte. Two bytes are always stored (pbOut has room for a
// spare one); the pointer moves by the length of the code.
PBYTE EncodeRun(PBYTE pbOut, BYTE b, ULONG cRun) {
    for (; cRun > 63; cRun -= 63) {
        *pbOut++ = 0xFF;
        *pbOut++ = b;
    }
    // Plain arithmetic instead of a branch: single bytes and runs alternate unpredictably.
    ULONG fPlain = (ULONG)(cRun == 1) & (((ULONG)b + 0x40) >> 8 ^ 1);
    ULONG ulCount = 0xC0 + cRun;
    ULONG ulCode = ulCount ^ ((ulCount ^ b) & (0u - fPlain));
    USHORT usPair = (USHORT)(ulCode | (ULONG)b << 8);
    std::memcpy(pbOut, &usPair, 2);
    return pbOut + 2 - fPlain;
}

PBYTE EncodeLine(const BYTE* pbRow, ULONG cb, PBYTE pbOut) {
    for (ULONG i = 0; i < cb;) {
        ULONG cRun = RunLength(pbRow, i, cb);
        pbOut = EncodeRun(pbOut, pbRow[i], cRun);
        i += cRun;
    }
    if (cb & 1)
        *pbOut++ = 0;   // the header's line length is even
    return pbOut;
}

}  // namespace

LONG DecodePCXLines(const BYTE* pbData, ULONG cbData, PBYTE pbArea, const PCXLINES* plines) {
    ULONG cbLine = plines->cPlanes * plines->cbPlaneLine;
    PBYTE pbLine = static_cast<PBYTE>(RTALLOC(cbLine + 1));   // at most 4 planes of 65535 bytes
    pbLine[cbLine] = 0;
    const BYTE* pb = pbData;
    const BYTE* pbEnd = pbData + cbData;
    ULONG cbStride = Stride(plines->cx);
    // Lines of exactly one byte per pixel are decoded straight into their rows.
    bool fDirect = plines->cBits == 8 && plines->cbPlaneLine == plines->cx;
    LONG rc = 0;
    for (ULONG y = plines->cy; y-- > 0;) {
        PBYTE pbRow = pbArea + (size_t)y * cbStride;
        if (!DecodeLine(pb, pbEnd, fDirect ? pbRow : pbLine, cbLine)) {
            rc = ERR_INTEGRITY;
            break;
        }
        if (!fDirect)
            CombinePlanes(pbLine, pbRow, plines);
    }
    RTFREE(pbLine);
    return rc;
}

ULONG EncodePCXLines(const BYTE* pbRows, ULONG cx, ULONG cy, ULONG cBits, PBYTE pbOut) {
    ULONG cbRow = (cBits * cx + 7) / 8;
    ULONG cbStride = (cBits * cx + 31) / 32 * 4;
    PBYTE pb = pbOut;
    for (ULONG y = cy; y-- > 0;)
        pb = EncodeLine(pbRows + (size_t)y * cbStride, cbRow, pb);
    return (ULONG)(pb - pbOut);
}
