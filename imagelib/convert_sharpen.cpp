// Sharpening of grey levels before the black-and-white dithering.
#include <cstring>
#include "imagelib/convert.h"

// The row loop below vectorises well, but only with the full optimiser of GCC (clang does it
// at the project's level already).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

// New value of pixel p whose four neighbours sum to lSum: it moves away from their mean, the
// more so the brighter it is. The shift rounds towards minus infinity. A pixel equal to the
// mean gives a product of 0 and so stays as it is, without a branch.
static inline BYTE SharpenedLevel(LONG p, LONG lSum) {
    const LONG a = lSum >> 2;
    const LONG v = p - (((a - p) * p) >> 7);
    return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
}

void SharpenPixels(PBYTE pbArea, ULONG cx, ULONG cy, PBYTE pbWork) {
    if (cx < 3 || cy < 3) return;
    const size_t cbRow = Stride(cx);
    // Every new value comes from the values before the pass: the row below and the row being
    // changed are kept as they were; the row above is not changed yet.
    PBYTE pbBelow = pbWork, pbSelf = pbWork + cx;
    memcpy(pbBelow, pbArea, cx);
    for (ULONG y = 1; y + 1 < cy; ++y) {
        PBYTE pbRow = pbArea + y * cbRow;
        const BYTE* pbAbove = pbRow + cbRow;
        memcpy(pbSelf, pbRow, cx);
        for (ULONG x = 1; x + 1 < cx; ++x) {
            const LONG lSum = pbBelow[x] + pbAbove[x] + pbSelf[x - 1] + pbSelf[x + 1];
            pbRow[x] = SharpenedLevel(pbSelf[x], lSum);
        }
        PBYTE pb = pbBelow;
        pbBelow = pbSelf;
        pbSelf = pb;
    }
}
