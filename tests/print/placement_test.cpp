// Where a printed picture goes on the page, and the size of a black-and-white job's picture.
#include <gtest/gtest.h>

#include "imagelib/print.h"

namespace {
// Compares the rectangles of PlacePicture and the sizes of MonoPictureSize with fixed numbers. A
// table drives the first test: page and picture size, border and area in percent, and the centred
// rectangle expected. The second takes the table's first rectangle, 2160 x 1440 pels, through the
// resolutions and then tries placements of hardly any size.
struct PlacementCase {
    const char* what;
    LONG cxPage, cyPage;
    ULONG cx, cy;
    LONG lBorder, lArea;
    RECTL expected;
};

// The border comes off both sides: 10 % of 3000 leaves a height of 2400 for the 100 x 400 picture,
// whose width is expected as 599, not 600. A 4 % share scales 100 x 100 by sqrt(28.8) to 536.7,
// expected as 536.
const PlacementCase kPlacements[] = {
    // s = sqrt(15): 2323 x 1549 before the limits; the maximum width 2160 cuts them to 2160 x 1440.
    {"cut by the width", 2400, 3000, 600, 400, 5, 50, {120, 780, 2280, 2220}},
    {"page's aspect, whole area, no border", 2400, 3000, 800, 1000, 0, 100, {0, 0, 2400, 3000}},
    {"border 49 keeps 2 %", 2400, 3000, 800, 1000, 49, 100, {1176, 1470, 1224, 1530}},
    {"cut by the height", 2400, 3000, 100, 400, 10, 100, {900, 300, 1499, 2700}},
    {"small share, no limit reached", 2400, 3000, 100, 100, 0, 4, {932, 1232, 1468, 1768}},
    {"page area beyond 32 bits", 100000, 140000, 1000, 1400, 0, 100, {0, 0, 100000, 140000}},
};

TEST(Placement, CentredOnTheShareOfThePage) {
    for (const PlacementCase& c : kPlacements) {
        const RECTL r = PlacePicture(c.cxPage, c.cyPage, c.cx, c.cy, c.lBorder, c.lArea);
        EXPECT_EQ(r.xLeft, c.expected.xLeft) << c.what;
        EXPECT_EQ(r.yBottom, c.expected.yBottom) << c.what;
        EXPECT_EQ(r.xRight, c.expected.xRight) << c.what;
        EXPECT_EQ(r.yTop, c.expected.yTop) << c.what;
    }
}

TEST(Placement, BlackAndWhitePictureSizeFollowsTheResolution) {
    struct {
        BYTE bResolution;
        // Resolution 0 keeps a third of the pels each way, 1 a half and 2 all; 7 counts as 2.
        LONG cx, cy;
    } const kCases[] = {{0, 720, 480}, {1, 1080, 720}, {2, 2160, 1440}, {7, 2160, 1440}};
    for (const auto& c : kCases) {
        const SIZEL s = MonoPictureSize(POINTL{120, 780}, POINTL{2280, 2220}, c.bResolution);
        EXPECT_EQ(s.cx, c.cx) << int(c.bResolution);
        EXPECT_EQ(s.cy, c.cy) << int(c.bResolution);
    }
    // A third of 2 x 1 pels would round down to nothing.
    const SIZEL tiny = MonoPictureSize(POINTL{10, 10}, POINTL{12, 11}, 0);
    EXPECT_EQ(tiny.cx, 1) << "a placement that covers pels keeps at least one";
    EXPECT_EQ(tiny.cy, 1);
    // The minimum of one does not apply to an empty placement: width 0 stays 0.
    const SIZEL none = MonoPictureSize(POINTL{10, 10}, POINTL{10, 20}, 2);
    EXPECT_EQ(none.cx, 0);
}
}  // namespace
