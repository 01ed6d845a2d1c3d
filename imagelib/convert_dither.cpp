// Serpentine error diffusion to black and white, 16 grey shades and the 16 standard colours.
#include "imagelib/convert.h"
#include "platform/cp/cp.h"

// The rows are a memory object rather than a heap block: they grow with the width, and their
// allocation must be able to fail with a code instead of ending the program. A fresh object
// reads as zero.
LONG AllocateDitherRows(ULONG cx, ULONG cChannels, DITHERROWS* prows) {
    const uint64_t cPositions = ((uint64_t)cx + 2) * cChannels;
    const uint64_t cb = 2 * cPositions * sizeof(LONG);
    if (cb > 0xFFFFFFFFull) return ERROR_NOT_ENOUGH_MEMORY;
    PVOID pv = nullptr;
    const APIRET rc = DosAllocMem(&pv, (ULONG)cb, PAG_READ | PAG_WRITE | PAG_COMMIT);
    if (rc != NO_ERROR) return (LONG)rc;
    prows->plCurrent = static_cast<LONG*>(pv);
    prows->plNext = prows->plCurrent + cPositions;
    return NO_ERROR;
}

void FreeDitherRows(DITHERROWS* prows) {
    DosFreeMem(prows->plCurrent < prows->plNext ? prows->plCurrent : prows->plNext);
    prows->plCurrent = prows->plNext = nullptr;
}

namespace {

inline LONG Clamp255(LONG l) { return l < 0 ? 0 : l > 255 ? 255 : l; }

// Spreads the error e of the pixel at position p (scan direction d) over the pixel ahead in
// this row and the three below it in the next row; the four parts add up to e exactly.
// plCurrent and plNext point at position p of their rows; iStep is d times the channels.
inline void SpreadError(LONG e, LONG* plCurrent, LONG* plNext, ptrdiff_t iStep) {
    const LONG h1 = e >> 1, h2 = e - h1, a = (3 * h1) >> 3, h2Low = h2 >> 3;
    plNext[-iStep] += a;
    plNext[0] += h1 - a;
    plNext[iStep] = h2Low;
    plCurrent[iStep] += h2 - h2Low;
}

bool Cancelled(volatile ULONG* pfCancel) { return pfCancel != nullptr && *pfCancel != 0; }

// Sets up one row's scan: the first pixel, the direction, and the next row's entry for the
// first pixel cleared (the others are assigned before they are added to). The two end
// positions, which are never read, are cleared so that they cannot grow without bound.
struct SCAN {
    LONG x, d;
};
SCAN StartRow(ULONG y, ULONG cx, ULONG cChannels, DITHERROWS* prows) {
    const SCAN scan = (y & 1) == 0 ? SCAN{0, 1} : SCAN{(LONG)cx - 1, -1};
    const size_t iLast = ((size_t)cx + 1) * cChannels;
    for (ULONG c = 0; c < cChannels; ++c) {
        prows->plNext[((size_t)scan.x + 1) * cChannels + c] = 0;
        prows->plNext[c] = prows->plNext[iLast + c] = 0;
        prows->plCurrent[c] = prows->plCurrent[iLast + c] = 0;
    }
    return scan;
}

void EndRow(DITHERROWS* prows) {
    LONG* pl = prows->plCurrent;
    prows->plCurrent = prows->plNext;
    prows->plNext = pl;
}

// Dithers grey levels; cShift is log2 of the width of one output step (7 for black and white,
// 4 for 16 shades) and ulLevelStep the grey level that one index stands for.
template <unsigned cShift, LONG lLevelStep>
void DitherGrey(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel) {
    const size_t cbRow = Stride(cx);
    for (ULONG y = 0; y < cy; ++y) {
        if (Cancelled(pfCancel)) return;
        const SCAN scan = StartRow(y, cx, 1, prows);
        PBYTE pbRow = pbArea + y * cbRow;
        LONG* plCurrent = prows->plCurrent + 1;
        LONG* plNext = prows->plNext + 1;
        for (LONG x = scan.x, i = 0; i < (LONG)cx; ++i, x += scan.d) {
            const LONG v = Clamp255(pbRow[x] + plCurrent[x]);
            const LONG lIndex = v >> cShift;
            pbRow[x] = (BYTE)lIndex;
            SpreadError(v - lIndex * lLevelStep, plCurrent + x, plNext + x, scan.d);
        }
        EndRow(prows);
    }
}

}  // namespace

void DitherMono(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel) {
    DitherGrey<7, 255>(pbArea, cx, cy, prows, pfCancel);
}

void DitherGrey16(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel) {
    DitherGrey<4, 17>(pbArea, cx, cy, prows, pfCancel);
}

void DitherColor16(PBYTE pbArea, ULONG cx, ULONG cy, const RGB2* prgbPalette,
                   const RGB2* prgbTarget, const BYTE* pbLookup, DITHERROWS* prows,
                   volatile ULONG* pfCancel) {
    const size_t cbRow = Stride(cx);
    for (ULONG y = 0; y < cy; ++y) {
        if (Cancelled(pfCancel)) return;
        const SCAN scan = StartRow(y, cx, 3, prows);
        PBYTE pbRow = pbArea + y * cbRow;
        LONG* plCurrent = prows->plCurrent + 3;
        LONG* plNext = prows->plNext + 3;
        const ptrdiff_t iStep = 3 * scan.d;
        for (LONG x = scan.x, i = 0; i < (LONG)cx; ++i, x += scan.d) {
            const RGB2 rgb = prgbPalette[pbRow[x]];
            LONG* plc = plCurrent + 3 * x;
            LONG* pln = plNext + 3 * x;
            const LONG r = Clamp255(rgb.bRed + plc[0]);
            const LONG g = Clamp255(rgb.bGreen + plc[1]);
            const LONG b = Clamp255(rgb.bBlue + plc[2]);
            const BYTE bIndex = pbLookup[LookupIndex((BYTE)r, (BYTE)g, (BYTE)b)];
            pbRow[x] = bIndex;
            const RGB2 level = prgbTarget[bIndex];
            SpreadError(r - level.bRed, plc, pln, iStep);
            SpreadError(g - level.bGreen, plc + 1, pln + 1, iStep);
            SpreadError(b - level.bBlue, plc + 2, pln + 2, iStep);
        }
        EndRow(prows);
    }
}
