// Nearest palette entry by squared distance.
#include "imagelib/imagelib.h"

namespace {
// (d - 255)^2 for d = 0 .. 510, so that a component difference indexes it directly.
struct SquareTable {
    ULONG aul[511];
    constexpr SquareTable() : aul() {
        for (LONG d = 0; d < 511; ++d) aul[d] = (ULONG)((d - 255) * (d - 255));
    }
};
constexpr SquareTable squares;
}  // namespace

ULONG FindNearestColor(BYTE bRed, BYTE bGreen, BYTE bBlue, const RGB2* prgb, ULONG cColors) {
    const ULONG* pulSquare = squares.aul + 255;  // pulSquare[e - c] = (e - c)^2
    ULONG ulBest = 3 * 255 * 255 + 1;
    ULONG iBest = 0;
    // From the top down, replacing only on a strictly smaller distance: ties go to the highest index.
    for (ULONG i = cColors; i-- > 0;) {
        ULONG ulDistance = pulSquare[(LONG)prgb[i].bRed - bRed] + pulSquare[(LONG)prgb[i].bGreen - bGreen] +
                           pulSquare[(LONG)prgb[i].bBlue - bBlue];
        if (ulDistance < ulBest) {
            ulBest = ulDistance;
            iBest = i;
            if (ulDistance == 0) break;
        }
    }
    return iBest;
}
