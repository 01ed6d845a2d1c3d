// PackBits run-length coding, row by row: a header below 0x80 is followed by header + 1
// literal bytes, a header 0x81 .. 0xFF by one byte repeated 257 - header times; 0x80 is a no-op.
#include <cstring>
#include "imagelib/formats/tiff.h"

namespace {

// Decodes one row of cbRow bytes starting at pbIn[*pib]; false for a packet running past the
// row or input ending before the row is complete.
bool DecodeRow(const BYTE* pbIn, ULONG cbIn, ULONG* pib, PBYTE pbRow, ULONG cbRow) {
    ULONG ib = *pib, ibRow = 0;
    while (ibRow < cbRow) {
        if (ib >= cbIn) return false;
        ULONG ulHeader = pbIn[ib++];
        if (ulHeader < 0x80) {
            ULONG cb = ulHeader + 1;
            if (cb > cbRow - ibRow || cb > cbIn - ib) return false;
            std::memcpy(pbRow + ibRow, pbIn + ib, cb);
            ib += cb;
            ibRow += cb;
        } else if (ulHeader > 0x80) {
            ULONG cb = 257 - ulHeader;
            if (cb > cbRow - ibRow || ib >= cbIn) return false;
            std::memset(pbRow + ibRow, pbIn[ib++], cb);
            ibRow += cb;
        }
    }
    *pib = ib;
    return true;
}

// Length of the run of equal bytes at pb[0 ..), at most cMax.
inline ULONG RunLength(const BYTE* pb, ULONG cMax) {
    ULONG c = 1;
    while (c < cMax && pb[c] == pb[0]) c++;
    return c;
}

}  // namespace

LONG DecodePackBits(const BYTE* pbIn, ULONG cbIn, PBYTE pbOut, ULONG cbRow, ULONG cRows,
                    PULONG pcbUsed) {
    ULONG ib = 0;
    for (ULONG y = 0; y < cRows; y++, pbOut += cbRow) {
        if (!DecodeRow(pbIn, cbIn, &ib, pbOut, cbRow)) return ERR_INTEGRITY;
    }
    if (pcbUsed) *pcbUsed = ib;
    return 0;
}

ULONG EncodePackBits(const BYTE* pbRow, ULONG cb, PBYTE pbOut) {
    ULONG ib = 0, ibOut = 0;
    while (ib < cb) {
        ULONG cLeft = cb - ib, cMax = cLeft < 128 ? cLeft : 128;
        if (cMax >= 2 && pbRow[ib + 1] == pbRow[ib]) {
            ULONG cRun = RunLength(pbRow + ib, cMax);
            pbOut[ibOut++] = (BYTE)(257 - cRun);
            pbOut[ibOut++] = pbRow[ib];
            ib += cRun;
            continue;
        }
        // Literals end at 128 bytes or before three equal bytes, which begin a run.
        ULONG cLiteral = 1;
        while (cLiteral < cMax) {
            const BYTE* pb = pbRow + ib + cLiteral;
            if (cLiteral + 2 < cLeft && pb[0] == pb[1] && pb[1] == pb[2]) break;
            cLiteral++;
        }
        pbOut[ibOut++] = (BYTE)(cLiteral - 1);
        std::memcpy(pbOut + ibOut, pbRow + ib, cLiteral);
        ibOut += cLiteral;
        ib += cLiteral;
    }
    return ibOut;
}
