// LZW decoding of one TIFF strip: codes most significant bit first, 256 clear, 257 end of
// information, the code width growing one code earlier than in GIF.
//
// Every string of the table is a stretch of the output already written (the previous string
// followed by the first byte of the next one), so the table keeps only where each string
// starts in the output and how long it is, and a code is decoded by copying that stretch.
#include <cstring>
#include "imagelib/formats/tiff.h"

namespace {

const ULONG CODE_CLEAR = 256;
const ULONG CODE_END = 257;
const ULONG CODE_FIRST = 258;
const ULONG C_CODES = 4096;
const ULONG NO_CODE = 0xFFFFFFFF;

struct BITREADER {
    const BYTE* pb;
    ULONG cb;
    ULONG ib;
    uint64_t ullBits;
    ULONG cBits;
};

// Reads the next code of cWidth bits; false when the input ends first.
inline bool ReadCode(BITREADER& br, ULONG cWidth, ULONG* pulCode) {
    if (br.cBits < cWidth) {
        if (br.cb - br.ib >= 4) {
            ULONG ul = (ULONG)br.pb[br.ib] << 24 | (ULONG)br.pb[br.ib + 1] << 16 |
                       (ULONG)br.pb[br.ib + 2] << 8 | br.pb[br.ib + 3];
            br.ullBits = br.ullBits << 32 | ul;
            br.ib += 4;
            br.cBits += 32;
        } else {
            while (br.cBits < cWidth && br.ib < br.cb) {
                br.ullBits = br.ullBits << 8 | br.pb[br.ib++];
                br.cBits += 8;
            }
            if (br.cBits < cWidth) return false;
        }
    }
    br.cBits -= cWidth;
    *pulCode = (ULONG)(br.ullBits >> br.cBits) & ((1u << cWidth) - 1);
    return true;
}

// Copies an earlier stretch of the output to its end. Short strings, the common case, are
// moved with two 8-byte loads and stores when the buffer has room for them.
inline void CopyString(PBYTE pbOut, ULONG ibFrom, ULONG ibTo, ULONG cb, ULONG cbOut) {
    if (cb <= 16 && cbOut - ibTo >= 16) {
        uint64_t ull0, ull1;
        std::memcpy(&ull0, pbOut + ibFrom, 8);
        std::memcpy(&ull1, pbOut + ibFrom + 8, 8);
        std::memcpy(pbOut + ibTo, &ull0, 8);
        std::memcpy(pbOut + ibTo + 8, &ull1, 8);
    } else {
        std::memcpy(pbOut + ibTo, pbOut + ibFrom, cb);
    }
}

}  // namespace

LONG DecodeTIFFLZW(const BYTE* pbIn, ULONG cbIn, PBYTE pbOut, ULONG cbOut, PULONG pcbOut) {
    ULONG aulStart[C_CODES];
    USHORT ausLength[C_CODES];
    BITREADER br = {pbIn, cbIn, 0, 0, 0};
    ULONG cWidth = 9, ulNext = CODE_FIRST, ulPrev = NO_CODE;
    ULONG ibPrev = 0, cbPrev = 0, ibOut = 0, ulCode;
    while (ReadCode(br, cWidth, &ulCode)) {
        if (ulCode == CODE_END) {
            *pcbOut = ibOut;
            return 0;
        }
        if (ulCode == CODE_CLEAR) {
            cWidth = 9;
            ulNext = CODE_FIRST;
            ulPrev = NO_CODE;
            continue;
        }
        ULONG cbString;
        if (ulCode < CODE_CLEAR) {
            if (ibOut >= cbOut) return ERR_INTEGRITY;
            pbOut[ibOut] = (BYTE)ulCode;
            cbString = 1;
        } else if (ulPrev == NO_CODE) {
            return ERR_INTEGRITY;   // after a clear code only a single byte may follow
        } else if (ulCode < ulNext) {
            cbString = ausLength[ulCode];
            if (cbOut - ibOut < cbString) return ERR_INTEGRITY;
            CopyString(pbOut, aulStart[ulCode], ibOut, cbString, cbOut);
        } else if (ulCode == ulNext && ulNext < C_CODES) {
            cbString = cbPrev + 1;
            if (cbOut - ibOut < cbString) return ERR_INTEGRITY;
            CopyString(pbOut, ibPrev, ibOut, cbPrev, cbOut);
            pbOut[ibOut + cbPrev] = pbOut[ibPrev];
        } else {
            return ERR_INTEGRITY;
        }
        if (ulPrev != NO_CODE && ulNext < C_CODES) {
            aulStart[ulNext] = ibPrev;
            ausLength[ulNext] = (USHORT)(cbPrev + 1);
            ulNext++;
            if (ulNext + 1 == 1u << cWidth && cWidth < 12) cWidth++;
        }
        ulPrev = ulCode;
        ibPrev = ibOut;
        cbPrev = cbString;
        ibOut += cbString;
    }
    return ERR_INTEGRITY;
}
