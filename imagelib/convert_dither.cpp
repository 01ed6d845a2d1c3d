// Serpentine error diffusion to black and white, 16 grey shades and the 16 standard colours.
#include <utility>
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

// Another thread sets the flag while the rows are dithered: read it as an atomic.
bool Cancelled(volatile ULONG* pfCancel) {
    return pfCancel != nullptr && __atomic_load_n(pfCancel, __ATOMIC_ACQUIRE) != 0;
}

// The four parts of an error e: behind below, below, ahead below and ahead in this row. They
// are close to 3/16, 5/16, 1/16 and 7/16 of e and add up to it exactly; every shift rounds
// towards minus infinity.
struct ERRORPARTS {
    LONG lBehindBelow, lBelow, lAheadBelow, lAhead;
};
inline ERRORPARTS SplitError(LONG e) {
    const LONG h1 = e >> 1, h2 = e - h1, a = (3 * h1) >> 3, h2Low = h2 >> 3;
    return {a, h1 - a, h2Low, h2 - h2Low};
}

// The error terms of the next row around the pixel being done, kept in registers while a row
// is scanned: position x - d (complete once this pixel has added to it) and position x. Both
// start at zero, which clears the next row's entry for the first pixel of the row.
struct BELOW {
    LONG lBehind = 0, lHere = 0;

    // Adds the parts of one pixel at x and stores the finished position x - d.
    void Add(const ERRORPARTS& parts, LONG* plNextBehind) {
        *plNextBehind = lBehind + parts.lBehindBelow;
        lBehind = lHere + parts.lBelow;
        lHere = parts.lAheadBelow;
    }
    // Stores the last pixel's position and the one beyond the end of the row.
    void Finish(LONG* plNextLast, LONG* plNextBeyond) const {
        *plNextLast = lBehind;
        *plNextBeyond = lHere;
    }
};

// Everything that follows from the sum of a grey level and its incoming error: the index the
// clamped sum quantises to and the parts of its error, tabled over every sum that can occur.
// Errors stay within 127 either way (15 for 16 shades) and every part within its error, so
// the incoming error of a pixel (three parts from below, one from behind) is within 4 x 127
// and sums lie in -508 ... 763. The part carried ahead has an array of its own: it is the only
// value on the path from one pixel to the next, and a plain array keeps that path to one add
// and one load.
constexpr LONG lSumOffset = 512, cSums = 1280;

struct GREYSTEPS {
    LONG alAhead[cSums];
    ERRORPARTS aparts[cSums];
    BYTE abIndex[cSums];
};

template <unsigned cShift, LONG lLevelStep>
const GREYSTEPS& GreySteps() {
    static const GREYSTEPS steps = [] {
        GREYSTEPS t{};
        for (LONG i = 0; i < cSums; ++i) {
            const LONG v = Clamp255(i - lSumOffset), lIndex = v >> cShift;
            t.aparts[i] = SplitError(v - lIndex * lLevelStep);
            t.alAhead[i] = t.aparts[i].lAhead;
            t.abIndex[i] = (BYTE)lIndex;
        }
        return t;
    }();
    return steps;
}

// Dithers grey levels: index = level >> cShift, standing for index * lLevelStep.
// Rows go bottom first, alternately left to right and right to left.
template <unsigned cShift, LONG lLevelStep>
void DitherGrey(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel) {
    const GREYSTEPS& steps = GreySteps<cShift, lLevelStep>();
    const size_t cbRow = Stride(cx);
    for (ULONG y = 0; y < cy; ++y) {
        if (Cancelled(pfCancel)) return;
        PBYTE pbRow = pbArea + y * cbRow;
        LONG* plCurrent = prows->plCurrent + 1;  // position of pixel 0
        LONG* plNext = prows->plNext + 1;
        const LONG d = (y & 1) == 0 ? 1 : -1;
        LONG x = d > 0 ? 0 : (LONG)cx - 1;
        LONG lAhead = 0;
        BELOW below;
        for (ULONG i = 0; i < cx; ++i, x += d) {
            const LONG iSum = pbRow[x] + plCurrent[x] + lSumOffset + lAhead;
            lAhead = steps.alAhead[iSum];
            pbRow[x] = steps.abIndex[iSum];
            below.Add(steps.aparts[iSum], plNext + x - d);
        }
        below.Finish(plNext + x - d, plNext + x);
        plCurrent[x] += lAhead;
        std::swap(prows->plCurrent, prows->plNext);
    }
}

}  // namespace

void DitherMono(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel) {
    DitherGrey<7, 255>(pbArea, cx, cy, prows, pfCancel);
}

void DitherGrey16(PBYTE pbArea, ULONG cx, ULONG cy, DITHERROWS* prows, volatile ULONG* pfCancel) {
    DitherGrey<4, 17>(pbArea, cx, cy, prows, pfCancel);
}

// Each channel is diffused on its own with the grey rule; the index comes from the lookup
// table and the levels are that standard colour's components.
void DitherColor16(PBYTE pbArea, ULONG cx, ULONG cy, const RGB2* prgbPalette,
                   const RGB2* prgbTarget, const BYTE* pbLookup, DITHERROWS* prows,
                   volatile ULONG* pfCancel) {
    const size_t cbRow = Stride(cx);
    for (ULONG y = 0; y < cy; ++y) {
        if (Cancelled(pfCancel)) return;
        PBYTE pbRow = pbArea + y * cbRow;
        LONG* plCurrent = prows->plCurrent + 3;
        LONG* plNext = prows->plNext + 3;
        const LONG d = (y & 1) == 0 ? 1 : -1;
        LONG x = d > 0 ? 0 : (LONG)cx - 1;
        LONG lAheadR = 0, lAheadG = 0, lAheadB = 0;
        BELOW belowR, belowG, belowB;
        for (ULONG i = 0; i < cx; ++i, x += d) {
            const RGB2 rgb = prgbPalette[pbRow[x]];
            const LONG* plc = plCurrent + 3 * x;
            const LONG r = Clamp255(rgb.bRed + plc[0] + lAheadR);
            const LONG g = Clamp255(rgb.bGreen + plc[1] + lAheadG);
            const LONG b = Clamp255(rgb.bBlue + plc[2] + lAheadB);
            const BYTE bIndex = pbLookup[LookupIndex((BYTE)r, (BYTE)g, (BYTE)b)];
            pbRow[x] = bIndex;
            const RGB2 level = prgbTarget[bIndex];
            const ERRORPARTS pr = SplitError(r - level.bRed), pg = SplitError(g - level.bGreen),
                             pb = SplitError(b - level.bBlue);
            lAheadR = pr.lAhead, lAheadG = pg.lAhead, lAheadB = pb.lAhead;
            LONG* pln = plNext + 3 * (x - d);
            belowR.Add(pr, pln);
            belowG.Add(pg, pln + 1);
            belowB.Add(pb, pln + 2);
        }
        LONG* plnLast = plNext + 3 * (x - d);
        LONG* plnBeyond = plNext + 3 * x;
        belowR.Finish(plnLast, plnBeyond);
        belowG.Finish(plnLast + 1, plnBeyond + 1);
        belowB.Finish(plnLast + 2, plnBeyond + 2);
        plCurrent[3 * x] += lAheadR;
        plCurrent[3 * x + 1] += lAheadG;
        plCurrent[3 * x + 2] += lAheadB;
        std::swap(prows->plCurrent, prows->plNext);
    }
}
