// The GIF code-stream decoder's way for the commonest image: the first of its file, covering the
// whole picture, with rows that need no padding. Its pixels are decoded in stream order straight
// into the picture's area, and the rows are then moved to their places.
//
// Every string of the dictionary is then a stretch of the pixels already written (the previous
// string followed by the first pixel of the next one), so an entry keeps only where its string
// starts and how long it is, and a code is decoded by copying that stretch.
#include <algorithm>
#include <cstring>
#include "imagelib/formats/gif.h"
#include "imagelib/formats/gif_subblocks.h"
#include "runtime/runtime.h"

namespace {

const ULONG cMaxBits = 12;

struct CODES {
    ULONG cbMinCode;
    ULONG ulClear;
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

enum { STEP_MORE, STEP_DONE, STEP_FAIL };

// Decodes codes until the image is complete, the end code, the end of the data, a failure, or
// (with fRoom) until the area has no room left for the longest string and the copy slack.
// Without fRoom, strings are cut at the end of the area.
template <bool fRoom>
int DecodeCodes(GIFDICTIONARY* pdict, const CODES& codes, STATE& st, SubBlockReader& reader, PBYTE pbOut, size_t cbOut) {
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
            if (++ulNext == ulLimit && cBits < cMaxBits) {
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

// Roots below cColors are one-pixel strings of their colour; the other roots have length 0, which
// marks them invalid.
void SetRoots(GIFDICTIONARY* pdict, const BYTE* pbColors, ULONG cColors, ULONG ulClear) {
    std::memcpy(pdict->abRoots, pbColors, cColors);
    for (ULONG i = 0; i < ulClear; ++i) {
        pdict->apbString[i] = pdict->abRoots + (i < cColors ? i : 0);
        pdict->ausLength[i] = i < cColors ? 1 : 0;
    }
}

// The image row that the kth row of the stream holds.
ULONG ImageRow(ULONG k, ULONG cy, bool fInterlaced) {
    if (!fInterlaced) return k;
    const ULONG cPass0 = (cy + 7) / 8, cPass1 = (cy + 3) / 8, cPass2 = (cy + 1) / 4;
    if (k < cPass0) return 8 * k;
    k -= cPass0;
    if (k < cPass1) return 8 * k + 4;
    k -= cPass1;
    if (k < cPass2) return 4 * k + 2;
    return 2 * (k - cPass2) + 1;
}

// Moves the rows, in stream order from the area's start, to their places in the bottom-up area,
// one cycle of the permutation at a time.
void PlaceRows(PBYTE pbArea, ULONG cx, ULONG cy, bool fInterlaced) {
    auto pbRow = [&](ULONG r) { return pbArea + (size_t)r * cx; };
    auto Place = [&](ULONG k) { return cy - 1 - ImageRow(k, cy, fInterlaced); };
    PBYTE pbHeld = static_cast<PBYTE>(RTALLOC(cx));
    PBYTE pfPlaced = static_cast<PBYTE>(RTALLOC(cy));
    std::memset(pfPlaced, 0, cy);
    for (ULONG kFirst = 0; kFirst < cy; ++kFirst) {
        if (pfPlaced[kFirst] || Place(kFirst) == kFirst) continue;
        // pbHeld holds stream row k, whose area row is taken by stream row Place(k) until it moves.
        std::memcpy(pbHeld, pbRow(kFirst), cx);
        for (ULONG k = kFirst;;) {
            const ULONG r = Place(k);
            std::swap_ranges(pbHeld, pbHeld + cx, pbRow(r));
            pfPlaced[r] = 1;
            if (r == kFirst) break;
            k = r;
        }
    }
    RTFREE(pfPlaced);
    RTFREE(pbHeld);
}

}  // namespace

bool DecodesInArea(const GIFTARGET* ptarget) {
    const GIFTARGET& t = *ptarget;
    return t.fUniform && t.xLeft == 0 && t.yTop == 0 && t.cx == t.cxPicture && t.cy == t.cyPicture &&
           Stride(t.cx) == t.cx;
}

LONG DecodeGIFStreamInArea(const BYTE* pbBlocks, const BYTE* pbEnd, ULONG cbMinCode, const BYTE* pbColors,
                           ULONG cColors, const GIFTARGET* ptarget, GIFDICTIONARY* pdict) {
    const CODES codes = {cbMinCode, 1u << cbMinCode};
    SetRoots(pdict, pbColors, cColors, codes.ulClear);
    SubBlockReader in(pbBlocks, pbEnd);
    STATE st = {cbMinCode + 1, codes.ulClear + 2, 1u << (cbMinCode + 1), nullptr, 0, 0};
    const size_t cbArea = (size_t)ptarget->cx * ptarget->cy;
    int iStep = DecodeCodes<true>(pdict, codes, st, in, ptarget->pbArea, cbArea);
    if (iStep == STEP_MORE) iStep = DecodeCodes<false>(pdict, codes, st, in, ptarget->pbArea, cbArea);
    if (iStep == STEP_FAIL) return ERR_INTEGRITY;
    // The slack of the last copies, past the pixels written, gets the fill value back.
    if (st.ibOut < cbArea) std::memset(ptarget->pbArea + st.ibOut, ptarget->bFill, std::min<size_t>(LZW_COPY_SLACK, cbArea - st.ibOut));
    PlaceRows(ptarget->pbArea, ptarget->cx, ptarget->cy, ptarget->fInterlaced);
    return 0;
}
