// PackBits run-length coding, row by row: a header below 0x80 is followed by header + 1
// literal bytes, a header 0x81 .. 0xFF by one byte repeated 257 - header times; 0x80 is a no-op.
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

// Decodes one row of cbRow bytes starting at pbIn[*pib]; false for a packet running past the
// row or input ending before the row is complete. cbAfter is the number of output bytes that
// follow the row and may be written over.
bool DecodeRow(const BYTE* pbIn, ULONG cbIn, ULONG* pib, PBYTE pbRow, ULONG cbRow, ULONG cbAfter) {
    ULONG ib = *pib, ibRow = 0;
    while (ibRow < cbRow) {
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

// Length of the run of equal bytes at pb[0 ..), at most cMax.
inline ULONG RunLength(const BYTE* pb, ULONG cMax) {
    ULONG c = 1;
    while (c < cMax && pb[c] == pb[0]) c++;
    return c;
}

// True when some byte of the word is zero.
inline bool HasZeroByte(uint64_t ull) {
    return ((ull - 0x0101010101010101ull) & ~ull & 0x8080808080808080ull) != 0;
}

// Length of the literal packet at pb (cLeft bytes to the row's end): it ends at cMax bytes or
// before three equal bytes. Eight starting positions are tested at a time while 10 bytes
// can be loaded.
inline ULONG LiteralLength(const BYTE* pb, ULONG cLeft, ULONG cMax) {
    ULONG c = 1;
    while (c + 8 <= cMax && c + 10 <= cLeft) {
        uint64_t ull0, ull1, ull2;
        std::memcpy(&ull0, pb + c, 8);
        std::memcpy(&ull1, pb + c + 1, 8);
        std::memcpy(&ull2, pb + c + 2, 8);
        if (HasZeroByte((ull0 ^ ull1) | (ull1 ^ ull2))) break;
        c += 8;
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
            ULONG cRun = RunLength(pbRow + ib, cMax);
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
