// Decoding a GIF code stream into the picture's area in stream order, shared by the serial way
// (gif_decode_area.cpp) and the way that decodes the stream's segments on several threads
// (gif_decode_segments.cpp): the decoder's state, its dictionary and its loop.
//
// Every string of the dictionary is a stretch of the pixels already written (the previous string
// followed by the first pixel of the next one), so an entry keeps only where its string starts
// and how long it is, and a code is decoded by copying that stretch.
#pragma once
#include <algorithm>
#include <cstring>
#include "imagelib/formats/gif.h"
#include "imagelib/formats/gif_subblocks.h"
#include "imagelib/formats/lzw_copy.h"

#define GIF_MAX_BITS 12

struct CODES {
    ULONG cbMinCode;
    ULONG ulClear;
    const BYTE* pbColors;  // the palette index of each root code
    ULONG cColors;         // root codes at or above this have no colour
};

// The decoder's state, kept in locals while a loop runs (the code reader too): byte stores into
// the area may alias anything in memory, so state in memory would be reloaded after each of them.
struct STATE {
    ULONG cBits;
    ULONG ulNext;
    ULONG ulLimit;       // the next free code that widens the codes
    const BYTE* pbPrev;  // the previous string in the area, null after a clear code
    ULONG cbPrev;
    size_t ibOut;        // pixels written; at or past the area's size when the image is complete
};

// The state after a clear code (and at the start of the stream), with ibOut pixels written.
inline STATE StateAfterClear(const CODES& codes, size_t ibOut) {
    return {codes.cbMinCode + 1, codes.ulClear + 2, 1u << (codes.cbMinCode + 1), nullptr, 0, ibOut};
}

// Where each string lies and how long it is; a root's string is in abRoots, with room for a
// copy's slack after it. A root without a colour has length 0, which marks it invalid.
struct AREADICTIONARY {
    const BYTE* apbString[GIF_MAX_CODES];
    USHORT ausLength[GIF_MAX_CODES];
    BYTE abRoots[256 + LZW_COPY_SLACK];
};

inline void SetAreaRoots(AREADICTIONARY* pdict, const CODES& codes) {
    std::memcpy(pdict->abRoots, codes.pbColors, codes.cColors);
    for (ULONG i = 0; i < codes.ulClear; ++i) {
        pdict->apbString[i] = pdict->abRoots + (i < codes.cColors ? i : 0);
        pdict->ausLength[i] = i < codes.cColors ? 1 : 0;
    }
}

enum { STEP_MORE, STEP_DONE, STEP_FAIL };

// Decodes codes until the image is complete, the end code, the end of the data, a failure, or
// (with fRoom) until the area has no room left for the longest string and the copy slack.
// Without fRoom, strings are cut at the end of the area. Nothing at or after pbOut + cbOut is
// written.
template <bool fRoom>
int DecodeCodes(AREADICTIONARY* pdict, const CODES& codes, STATE& st, SubBlockReader& reader, PBYTE pbOut,
                size_t cbOut) {
    SubBlockReader in = reader;
    ULONG cBits = st.cBits, ulNext = st.ulNext, ulLimit = st.ulLimit, cbPrev = st.cbPrev;
    const BYTE* pbPrev = st.pbPrev;
    size_t ibOut = st.ibOut;
    int iStep = STEP_DONE;
    for (;;) {
        if (ibOut >= cbOut) break;
        if (fRoom && cbOut - ibOut < GIF_MAX_CODES + LZW_COPY_SLACK) {
            iStep = STEP_MORE;
            break;
        }
        if (!in.Fill(cBits)) break;
        ULONG ulCode = in.Take(cBits);
        if (ulCode - codes.ulClear < 2) {
            if (ulCode != codes.ulClear) break;
            cBits = codes.cbMinCode + 1, ulNext = codes.ulClear + 2, ulLimit = 1u << cBits;
            pbPrev = nullptr;
            continue;
        }
        PBYTE pbString = pbOut + ibOut;
        const size_t cbFree = cbOut - ibOut;
        ULONG cbString;
        if (ulCode < ulNext) {  // after a clear code, only roots are below the next free code
            cbString = pdict->ausLength[ulCode];
            if (cbString == 0) {  // a root without a colour
                iStep = STEP_FAIL;
                break;
            }
            CopyString(pdict->apbString[ulCode], pbString, fRoom ? cbString : (ULONG)std::min<size_t>(cbString, cbFree),
                       fRoom || cbFree >= cbString + LZW_COPY_SLACK);
        } else if (ulCode == ulNext && pbPrev) {  // the previous string and its own first pixel
            cbString = cbPrev + 1;
            if (fRoom || cbFree >= cbString) {
                CopyString(pbPrev, pbString, cbPrev, fRoom || cbFree >= cbString + LZW_COPY_SLACK);
                pbString[cbPrev] = pbPrev[0];
            } else {
                CopyString(pbPrev, pbString, (ULONG)cbFree, false);
            }
        } else {
            iStep = STEP_FAIL;
            break;
        }
        if (pbPrev && ulNext < GIF_MAX_CODES) {
            pdict->apbString[ulNext] = pbPrev;
            pdict->ausLength[ulNext] = (USHORT)(cbPrev + 1);
            if (++ulNext == ulLimit && cBits < GIF_MAX_BITS) {
                ++cBits;
                ulLimit <<= 1;
            }
        }
        pbPrev = pbString;
        cbPrev = cbString;
        ibOut += cbString;
    }
    st = {cBits, ulNext, ulLimit, pbPrev, cbPrev, ibOut};
    reader = in;
    return iStep;
}

// Decodes from st to the end of the stream or until cbOut pixels are written: STEP_DONE or
// STEP_FAIL.
inline int DecodeToEnd(AREADICTIONARY* pdict, const CODES& codes, STATE& st, SubBlockReader& in, PBYTE pbOut,
                       size_t cbOut) {
    int iStep = DecodeCodes<true>(pdict, codes, st, in, pbOut, cbOut);
    if (iStep == STEP_MORE) iStep = DecodeCodes<false>(pdict, codes, st, in, pbOut, cbOut);
    return iStep;
}

// Decodes on the calling thread from the state after a clear code, reading from in, with *pibOut
// pixels written, to the end of the stream or of the area: STEP_DONE or STEP_FAIL. *pibOut
// receives the pixels written then.
int DecodeRest(const CODES& codes, SubBlockReader in, PBYTE pbArea, size_t cbArea, size_t* pibOut);

// Decodes the stream's segments between clear codes on several threads where the picture is
// large enough, into the area from its start; the rest of the stream after the last segment
// found is decoded serially. Gives the same result as DecodeToEnd from the stream's start.
// *pibEnd receives the number of pixels written.
int DecodeSegments(const CODES& codes, const CODEDATA& data, PBYTE pbArea, size_t cbArea, size_t* pibEnd);
