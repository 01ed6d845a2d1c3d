// Where a printed picture goes on the page.
#include <algorithm>

#include "imagelib/print.h"
#include "runtime/runtime.h"

// Sizes a picture by its share of the page area, shrinks it into the borders and centres it, and
// separately reduces a device placement to a job's pels.
RECTL PlacePicture(LONG cxPage, LONG cyPage, ULONG cx, ULONG cy, LONG lBorder, LONG lArea) {
    // In 64 bits, so that the page area of a large page does not overflow.
    const int64_t llArea = (int64_t)cxPage * cyPage * lArea / 100;
    const double dScale = RtSqrt((double)llArea / ((double)cx * (double)cy));
    int64_t w = (int64_t)(dScale * cx), h = (int64_t)(dScale * cy);
    const int64_t llShare = 100 - 2 * (int64_t)lBorder;
    const int64_t wMax = (int64_t)cxPage * llShare / 100, hMax = (int64_t)cyPage * llShare / 100;
    if (w > wMax) {
        h = h * wMax / w;
        w = wMax;
    }
    // Tests the height already reduced above. A 100 x 100 picture at 50 percent of a 200 x 100
    // page, border 10, goes from 100 x 100 to 80 x 80.
    if (h > hMax) {
        w = w * hMax / h;
        h = hMax;
    }
    const LONG x0 = (LONG)((cxPage - w) / 2), y0 = (LONG)((cyPage - h) / 2);
    return RECTL{x0, y0, x0 + (LONG)w, y0 + (LONG)h};
}

SIZEL MonoPictureSize(POINTL ptlLowerLeft, POINTL ptlUpperRight, BYTE bResolution) {
    const LONG lDivisor = bResolution == 0 ? 3 : bResolution == 1 ? 2 : 1;
    const LONG cx = ptlUpperRight.x - ptlLowerLeft.x, cy = ptlUpperRight.y - ptlLowerLeft.y;
    // Two pels at a third divide to 0 and are raised to 1; an empty or reversed extent gives 0.
    return SIZEL{cx > 0 ? std::max<LONG>(1, cx / lDivisor) : 0, cy > 0 ? std::max<LONG>(1, cy / lDivisor) : 0};
}
