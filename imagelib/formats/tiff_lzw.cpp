// LZW decoding of one TIFF strip: codes most significant bit first, 256 clear, 257 end of
// information, the code width growing one code earlier than in GIF.
//
// Every string of the table is a stretch of the output already written (the previous string
// followed by the first byte of the next one), so the table keeps only where each string
// starts and how long it is, and a code is decoded by copying that stretch.
#include <cstring>
#include "imagelib/formats/lzw_copy.h"
#include "imagelib/formats/tiff.h"

namespace {

const ULONG CODE_CLEAR = 256;
const ULONG CODE_END = 257;
const ULONG CODE_FIRST = 258;
const ULONG C_CODES = 4096;
const ULONG COPY_SLACK = LZW_COPY_SLACK;

// The single-byte strings, readable COPY_SLACK bytes past each, so that every code is
// copied the same way.
struct LITERALS {
    BYTE ab[256 + COPY_SLACK];
    constexpr LITERALS() : ab() {
        for (ULONG i = 0; i < 256; i++) ab[i] = (BYTE)i;
    }
};
constexpr LITERALS literals;

// Codes most significant bit first, read at a bit position, so that reading a code waits
// only for the position and not for the previous code's bytes.
struct BITREADER {
    const BYTE* pb;
    ULONG cb;
    uint64_t ullPos;   // bits read so far
};

// True while 8 bytes can be loaded at the byte of the next code.
inline bool HasWindow(const BITREADER& br) { return (br.ullPos >> 3) + 8 <= br.cb; }

inline ULONG ReadCodeFast(BITREADER& br, ULONG cWidth) {
    uint64_t ull;
    std::memcpy(&ull, br.pb + (br.ullPos >> 3), 8);
    ull = __builtin_bswap64(ull) << (br.ullPos & 7);
    br.ullPos += cWidth;
    return (ULONG)(ull >> (64 - cWidth));
}

// Reads the next code of cWidth bits near the end of the input; false when it ends first.
inline bool ReadCode(BITREADER& br, ULONG cWidth, ULONG* pulCode) {
    if (br.ullPos + cWidth > (uint64_t)br.cb * 8) return false;
    uint64_t ull = 0;
    ULONG ib = (ULONG)(br.ullPos >> 3);
    for (ULONG k = 0; k < 3 && ib + k < br.cb; k++) ull |= (uint64_t)br.pb[ib + k] << (56 - 8 * k);
    ull <<= br.ullPos & 7;
    br.ullPos += cWidth;
    *pulCode = (ULONG)(ull >> (64 - cWidth));
    return true;
}

struct TABLE {
    const BYTE* apbString[C_CODES];
    USHORT acbString[C_CODES];
};

// The decoder's state, kept in locals while a loop runs: byte stores into the output may
// alias anything in memory, so state in memory would be reloaded after each of them.
struct STATE {
    ULONG cWidth;
    ULONG ulNext;
    PBYTE pbPrev;   // the previous string in the output, null after a clear code
    ULONG cbPrev;
    ULONG ibOut;
};

enum { STEP_NEXT, STEP_END, STEP_FAIL };

// Decodes codes until the end code, a failure, or (with fRoom) until the fast conditions
// no longer hold: 8 input bytes at the next code and room for the longest string and the
// copy slack, so that no bounds need checking.
template <bool fRoom>
int DecodeCodes(TABLE& t, STATE& st, BITREADER& br, PBYTE pbOut, ULONG cbOut) {
    ULONG cWidth = st.cWidth, ulNext = st.ulNext, cbPrev = st.cbPrev, ibOut = st.ibOut;
    PBYTE pbPrev = st.pbPrev;
    int iStep = STEP_NEXT;
    for (;;) {
        ULONG ulCode;
        if (fRoom) {
            if (!HasWindow(br) || cbOut - ibOut < C_CODES + COPY_SLACK) break;
            ulCode = ReadCodeFast(br, cWidth);
        } else if (!ReadCode(br, cWidth, &ulCode)) {
            iStep = STEP_FAIL;
            break;
        }
        if (ulCode - CODE_CLEAR < 2) {
            if (ulCode == CODE_END) {
                iStep = STEP_END;
                break;
            }
            cWidth = 9;
            ulNext = CODE_FIRST;
            pbPrev = nullptr;
            continue;
        }
        PBYTE pbString = pbOut + ibOut;
        ULONG cbString, cbFree = cbOut - ibOut;
        if (ulCode < ulNext) {
            if (!pbPrev && ulCode >= CODE_FIRST) {   // only a byte may follow a clear code
                iStep = STEP_FAIL;
                break;
            }
            cbString = t.acbString[ulCode];
            if (!fRoom && cbFree < cbString) {
                iStep = STEP_FAIL;
                break;
            }
            CopyString(t.apbString[ulCode], pbString, cbString, fRoom || cbFree >= cbString + COPY_SLACK);
        } else if (ulCode == ulNext && pbPrev && ulNext < C_CODES) {
            cbString = cbPrev + 1;
            if (!fRoom && cbFree < cbString) {
                iStep = STEP_FAIL;
                break;
            }
            CopyString(pbPrev, pbString, cbPrev, fRoom || cbFree >= cbString + COPY_SLACK);
            pbString[cbPrev] = pbPrev[0];
        } else {
            iStep = STEP_FAIL;
            break;
        }
        if (pbPrev && ulNext < C_CODES) {
            t.apbString[ulNext] = pbPrev;
            t.acbString[ulNext] = (USHORT)(cbPrev + 1);
            ulNext++;
            if (ulNext + 1 == 1u << cWidth && cWidth < 12) cWidth++;
        }
        pbPrev = pbString;
        cbPrev = cbString;
        ibOut += cbString;
    }
    st = {cWidth, ulNext, pbPrev, cbPrev, ibOut};
    return iStep;
}

}  // namespace

LONG DecodeTIFFLZW(const BYTE* pbIn, ULONG cbIn, PBYTE pbOut, ULONG cbOut, PULONG pcbOut) {
    TABLE t;
    for (ULONG i = 0; i < 256; i++) {
        t.apbString[i] = literals.ab + i;
        t.acbString[i] = 1;
    }
    STATE st = {9, CODE_FIRST, nullptr, 0, 0};
    BITREADER br = {pbIn, cbIn, 0};
    int iStep = DecodeCodes<true>(t, st, br, pbOut, cbOut);
    if (iStep == STEP_NEXT) iStep = DecodeCodes<false>(t, st, br, pbOut, cbOut);
    if (iStep != STEP_END) return ERR_INTEGRITY;
    *pcbOut = st.ibOut;
    return 0;
}
