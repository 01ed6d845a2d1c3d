// The GIF code-stream decoder's way for the commonest image: the first of its file, covering the
// whole picture, with rows that need no padding. Its pixels are decoded in stream order straight
// into the picture's area (see gif_area.h), and the rows are then moved to their places.
#include "imagelib/formats/gif_area.h"
#include <vector>
#include "imagelib/parallel.h"
#include "runtime/runtime.h"

namespace {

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

void SwapBytes(PBYTE pbA, PBYTE pbB, size_t cb) {
    size_t i = 0;
    for (; i + 16 <= cb; i += 16) {
        BYTE abA[16], abB[16];
        std::memcpy(abA, pbA + i, 16);
        std::memcpy(abB, pbB + i, 16);
        std::memcpy(pbA + i, abB, 16);
        std::memcpy(pbB + i, abA, 16);
    }
    for (; i < cb; ++i) std::swap(pbA[i], pbB[i]);
}

// A run of consecutive rows of one cycle of the row permutation, as indices into the list of
// the cycles' rows: the cycle holds rows iCycle to iCycleEnd - 1, the run iFirst to iLast - 1.
struct ROWRUN {
    ULONG iCycle, iCycleEnd, iFirst, iLast;
};

// Interlaced rows: stream row k goes to area row Place(k). The permutation's cycles are cut into
// runs that move on several threads, each row copied to where it goes from the row before it in
// the cycle; a run's first row is overwritten by the run before it, so it is saved first.
void PlaceInterlacedRows(PBYTE pbArea, ULONG cx, ULONG cy) {
    auto pbRow = [&](ULONG r) { return pbArea + (size_t)r * cx; };
    auto Place = [&](ULONG k) { return cy - 1 - ImageRow(k, cy, true); };
    std::vector<ULONG> rows;
    std::vector<ROWRUN> runs;
    std::vector<bool> placed(cy);
    const ULONG cRunRows = std::max<ULONG>(16, cy / 64);
    for (ULONG kFirst = 0; kFirst < cy; ++kFirst) {
        if (placed[kFirst] || Place(kFirst) == kFirst) continue;
        const ULONG iCycle = (ULONG)rows.size();
        for (ULONG k = kFirst; !placed[k]; k = Place(k)) {
            placed[k] = true;
            rows.push_back(k);
        }
        const ULONG iCycleEnd = (ULONG)rows.size();
        for (ULONG i = iCycle; i < iCycleEnd; i += cRunRows)
            runs.push_back({iCycle, iCycleEnd, i, std::min(i + cRunRows, iCycleEnd)});
    }
    PBYTE pbSaved = static_cast<PBYTE>(RTALLOC(runs.size() * cx + 1));
    for (size_t j = 0; j < runs.size(); ++j) std::memcpy(pbSaved + j * cx, pbRow(rows[runs[j].iFirst]), cx);
    ForEachRange((ULONG)runs.size(), 1, (size_t)cx * cy, [&](ULONG jFirst, ULONG jLast) {
        for (ULONG j = jFirst; j < jLast; ++j) {
            const ROWRUN& run = runs[j];
            for (ULONG i = run.iLast; i-- > run.iFirst;) {
                const ULONG iNext = i + 1 == run.iCycleEnd ? run.iCycle : i + 1;
                const BYTE* pbFrom = i == run.iFirst ? pbSaved + (size_t)j * cx : pbRow(rows[i]);
                std::memcpy(pbRow(rows[iNext]), pbFrom, cx);
            }
        }
    });
    RTFREE(pbSaved);
}

// Moves the rows, in stream order from the area's start, to their places in the bottom-up area.
// Sequential rows are swapped end for end, the rows split across threads.
void PlaceRows(PBYTE pbArea, ULONG cx, ULONG cy, bool fInterlaced) {
    if (fInterlaced) return PlaceInterlacedRows(pbArea, cx, cy);
    ForEachRange(cy / 2, 1, (size_t)cx * cy, [&](ULONG rFirst, ULONG rLast) {
        for (ULONG r = rFirst; r < rLast; ++r) SwapBytes(pbArea + (size_t)r * cx, pbArea + (size_t)(cy - 1 - r) * cx, cx);
    });
}

}  // namespace

int DecodeRest(const CODES& codes, SubBlockReader in, PBYTE pbArea, size_t cbArea, size_t* pibOut) {
    AREADICTIONARY* pdict = static_cast<AREADICTIONARY*>(RTALLOC(sizeof(AREADICTIONARY)));
    SetAreaRoots(pdict, codes);
    STATE st = StateAfterClear(codes, *pibOut);
    const int iStep = DecodeToEnd(pdict, codes, st, in, pbArea, cbArea);
    RTFREE(pdict);
    *pibOut = st.ibOut;
    return iStep;
}

bool DecodesInArea(const GIFTARGET* ptarget) {
    const GIFTARGET& t = *ptarget;
    return t.fUniform && t.xLeft == 0 && t.yTop == 0 && t.cx == t.cxPicture && t.cy == t.cyPicture &&
           Stride(t.cx) == t.cx;
}

LONG DecodeGIFStreamInArea(const BYTE* pbBlocks, const BYTE* pbEnd, ULONG cbMinCode, const BYTE* pbColors,
                           ULONG cColors, const GIFTARGET* ptarget, bool fSegments) {
    const CODES codes = {cbMinCode, 1u << cbMinCode, pbColors, cColors};
    const size_t cbArea = (size_t)ptarget->cx * ptarget->cy;
    size_t ibEnd = 0;
    int iStep;
    if (fSegments) {
        CODEDATA data;
        if (!PrepareCodeData(pbBlocks, pbEnd, &data)) return ERROR_NOT_ENOUGH_MEMORY;
        iStep = DecodeSegments(codes, data, ptarget->pbArea, cbArea, &ibEnd);
        FreeCodeData(&data);
    } else {
        iStep = DecodeRest(codes, SubBlockReader(pbBlocks, pbEnd), ptarget->pbArea, cbArea, &ibEnd);
    }
    if (iStep == STEP_FAIL) return ERR_INTEGRITY;
    // The slack of the last copies, past the pixels written, gets the fill value back.
    if (ibEnd < cbArea) std::memset(ptarget->pbArea + ibEnd, ptarget->bFill, std::min<size_t>(LZW_COPY_SLACK, cbArea - ibEnd));
    PlaceRows(ptarget->pbArea, ptarget->cx, ptarget->cy, ptarget->fInterlaced);
    return 0;
}

bool DecodesInSegments(const GIFTARGET* ptarget, const BYTE* pbBlocks, const BYTE* pbEnd) {
    // The codes take at most 12 bits a pixel; the file may hold more images after them.
    const size_t cbArea = (size_t)ptarget->cx * ptarget->cy;
    return PassRangesFor(cbArea + std::min((size_t)(pbEnd - pbBlocks), cbArea + cbArea / 2)) > 1;
}
