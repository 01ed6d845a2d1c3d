// Block layout, allocation limits and the block-making operations.
#include <gtest/gtest.h>
#include <cstring>
#include "fixture.h"

namespace {

// A row is padded to a multiple of 4 bytes, so cbImage is the padded width times cy: a width of 5
// takes 8 bytes, and three rows take 24. A width of 4003 takes 4004. cbSize adds a fixed 65536
// bytes for everything in front of the pixels, whatever the size of the picture.
TEST(BlockLayout, SizesStrideAndDefaultHeader) {
    struct Case { ULONG cx, cy, cbImage; };
    for (Case c : {Case{1, 1, 4}, Case{5, 3, 24}, Case{8, 2, 16}, Case{4003, 1, 4004}}) {
        PBITMAPDATAHEADER pbmd = nullptr;
        ASSERT_EQ(0, CREATEBITMAP(&pbmd, c.cx, c.cy, Value(1, 2, 3)));
        // The block is handed to its owner before any check. A failing ASSERT returns from the
        // test at once, and the destructor then still frees the memory. The later tests follow the
        // same order.
        Block b(pbmd);
        EXPECT_EQ(c.cbImage, pbmd->bmp2.cbImage) << c.cx << "x" << c.cy;
        EXPECT_EQ(65536 + c.cbImage, pbmd->cbSize);
        EXPECT_EQ(64u, pbmd->bmp2.cbFix);
        EXPECT_EQ(c.cx, pbmd->bmp2.cx);
        EXPECT_EQ(c.cy, pbmd->bmp2.cy);
        EXPECT_EQ(1, pbmd->bmp2.cPlanes);
        EXPECT_EQ(8, pbmd->bmp2.cBitCount);
        EXPECT_EQ(1u, pbmd->bmp2.cclrUsed);
        // The fields are unsigned, so one sum of 0 stands for five separate zero checks.
        EXPECT_EQ(0u, pbmd->bmp2.cxResolution + pbmd->bmp2.cclrImportant + pbmd->bmp2.ulCompression +
                          pbmd->bmp2.usRecording + pbmd->bmp2.ulColorEncoding);
        const BYTE* pb = (const BYTE*)pbmd;
        // ASSERT stops at the first nonzero byte, where EXPECT could report up to 3000 of them.
        for (ULONG i = 1096; i < 4096; ++i) ASSERT_EQ(0, pb[i]) << "reserved byte " << i;
    }
}

// The header takes one page of 4096 bytes. The 61440 bytes after it are reserved address space
// without memory behind them, and together they make the 65536 bytes in front of the pixels. Code
// that copies or compares a block must therefore treat header page and pixels separately, because
// touching the gap faults.
TEST(BlockLayout, HeaderGapIsDecommittedAndPixelsCommitted) {
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, CREATEBITMAP(&pbmd, 300, 20, 0));
    Block b(pbmd);
    ULONG cb = 0, fl = 0;
    ASSERT_EQ(0u, DosQueryMem((PBYTE)pbmd + 4096, &cb, &fl));
    EXPECT_EQ(61440u, cb);
    EXPECT_EQ(0u, fl & PAG_COMMIT);
    // The first query wrote its result into cb, so it is cleared before it is passed again.
    cb = 0;
    ASSERT_EQ(0u, DosQueryMem(BlockPixels(pbmd), &cb, &fl));
    EXPECT_NE(0u, fl & PAG_COMMIT);
    EXPECT_NE(0u, fl & PAG_WRITE);
}

// At most BITMAP_MAX_PIXELS (2^28) pixels, whatever the shape.
TEST(BlockSize, SizesBeyondTheLimitAreRefusedBeforeAllocating) {
    // fFits tells whether cx times cy stays within the limit and neither side is 0.
    struct Case { ULONG cx, cy; bool fFits; };
    // The pairs sit on both sides of the limit: 16384 x 16384 is exactly 2^28 and fits, while one
    // more column or row does not. 65536 x 65535 is 4294901760, which still fits in 32 bits. A
    // width of 0xFFFFFFFF would wrap to a stride of 0 if it were rounded up to a multiple of 4 in
    // 32 bits.
    const Case cases[] = {
        {0, 1, false},
        {1, 0, false},
        {0xFFFFFFFFu, 1, false},
        {65536, 65535, false},            // once within 32 bits, now far over the limit
        {16385, 16384, false},
        {16384, 16385, false},
        {0x10000001u, 1, false},
        {1, 0x10000001u, false},
        {16384, 16384, true},
        {0x10000000u, 1, true},
        {1, 0x10000000u, true},           // the worst stride: 4 bytes a pixel
        {4096, 65536, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fFits, BlockSizeFits(c.cx, c.cy)) << c.cx << " x " << c.cy;
        // Sizes that fit are put to the size check alone and are not allocated: 1 x 2^28 would
        // need 2^30 bytes of pixels, since each one-pixel row takes 4 bytes.
        if (c.fFits) continue;
        ULONG cBefore = LiveObjects();
        // The address of cBefore serves as a marker that no allocation can return. It is compared
        // and never dereferenced, and it reveals any write to the out-parameter, even one of null.
        PBITMAPDATAHEADER pbmd = (PBITMAPDATAHEADER)&cBefore;
        EXPECT_EQ(ERROR_NOT_ENOUGH_MEMORY, AllocateBlock(c.cx, c.cy, &pbmd));
        EXPECT_EQ(ERROR_NOT_ENOUGH_MEMORY, CREATEBITMAP(&pbmd, c.cx, c.cy, 0));
        EXPECT_EQ((PBITMAPDATAHEADER)&cBefore, pbmd) << "out-parameter written on failure";
        // Both calls must leave the number of memory objects as it was, so a refused size leaves
        // nothing behind to free.
        EXPECT_EQ(cBefore, LiveObjects());
    }
}

// Palette, resolution and colour mode come from the source, whereas cx, cy, cbImage and cbSize
// follow the new size. A width of 9 is padded to 12, and two rows give 24 bytes.
TEST(BlockSize, AllocateBlockLikeTakesHeaderPageAndNewSize) {
    Block src = MakeBlock(7, 3, {Rgb(1, 2, 3), Rgb(4, 5, 6)}, [](ULONG, ULONG) { return 0; });
    // A new block has a resolution of 0, so a nonzero value here proves that the header was
    // copied.
    src->bmp2.cxResolution = 2835;
    src->ulColorMode = MODE_COLOR;
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, AllocateBlockLike(src.get(), 9, 2, &pbmd));
    Block b(pbmd);
    EXPECT_EQ(9u, pbmd->bmp2.cx);
    EXPECT_EQ(2u, pbmd->bmp2.cy);
    EXPECT_EQ(24u, pbmd->bmp2.cbImage);
    EXPECT_EQ(65536u + 24, pbmd->cbSize);
    EXPECT_EQ(2835u, pbmd->bmp2.cxResolution);
    EXPECT_EQ((ULONG)MODE_COLOR, pbmd->ulColorMode);
    EXPECT_EQ(Palette(src.get()), Palette(pbmd));
}

// The narrowest mode that holds the colour is wanted. 0x88 is 136, or 8 * 17, and so one of the 16
// greys, which are the multiples of 17. 0x80 is 128, which is no such multiple, and gives
// MODE_GRAY. Pure red is among the 16 standard colours and orange is not.
TEST(CreateBitmap, ClassifiesItsOneColour) {
    struct Case { ULONG ulColour; ULONG ulMode; };
    const Case cases[] = {
        {Value(255, 255, 255), MODE_MONO},
        {Value(0, 0, 0), MODE_MONO},
        {Value(0x80, 0x80, 0x80), MODE_GRAY},
        {Value(0x88, 0x88, 0x88), MODE_GRAY16},
        {Value(255, 0, 0), MODE_COLOR16},
        {Value(255, 128, 0), MODE_COLOR},
    };
    for (const Case& c : cases) {
        PBITMAPDATAHEADER pbmd = nullptr;
        ASSERT_EQ(0, CREATEBITMAP(&pbmd, 5, 3, c.ulColour));
        Block b(pbmd);
        EXPECT_EQ(c.ulMode, pbmd->ulColorMode) << std::hex << c.ulColour;
        EXPECT_EQ(1u, pbmd->bmp2.cclrUsed);
        EXPECT_EQ(c.ulColour, PaletteValue(pbmd->argbColor[0]));
        // The single palette entry is entry 0, so each pixel must hold 0. Any other index would
        // lie past cclrUsed.
        for (ULONG y = 0; y < 3; ++y)
            for (ULONG x = 0; x < 5; ++x) EXPECT_EQ(0, Pixel(pbmd, x, y));
    }
}

// The source is made read-only first, so a write to it during the copy would fault instead of
// passing unnoticed. The copy must not inherit that protection, which the two writes at the end
// show.
TEST(DuplicateBitmap, CopiesAReadOnlyBlockIntoAWritableOne) {
    Block src = MakeBlock(5, 3, {Rgb(9, 9, 9), Rgb(200, 0, 0)}, [](ULONG x, ULONG y) { return (x + y) % 2; });
    src->bmp2.cyResolution = 77;
    ASSERT_EQ(0u, DosSetMem(src.get(), src->cbSize, PAG_READ | PAG_EXECUTE));
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, DUPLICATEBITMAP(src.get(), &pbmd));
    Block b(pbmd);
    // Comparing the whole first page covers the palette and fields such as cyResolution. The
    // pixels are compared on their own because the gap between the two cannot be read.
    EXPECT_EQ(0, memcmp(src.get(), pbmd, 4096));
    // cbImage counts the padding too, here 8 * 3 = 24 bytes, so the 0xEE bytes that MakeBlock puts
    // after each row must be copied as well.
    EXPECT_EQ(0, memcmp(BlockPixels(src.get()), BlockPixels(pbmd), src->bmp2.cbImage));
    BlockPixels(pbmd)[0] = 1;  // the copy is writable
    pbmd->argbColor[0].bRed = 1;
    EXPECT_EQ(1, Pixel(pbmd, 0, 0));
}

// Picture whose pixel at (x, y) tells where it came from: colours are made distinct per pixel.
Block Landmarks(ULONG cx, ULONG cy) {
    // Red equals i, which keeps the colours distinct as long as cx * cy is at most 256. The pixel
    // index is stored in a byte and has the same limit.
    std::vector<RGB2> palette;
    for (ULONG i = 0; i < cx * cy; ++i) palette.push_back(Rgb((BYTE)i, (BYTE)(i * 7), 100));
    return MakeBlock(cx, cy, palette, [cx](ULONG x, ULONG y) { return y * cx + x; });
}

// The right and top edges are exclusive and rows count from the bottom, so the result is 3 x 3.
// Each row is padded to 4 bytes, giving 12. Of the 35 source colours only the 9 inside the
// rectangle stay in the palette.
TEST(CutBitmap, TakesTheRectangleFromLeftBottom) {
    Block src = Landmarks(7, 5);
    RECTL rcl = {2, 1, 5, 4};  // columns 2..4, rows 1..3
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, CUTBITMAP(src.get(), &pbmd, &rcl));
    Block b(pbmd);
    ASSERT_EQ(3u, pbmd->bmp2.cx);
    ASSERT_EQ(3u, pbmd->bmp2.cy);
    EXPECT_EQ(12u, pbmd->bmp2.cbImage);
    EXPECT_EQ(9u, pbmd->bmp2.cclrUsed);
    for (ULONG y = 0; y < 3; ++y)
        for (ULONG x = 0; x < 3; ++x) {
            // Landmarks gives source pixel (x, y) the index y * 7 + x, so result pixel (0, 0)
            // comes from (2, 1) and has source entry 9. Colours are compared and not indices,
            // since the cut builds a new palette order.
            RGB2 rgbWanted = src->argbColor[(y + 1) * 7 + (x + 2)];
            EXPECT_EQ(PaletteValue(rgbWanted), PaletteValue(pbmd->argbColor[Pixel(pbmd, x, y)])) << x << "," << y;
        }
}

// Of the 12 pixels, entry 1 has one, entry 3 has two and entry 2 has nine. Entries 2 and 3 are the
// same blue and merge to 11 pixels, so blue becomes entry 0 and red entry 1, and the unused entry
// goes away.
TEST(CutBitmap, WholePictureIsEqualWithPaletteByFrequency) {
    // Palette: 0 unused, 1 on one pixel, 2 on the rest, 3 a duplicate of 2 on two pixels.
    Block src = MakeBlock(4, 3, {Rgb(10, 20, 30), Rgb(255, 0, 0), Rgb(0, 0, 200), Rgb(0, 0, 200)},
                          [](ULONG x, ULONG y) { return x == 0 && y == 0 ? 1 : y == 2 && x < 2 ? 3 : 2; });
    src->bmp2.cxResolution = 1000;
    RECTL rcl = {0, 0, 4, 3};
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, CUTBITMAP(src.get(), &pbmd, &rcl));
    Block b(pbmd);
    EXPECT_EQ((ULONG)MODE_COLOR, pbmd->ulColorMode);
    EXPECT_EQ(1000u, pbmd->bmp2.cxResolution);
    ASSERT_EQ(2u, pbmd->bmp2.cclrUsed);
    EXPECT_EQ(Value(0, 0, 200), PaletteValue(pbmd->argbColor[0]));
    EXPECT_EQ(Value(255, 0, 0), PaletteValue(pbmd->argbColor[1]));
    for (ULONG y = 0; y < 3; ++y)
        for (ULONG x = 0; x < 4; ++x)
            EXPECT_EQ(PaletteValue(src->argbColor[Pixel(src.get(), x, y)]), PaletteValue(pbmd->argbColor[Pixel(pbmd, x, y)]));
}

// All pixels are white, so compaction would leave one entry and turn index 1 into 0. A black and
// white picture has to keep both entries and its original indices.
TEST(CutBitmap, MonochromeKeepsItsPaletteUncompacted) {
    Block src = MakeBlock(6, 2, {Rgb(0, 0, 0), Rgb(255, 255, 255)}, [](ULONG, ULONG) { return 1; });
    RECTL rcl = {1, 0, 3, 2};
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, CUTBITMAP(src.get(), &pbmd, &rcl));
    Block b(pbmd);
    EXPECT_EQ((ULONG)MODE_MONO, pbmd->ulColorMode);
    EXPECT_EQ(2u, pbmd->bmp2.cclrUsed);
    EXPECT_EQ(1, Pixel(pbmd, 0, 0));
}

TEST(CutBitmap, RectanglesOutsideThePictureAreRefused) {
    Block src = Landmarks(4, 4);
    // With 4 x 4 pixels these are a left edge below 0, a right edge past the width, a top edge
    // past the height, an empty width and a top edge below the bottom edge.
    const RECTL bad[] = {{-1, 0, 2, 2}, {0, 0, 5, 2}, {0, 0, 2, 5}, {2, 0, 2, 2}, {0, 3, 2, 1}};
    ULONG cBefore = LiveObjects();
    for (RECTL rcl : bad) {
        PBITMAPDATAHEADER pbmd = nullptr;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, CUTBITMAP(src.get(), &pbmd, &rcl));
        EXPECT_EQ(nullptr, pbmd);
    }
    EXPECT_EQ(cBefore, LiveObjects());
}

// The pasted 2 x 3 picture covers columns 3 and 4 of rows 1 to 3. Its palette has the opposite
// order, so copying its indices unchanged would exchange red and blue. They have to be translated
// to the entries of the result.
TEST(MergeBitmap, PlacesThePastedPictureAtItsPositionSharingColours) {
    Block base = MakeBlock(6, 5, {Rgb(0, 0, 200), Rgb(255, 0, 0)}, [](ULONG x, ULONG) { return x == 5 ? 1 : 0; });
    // Same two colours in the other order.
    Block pasted = MakeBlock(2, 3, {Rgb(255, 0, 0), Rgb(0, 0, 200)}, [](ULONG x, ULONG y) { return x == 1 && y == 2 ? 1 : 0; });
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, MERGEBITMAP(base.get(), pasted.get(), &pbmd, 3, 1));
    Block b(pbmd);
    EXPECT_EQ(2u, pbmd->bmp2.cclrUsed);
    auto colour = [&](ULONG x, ULONG y) { return PaletteValue(pbmd->argbColor[Pixel(pbmd, x, y)]); };
    for (ULONG y = 0; y < 5; ++y)
        for (ULONG x = 0; x < 6; ++x) {
            bool fInside = x >= 3 && x < 5 && y >= 1 && y < 4;
            // Inside the area the one blue pixel, (1, 2) of the pasted picture, lands at (4, 3).
            // Outside it the base shows through, with its red column 5.
            ULONG ulWanted = !fInside ? (x == 5 ? Value(255, 0, 0) : Value(0, 0, 200))
                                      : (x == 4 && y == 3 ? Value(0, 0, 200) : Value(255, 0, 0));
            EXPECT_EQ(ulWanted, colour(x, y)) << x << "," << y;
        }
}

// base: 200 colours, the first 100 used only inside the area that the paste covers.
TEST(MergeBitmap, FullPaletteClearsCoveredAreaThenAddsThenFallsBackToNearest) {
    // The base uses 200 entries and the paste brings 179 new colours, more than 256 together. Once
    // the covered area is set to black, 101 entries are in use and 155 are free, so 24 pasted
    // colours have to settle for their nearest entry.
    std::vector<RGB2> basePalette, pastedPalette;
    for (int i = 0; i < 200; ++i) basePalette.push_back(Rgb((BYTE)i, 0, 0));
    // The 10 x 10 corner holds entries 0 to 99 once each and lies wholly under the paste. The
    // remaining pixels use entries 100 to 199, and rows 10 to 19 show each of these twice, so all
    // of them must survive.
    Block base = MakeBlock(20, 20, basePalette, [](ULONG x, ULONG y) {
        return y < 10 && x < 10 ? y * 10 + x : 100 + (y * 20 + x) % 100;
    });
    // 180 colours, all new; 1 duplicate of a surviving base colour.
    for (int i = 0; i < 179; ++i) pastedPalette.push_back(Rgb((BYTE)i, 255, (BYTE)(i & 1)));
    pastedPalette.push_back(Rgb(150, 0, 0));
    Block pasted = MakeBlock(18, 10, pastedPalette, [](ULONG x, ULONG y) { return y * 18 + x < 180 ? y * 18 + x : 0; });
    // Kept aside to compare with the pasted palette after the merge, which must not have altered
    // it.
    std::vector<RGB2> pastedOriginal = Palette(pasted.get());
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(0, MERGEBITMAP(base.get(), pasted.get(), &pbmd, 0, 0));
    Block b(pbmd);
    // Clearing the covered area kept 100 base colours and black (index 0), which the paste
    // then covers: 100 + 155 added colours remain.
    EXPECT_EQ(255u, pbmd->bmp2.cclrUsed);
    // These rows lie above the pasted area and must keep their exact colours: pixel (5, 12) has
    // 245 % 100 = 45 and so red 145.
    for (ULONG y = 10; y < 20; ++y)
        for (ULONG x = 0; x < 20; ++x)
            EXPECT_EQ(Value((BYTE)(100 + (y * 20 + x) % 100), 0, 0), PaletteValue(pbmd->argbColor[Pixel(pbmd, x, y)]));
    // 155 pasted colours found room; the rest took their nearest entry.
    ULONG cExact = 0;
    for (ULONG y = 0; y < 10; ++y)
        for (ULONG x = 0; x < 18; ++x) {
            RGB2 want = pastedOriginal[y * 18 + x], got = pbmd->argbColor[Pixel(pbmd, x, y)];
            // Each pasted colour appears on exactly one pixel, so cExact counts colours as well as
            // pixels.
            if (want == got) {
                ++cExact;
            } else {
                // A replaced colour is checked against the final palette. Entries are compared by
                // colour, so their order does not matter.
                ULONG iNearest = FindNearestColor(want.bRed, want.bGreen, want.bBlue, pbmd->argbColor,
                                                  pbmd->bmp2.cclrUsed);
                EXPECT_EQ(pbmd->argbColor[iNearest], got) << x << "," << y;
            }
        }
    EXPECT_EQ(155u + 1, cExact);  // the duplicate of base colour 150 is shared, not added
    EXPECT_EQ(pastedOriginal, Palette(pasted.get())) << "the pasted palette is left as it was";
}

TEST(MergeBitmap, PositionThatDoesNotFitIsRefused) {
    Block base = Landmarks(4, 4);
    Block pasted = Landmarks(2, 2);
    ULONG cBefore = LiveObjects();
    struct Pos { LONG x, y; };
    // A 2 x 2 picture at column 3 or row 3 would reach 5 in a base of 4, and the other two
    // positions start below 0.
    for (Pos p : {Pos{3, 0}, Pos{0, 3}, Pos{-1, 0}, Pos{0, -1}}) {
        PBITMAPDATAHEADER pbmd = nullptr;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, MERGEBITMAP(base.get(), pasted.get(), &pbmd, p.x, p.y));
        EXPECT_EQ(nullptr, pbmd);
    }
    EXPECT_EQ(cBefore, LiveObjects());
}

}  // namespace
