// PCX run-length coding: a byte with both top bits set carries a count in its low six bits and
// is followed by the byte to repeat; any other byte stands for itself. Runs never cross lines.
#include "imagelib/formats/pcxcodec.h"
#include <cstring>
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

// Decodes exactly cbLine bytes; false when a run overflows the line or the data runs out.
bool DecodeLine(const BYTE*& pb, const BYTE* pbEnd, PBYTE pbLine, ULONG cbLine) {
    ULONG i = 0;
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

// Writes a run of cRun equal bytes as the shortest code.
PBYTE EncodeRun(PBYTE pbOut, BYTE b, ULONG cRun) {
    for (; cRun > 63; cRun -= 63) {
        *pbOut++ = 0xFF;
        *pbOut++ = b;
    }
    if (cRun == 1) {
        if (b >= 0xC0)
            *pbOut++ = 0xC1;
        *pbOut++ = b;
    } else {
        *pbOut++ = (BYTE)(0xC0 + cRun);
        *pbOut++ = b;
    }
    return pbOut;
}

PBYTE EncodeLine(const BYTE* pbRow, ULONG cb, PBYTE pbOut) {
    ULONG i = 0;
    while (i < cb) {
        BYTE b = pbRow[i];
        ULONG j = i + 1;
        while (j < cb && pbRow[j] == b)
            j++;
        pbOut = EncodeRun(pbOut, b, j - i);
        i = j;
    }
    if (cb & 1)
        *pbOut++ = 0;   // the header's line length is even
    return pbOut;
}

}  // namespace

LONG DecodePCXLines(const BYTE* pbData, ULONG cbData, PBYTE pbArea, const PCXLINES* plines) {
    ULONG cbLine = plines->cPlanes * plines->cbPlaneLine;
    PBYTE pbLine = static_cast<PBYTE>(RTALLOC(cbLine + 1));
    if (!pbLine)
        return ERROR_NOT_ENOUGH_MEMORY;
    pbLine[cbLine] = 0;
    const BYTE* pb = pbData;
    const BYTE* pbEnd = pbData + cbData;
    ULONG cbStride = Stride(plines->cx);
    LONG rc = 0;
    for (ULONG y = plines->cy; y-- > 0;) {
        if (!DecodeLine(pb, pbEnd, pbLine, cbLine)) {
            rc = ERR_INTEGRITY;
            break;
        }
        CombinePlanes(pbLine, pbArea + (size_t)y * cbStride, plines);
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
