// The GIF reader on files built byte by byte.
#include "tests/formats_gif/gif_fixture.h"

namespace {

// Four entries go with a minimum code size of 2: roots 0 to 3, clear code 4, end code 5, first
// free code 6, and codes that start 3 bits wide. The short code lists written out by hand below
// rest on these numbers.
const Colours kGlobal4 = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

TEST(GifRead, ScreenWithoutImagesIsFilledWithTheBackground) {
    ReadResult r;
    ReadFile(GifFile().Screen(5, 3, kGlobal4, 2).Trailer().b, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.idFormat, (ULONG)FMT_GIF);
    EXPECT_EQ(r.pbmd->bmp2.cx, 5u);
    EXPECT_EQ(r.pbmd->bmp2.cy, 3u);
    EXPECT_EQ(r.pbmd->bmp2.cclrUsed, 4u);
    // Rows are padded to a multiple of four bytes, so a width of 5 takes 8 bytes in each of the 3
    // rows.
    EXPECT_EQ(r.pbmd->cbSize, BITMAPDATA_HEADER_SIZE + 8u * 3);
    for (ULONG i = 0; i < r.pbmd->bmp2.cbImage; ++i) ASSERT_EQ(BlockPixels(r.pbmd)[i], 2) << i;  // padding too
    EXPECT_EQ(r.PaletteEntry(1), (Colour{255, 0, 0}));
}

TEST(GifRead, BackgroundOutsideTheTableFillsWithEntryZero) {
    ReadResult r;
    ReadFile(GifFile().Screen(2, 2, kGlobal4, 9).Trailer().b, &r);
    ASSERT_EQ(r.rc, 0);
    // The parentheses matter: this is four zero pixels for the 2x2 picture, where braces would
    // make the two bytes 4 and 0.
    EXPECT_EQ(r.Rows(), Bytes(4, 0));
}

TEST(GifRead, ImagesLandInTheirRectangleFromTheTopAndAreClipped) {
    // A 2x2 image at (1,1) and a 3x2 image at (3,2) that reaches past both picture edges.
    ReadResult r;
    ReadFile(GifFile()
                 .Screen(4, 3, kGlobal4)
                 .Pixels(1, 1, 2, 2, {1, 2, 3, 1})
                 .Pixels(3, 2, 3, 2, {2, 3, 3, 1, 1, 1})
                 .Trailer()
                 .b,
             &r);
    ASSERT_EQ(r.rc, 0);
    // The second image would cover columns 3 to 5 and rows 2 to 3 of a 4x3 picture, so just its
    // first pixel, the 2, lands, in the bottom right corner. The pixels no image covers keep
    // background 0.
    EXPECT_EQ(r.Rows(), (Bytes{0, 0, 0, 0,  //
                               0, 1, 2, 0,  //
                               0, 3, 1, 2}));
}

TEST(GifRead, LongStringsStopAtTheRightEdgeOfThePicture) {
    // Strings of 1, 2, ... 15 pixels of colour 1 (each code repeats the string just defined)
    // fill a 40-pixel row that starts at column 3 of a 20-pixel picture.
    std::vector<ULONG> codes = {4, 1};
    // Each code equals the next free code, so its string is the previous one plus that string's
    // first pixel. Codes 6 to 19 give 2 to 15 pixels, and with the single root that makes 120,
    // exactly the 40x3 image. The sixth string covers image pixels 15 to 20 and so crosses the
    // picture's edge after pixel 16.
    for (ULONG c = 6; c <= 19; ++c) codes.push_back(c);
    codes.push_back(5);
    ReadResult r;
    ReadFile(GifFile().Screen(20, 2, kGlobal4).Image(3, 1, 40, 3, 2, SubBlocks(PackCodes(codes, 2))).Trailer().b, &r);
    ASSERT_EQ(r.rc, 0);
    Bytes expected(40, 0);
    // The image starts at row 1, column 3, which is index 20 + 3. The 17 pixels up to the end of
    // that row are set. The image's other two rows fall below the picture, and nothing may wrap
    // round to the start of a row.
    std::fill(expected.begin() + 23, expected.end(), 1);
    EXPECT_EQ(r.Rows(), expected);
}

TEST(GifRead, LocalTablesShareOnePalette) {
    // No global table: the first image's colours in local order, the second reuses the shared
    // ones and appends the new one; pixels outside both images stay 0.
    const Colours first = {{10, 20, 30}, {40, 50, 60}};
    // Against the shared palette these entries map to 1, 2, 0 and 1, so pixels 0, 1, 2 come out as
    // 1, 2, 0. The last entry repeats a colour to fill the table to a power of two and must not
    // add a fourth palette entry.
    const Colours second = {{40, 50, 60}, {70, 80, 90}, {10, 20, 30}, {40, 50, 60}};
    ReadResult r;
    ReadFile(GifFile()
                 .Screen(3, 2)
                 .Pixels(0, 0, 2, 1, {1, 0}, first)
                 .Pixels(0, 1, 3, 1, {0, 1, 2}, second)
                 .Trailer()
                 .b,
             &r);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.pbmd->bmp2.cclrUsed, 3u);
    EXPECT_EQ(r.PaletteEntry(0), first[0]);
    EXPECT_EQ(r.PaletteEntry(1), first[1]);
    EXPECT_EQ(r.PaletteEntry(2), second[1]);
    EXPECT_EQ(r.Rows(), (Bytes{1, 0, 0,  //
                               1, 2, 0}));
}

TEST(GifRead, LocalColoursPastTheFullPaletteGoToTheNearestEntry) {
    Colours global(256);
    // 256 global colours leave no room to append, so a local colour has to be mapped to an entry
    // that is already there.
    for (ULONG i = 0; i < 256; ++i) global[i] = {(BYTE)i, (BYTE)i, (BYTE)i};
    global[200] = {0, 0, 0};  // black twice: the tie goes to the higher entry
    const Colours local = {{3, 3, 2}, {0, 0, 1}, {5, 5, 5}, {255, 0, 0}};
    ReadResult r;
    ReadFile(GifFile().Screen(4, 1, global).Pixels(0, 0, 4, 1, {0, 1, 2, 3}, local).Trailer().b, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.pbmd->bmp2.cclrUsed, 256u);
    // By squared distance (3,3,2) is 1 away from grey 3 and 2 away from grey 2.
    EXPECT_EQ(r.Pixel(0, 0), 3);
    // (0,0,1) is 1 away from black and 2 from grey 1. Black stands at entries 0 and 200, and the
    // higher one is expected.
    EXPECT_EQ(r.Pixel(1, 0), 200);
    EXPECT_EQ(r.Pixel(2, 0), 5);
    // The squared distance (255 - g)^2 + 2g^2 is smallest where 3g = 255, at g = 85.
    EXPECT_EQ(r.Pixel(3, 0), 85);  // (255,0,0) is nearest to grey 85
}

TEST(GifRead, FileWithoutAnyTableGetsBlackAndWhite) {
    ReadResult r;
    ReadFile(GifFile().Screen(2, 1).Pixels(0, 0, 2, 1, {1, 0}).Trailer().b, &r);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.pbmd->bmp2.cclrUsed, 2u);
    EXPECT_EQ(r.PaletteEntry(0), (Colour{0, 0, 0}));
    // Entry 0 is black and entry 1 white, and the pixel indices are kept as the file gives them.
    EXPECT_EQ(r.PaletteEntry(1), (Colour{255, 255, 255}));
    EXPECT_EQ(r.Rows(), (Bytes{1, 0}));
}

TEST(GifRead, ExtensionsAreSkippedWhateverTheirLabel) {
    // A reader that looked for the next block inside the payload, instead of stepping over it by
    // sub-block lengths, would take these bytes for images. The lengths here are 255 and 45.
    Bytes payload(300, 0x2C);  // spans two sub-blocks and looks like image introducers
    ReadResult r;
    ReadFile(GifFile()
                 .Screen(2, 1, kGlobal4)
                 .Extension(0xF9, {1, 0, 0, 0})
                 .Extension(0x42, payload)
                 .Pixels(0, 0, 2, 1, {3, 2})
                 .Extension(0xFE, {})
                 .Trailer()
                 .b,
             &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.Rows(), (Bytes{3, 2}));
}

// Rows in the order an interlaced file stores them.
Bytes InterlacedOrder(const Bytes& pixels, ULONG cx, ULONG cy) {
    Bytes out;
    // First row and step of each pass. Five rows are stored in the order 0, 4, 2, 1, 3, and a pass
    // whose first row is at or past cy adds nothing.
    const ULONG passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (auto& pass : passes)
        for (ULONG y = pass[0]; y < cy; y += pass[1])
            out.insert(out.end(), pixels.begin() + y * cx, pixels.begin() + (y + 1) * cx);
    return out;
}

TEST(GifRead, InterlacedImagesMatchTheirSequentialEquivalent) {
    // Heights 1 to 4 leave one or more passes empty. 5 is the first height with a row in the
    // second pass, 9 gives the first pass a second row and 17 a third.
    for (USHORT cy : {1, 2, 3, 4, 5, 9, 17}) {
        const USHORT cx = 3;
        Bytes pixels(cx * cy);
        // Neighbouring rows differ, so a row put one place off shows: row 0 is 0 3 2 and row 1 is
        // 2 1 0.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (BYTE)((i * 7 + i / cx) % 4);
        Bytes stream = SubBlocks(PackCodes(RootCodes(InterlacedOrder(pixels, cx, cy), 2), 2));
        ReadResult r;
        // The empty braces stand for no local table, and the last argument marks the image as
        // interlaced.
        ReadFile(GifFile().Screen(cx, cy, kGlobal4).Image(0, 0, cx, cy, 2, stream, {}, true).Trailer().b, &r);
        ASSERT_EQ(r.rc, 0) << cy;
        EXPECT_EQ(r.Rows(), pixels) << "rows " << cy;
    }
}

TEST(GifRead, CodesStraddleSubBlocksAndRepeatTheirOwnString) {
    // m = 2: clear 4, end 5. Code 6 and 7 are each used while being defined: 1, 11, 111; then
    // 6 again (11) and the root 2. One-byte sub-blocks make every code straddle a boundary.
    const Bytes expected = {1, 1, 1, 1, 1, 1, 1, 1, 2};
    // The first four codes take 3 bits. Defining code 7 moves the next free code to 8, so the last
    // three take 4 bits. That is 24 bits, or three bytes with no padding.
    const Bytes codes = PackCodes({4, 1, 6, 7, 6, 2, 5}, 2);
    // The same three bytes are stored as three sub-blocks, as two of 2 and 1 bytes, and as a
    // single one.
    for (size_t cbBlock : {1, 2, 255}) {
        ReadResult r;
        ReadFile(GifFile().Screen(9, 1, kGlobal4).Image(0, 0, 9, 1, 2, SubBlocks(codes, cbBlock)).Trailer().b, &r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.Rows(), expected) << cbBlock;
    }
}

TEST(GifRead, FullDictionaryKeepsTwelveBitCodesUntilAClear) {
    // 6000 root codes: the dictionary fills at 4096 and the rest come at 12 bits without a clear;
    // then a clear and a few codes at the starting width again.
    Bytes pixels(6000);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (BYTE)(i * 31 % 251);
    // Each root after the first defines one entry, so the 3838 entries from 258 to 4095 are used
    // up after 3839 roots. The other 2161 roots must define nothing and leave the width at 12
    // bits.
    std::vector<ULONG> codes = RootCodes(pixels, 8);
    codes.pop_back();
    // The end code taken off above comes back after the second clear. There 7 and 7 define 258 as
    // the pair 7 7, so the three codes give four pixels. A dictionary that survived the clear
    // would give other pixels for 258.
    codes.insert(codes.end(), {256, 7, 7, 258, 257});
    Bytes expected = pixels;
    expected.insert(expected.end(), {7, 7, 7, 7});
    Colours grey(256);
    for (ULONG i = 0; i < 256; ++i) grey[i] = {(BYTE)i, (BYTE)i, (BYTE)i};
    ReadResult r;
    ReadFile(GifFile().Screen(6004, 1, grey).Image(0, 0, 6004, 1, 8, SubBlocks(PackCodes(codes, 8))).Trailer().b, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.Rows(), expected);
}

TEST(GifRead, DataThatStopsKeepsWhatWasDecoded) {
    // Screen and table take 25 bytes, the descriptor 10, the code size 1; the codes clear, 1, 2,
    // 3, 1, end fill the three data bytes at 37.
    const Bytes full = GifFile().Screen(4, 1, kGlobal4).Pixels(0, 0, 4, 1, {1, 2, 3, 1}).b;
    auto cut = [&](size_t cb) { return Bytes(full.begin(), full.begin() + cb); };
    // Byte 40, the sub-block terminator, is left off, and the length byte at 36 then claims 200
    // data bytes where 3 remain.
    Bytes longer = cut(40);
    longer[36] = 200;
    Bytes stray = full;
    // The 0x00 starts no block, and the 0x2C opens a descriptor that the file ends inside. Neither
    // may disturb the image already decoded.
    stray.insert(stray.end(), {0x00, 0x2C, 0x3B});
    // Six roots without an end code fill exactly three bytes; the rest of the row stays as it was.
    const Bytes six = SubBlocks(PackCodes({4, 1, 2, 1, 2, 1, 2}, 2));
    Bytes sixThenFill = {1, 2, 1, 2, 1, 2};
    // The 26 pixels without codes are expected to show the background, index 3 in that case.
    sixThenFill.resize(32, 3);
    Bytes sixOverOnes(32, 1);
    std::fill_n(sixOverOnes.begin(), 6, 2);
    // Codes 4, 3, 3 take nine bits, which leaves seven zero bits in the second byte. They read as
    // a 3-bit 0, which defines entry 7 and widens the codes, and then as a 4-bit 0. That is where
    // the two extra zero pixels come from. In the case with the extension, its bytes follow the
    // terminator and must not be read as further codes.
    struct Case {
        const char* what;
        Bytes file;
        Bytes expected;
    } cases[] = {
        {"wide row cut", GifFile().Screen(32, 1, kGlobal4, 3).Image(0, 0, 32, 1, 2, six).b, sixThenFill},
        {"wide row cut over an earlier image",
         GifFile()
             .Screen(32, 1, kGlobal4)
             .Pixels(0, 0, 32, 1, Bytes(32, 1))
             .Image(0, 0, 32, 1, 2, SubBlocks(PackCodes({4, 2, 2, 2, 2, 2, 2}, 2)))
             .b,
         sixOverOnes},
        {"no trailer", full, {1, 2, 3, 1}},
        {"stray bytes after the image", stray, {1, 2, 3, 1}},
        {"stream cut after the first pixel", cut(38), {1, 0, 0, 0}},
        {"sub-block longer than the file", longer, {1, 2, 3, 1}},
        {"no end code", GifFile().Screen(4, 1, kGlobal4).Image(0, 0, 4, 1, 2, SubBlocks(PackCodes({4, 3, 3}, 2))).b,
         {3, 3, 0, 0}},
        {"no end code before the terminator (the padding bits give two more pixels)",
         GifFile()
             .Screen(8, 1, kGlobal4, 1)
             .Image(0, 0, 8, 1, 2, SubBlocks(PackCodes({4, 3, 3}, 2)))
             .Extension(0x01, {0xFF, 0x92, 0x24})
             .Trailer()
             .b,
         {3, 3, 0, 0, 1, 1, 1, 1}},
        {"descriptor cut", cut(30), {0, 0, 0, 0}},
        {"code size missing", cut(36), {0, 0, 0, 0}},
        {"local table cut", GifFile().Screen(4, 1, kGlobal4).Raw({0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0x81, 1, 2}).b,
         {0, 0, 0, 0}},
        {"extension cut", GifFile().Screen(4, 1, kGlobal4).Raw({0x21, 0xF9, 4, 1}).b, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ReadResult r;
        ReadFile(c.file, &r);
        // Once the screen and its global table are complete, a file that merely stops is a
        // success. A cut before that point, or a code that cannot be valid, is an error in the
        // next test.
        ASSERT_EQ(r.rc, 0) << c.what;
        EXPECT_EQ(r.Rows(), c.expected) << c.what;
    }
}

TEST(GifRead, MalformedFilesAreRefusedWithoutTouchingTheOutputs) {
    const Bytes screen = GifFile().Screen(4, 1, kGlobal4).b;
    // The codes are packed for a minimum code size of 2 whatever m says, so the cases with 0 and
    // 12 change the code size byte and nothing else in the stream.
    auto image = [&](BYTE m, const std::vector<ULONG>& codes, const Colours& local = {}, USHORT cx = 4) {
        return GifFile().Screen(4, 1, kGlobal4).Image(0, 0, cx, 1, m, SubBlocks(PackCodes(codes, 2)), local).Trailer().b;
    };
    // After codes 4 and 1 the next free code is 6, so 7 is refused where 6 would be the string
    // being defined. Straight after a clear, or at the start of a stream, there is no previous
    // string, and 6 is refused as well. Two-entry tables allow pixels 0 and 1, so 2 and 3 are
    // refused even though they are roots.
    struct Case {
        const char* what;
        Bytes file;
        LONG rc;
    } cases[] = {
        {"header cut", Bytes(screen.begin(), screen.begin() + 12), ERR_INTEGRITY},
        {"global table cut", Bytes(screen.begin(), screen.end() - 1), ERR_INTEGRITY},
        {"zero screen width", GifFile().Screen(0, 5, kGlobal4).Trailer().b, ERR_INTEGRITY},
        {"zero screen height", GifFile().Screen(5, 0).Trailer().b, ERR_INTEGRITY},
        {"zero image width", image(2, {4, 1, 5}, {}, 0), ERR_INTEGRITY},
        {"minimum code size 0", image(0, {4, 1, 5}), ERR_INTEGRITY},
        {"minimum code size 12", image(12, {4, 1, 5}), ERR_INTEGRITY},
        {"code above the next free code", image(2, {4, 1, 7, 5}), ERR_INTEGRITY},
        {"first code after a clear is no root", image(2, {4, 1, 2, 4, 6, 5}), ERR_INTEGRITY},
        {"first code of the stream is no root", image(2, {6, 5}), ERR_INTEGRITY},
        {"pixel above the local table", image(2, {4, 1, 2, 5}, {{1, 1, 1}, {2, 2, 2}}), ERR_INTEGRITY},
        {"pixel above the global table", GifFile().Screen(4, 1, {{0, 0, 0}, {9, 9, 9}}).Pixels(0, 0, 4, 1, {0, 1, 3, 0}).b,
         ERR_INTEGRITY},
        {"screen too large for a block", GifFile().Screen(65535, 65535).Trailer().b, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        // The file lies in a larger zeroed buffer while its own size is passed, so the verdict has
        // to come from that size and not from the bytes behind it.
        Bytes buffer(4096, 0);
        std::copy(c.file.begin(), c.file.end(), buffer.begin());
        // The made-up pointer and the 77 are markers that are compared and never dereferenced
        // here. They show that a failing call leaves both outputs as they were, which a null start
        // value could not tell from a reset.
        PBITMAPDATAHEADER pbmd = reinterpret_cast<PBITMAPDATAHEADER>(0x1234);
        ULONG idFormat = 77;
        EXPECT_EQ(ReadGIF(buffer.data(), (ULONG)c.file.size(), &pbmd, &idFormat), c.rc) << c.what;
        EXPECT_EQ(pbmd, reinterpret_cast<PBITMAPDATAHEADER>(0x1234)) << c.what;
        EXPECT_EQ(idFormat, 77u) << c.what;
    }
}

TEST(GifRead, ClearCodesAndAnEndRightAfterAClearAreAccepted) {
    ReadResult r;
    // The codes are clear, clear, 2, clear, 3, clear, end. After a clear an end code is allowed
    // although it is no root. Two pixels result, and the third keeps background 0.
    ReadFile(GifFile().Screen(3, 1, kGlobal4).Image(0, 0, 3, 1, 2, SubBlocks(PackCodes({4, 4, 2, 4, 3, 4, 5}, 2))).b, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.Rows(), (Bytes{2, 3, 0}));
}

}  // namespace
