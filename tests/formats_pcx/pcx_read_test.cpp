/*
 * Feeds PCX files built in memory to ReadPCX and checks the palette, the pixels and the refusals
 * that come back. A test fills a PcxHeader, turns it into 128 bytes with MakeHeader, appends line
 * data and, for one palette source, a trailing palette, then reads the file into a ReadResult.
 * CodePlanes is the tests' own encoder: it works from a pixel function that the layout test
 * evaluates again for the expected values. Tests that expect success assert a zero result code
 * before they touch the block, as a failed read leaves none to look at.
 */
#include "pcx_fixture.h"

namespace {

// A literal byte of coded data: values with both top bits set need a run of one.
void Literal(Bytes& b, BYTE v) {
    // 0xC0 and above would be taken as a run count, so 0xC5 is coded as C1 C5, while 0xBF stands
    // for itself.
    if (v >= 0xC0)
        b.push_back(0xC1);
    b.push_back(v);
}

// Coded lines for a picture whose pixel (x, y) has index fnIndex(x, y), split into planes of
// cBits bits as the format lays them out: plane p holds bits p x cBits upward.
template <typename F>
Bytes CodePlanes(const PcxHeader& h, F fnIndex) {
    Bytes data;
    ULONG mask = (1u << h.cBits) - 1;
    for (ULONG y = 0; y < h.cy; y++)
        for (ULONG p = 0; p < h.cPlanes; p++) {
            // Zero-filled to the full cbLine, so bytes beyond the last pixel are coded as padding
            // and the next plane starts on its own line.
            Bytes line(h.cbLine, 0);
            for (ULONG x = 0; x < h.cx; x++) {
                // With 1-bit planes, index 10 (binary 1010) gives 0, 1, 0, 1 to planes 0 to 3.
                ULONG value = (fnIndex(x, y) >> (p * h.cBits)) & mask;
                // Pixels are packed from the high bit down and may straddle bytes: at 3 bits,
                // pixel 2 takes bits 6, 7 and 8, the last of them in the next byte.
                ULONG bit = x * h.cBits;
                for (ULONG k = 0; k < h.cBits; k++, bit++)
                    if (value >> (h.cBits - 1 - k) & 1)
                        line[bit / 8] |= (BYTE)(0x80 >> (bit % 8));
            }
            for (BYTE v : line)
                Literal(data, v);
        }
    return data;
}

// Zero lies below 0xC0, so these bytes are valid coded data as they stand, one for each decoded
// byte.
Bytes ZeroLines(const PcxHeader& h) { return Bytes(size_t(h.cPlanes) * h.cbLine * h.cy, 0); }

// RGB2 is initialised in the order blue, green, red, so the arguments are turned round here.
RGB2 Rgb(BYTE r, BYTE g, BYTE b) { return RGB2{b, g, r, 0}; }

enum class Source { BlackWhite, Standard16, Header, Trailer };

struct PaletteCase {
    const char* name;
    BYTE bVersion, cBits, cPlanes;
    ULONG cColors;
    Source source;
};

class PcxPalette : public testing::TestWithParam<PaletteCase> {};

TEST_P(PcxPalette, ComesFromTheSourceItsVersionAndDepthSelect) {
    const PaletteCase& c = GetParam();
    PcxHeader h{.bVersion = c.bVersion, .cBits = c.cBits, .cPlanes = c.cPlanes, .cx = 1, .cy = 1, .cbLine = 2};
    Bytes file = MakeHeader(h);
    // The two palettes differ in every entry compared (green is 100 + i in one, i in the other),
    // so colours taken from the wrong place show up.
    auto headerEntry = [](ULONG i) { return Rgb(BYTE(10 + i), BYTE(100 + i), BYTE(200 + i)); };
    auto trailerEntry = [](ULONG i) { return Rgb(BYTE(255 - i), BYTE(i), 7); };
    // The header palette is filled in for all cases, including those that must ignore it. It takes
    // bytes 16 to 63, three for each entry.
    for (ULONG i = 0; i < 16; i++) {
        RGB2 e = headerEntry(i);
        file[16 + 3 * i] = e.bRed, file[17 + 3 * i] = e.bGreen, file[18 + 3 * i] = e.bBlue;
    }
    Append(file, ZeroLines(h));
    if (c.source == Source::Trailer) {
        // The trailer is the marker 0x0C and 256 triplets, 769 bytes that must be the last of the
        // file.
        file.push_back(0x0C);
        for (ULONG i = 0; i < 256; i++) {
            RGB2 e = trailerEntry(i);
            file.insert(file.end(), {e.bRed, e.bGreen, e.bBlue});
        }
    }
    ReadResult r;
    ReadWith(ReadPCX, file, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.idFormat, (ULONG)FMT_PCX);
    ASSERT_EQ(r.pbmd->bmp2.cclrUsed, c.cColors);
    // Bounds the loop by the table that is compared: 2 entries for black and white, 4 for the
    // two-bit header case, 16 for the standard colours, 256 for the trailer.
    ULONG cCheck = c.source == Source::Standard16 ? 16 : std::min<ULONG>(c.cColors, 16);
    if (c.source == Source::Trailer)
        cCheck = 256;
    for (ULONG i = 0; i < cCheck; i++) {
        RGB2 expected = c.source == Source::BlackWhite ? argbBlackWhite[i]
                        : c.source == Source::Standard16 ? argbStandard16[i]
                        : c.source == Source::Header ? headerEntry(i)
                                                     : trailerEntry(i);
        EXPECT_TRUE(SameColour(r.pbmd->argbColor[i], expected)) << "entry " << i;
    }
}

// The two four-plane cases differ only in their version byte: version 3 must ignore the header
// palette that version 2 uses.
INSTANTIATE_TEST_SUITE_P(Versions, PcxPalette, testing::Values(
    PaletteCase{"OneBitIgnoresHeaderPalette", 5, 1, 1, 2, Source::BlackWhite},
    PaletteCase{"OneBitVersion3IsStillBlackWhite", 3, 1, 1, 2, Source::BlackWhite},
    PaletteCase{"Version3FourPlanesStandard", 3, 1, 4, 16, Source::Standard16},
    PaletteCase{"Version2FourPlanesHeader", 2, 1, 4, 16, Source::Header},
    PaletteCase{"Version0TwoBitsHeader", 0, 2, 1, 4, Source::Header},
    PaletteCase{"Version5EightBitsTrailer", 5, 8, 1, 256, Source::Trailer}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase {
    const char* name;
    BYTE cBits, cPlanes;
    USHORT cx, cbLine;
};

class PcxLayout : public testing::TestWithParam<LayoutCase> {};

// Every plane starts at its own first byte, whatever the width; the first line is the top row.
TEST_P(PcxLayout, PixelsAreAssembledFromAllPlanes) {
    const LayoutCase& c = GetParam();
    // Version 2 lets the 8-bit cases end with their last line; version 5 would call for a trailing
    // palette.
    PcxHeader h{.bVersion = 2, .cBits = c.cBits, .cPlanes = c.cPlanes, .cx = c.cx, .cy = 3, .cbLine = c.cbLine};
    ULONG cColors = 1u << (c.cBits * c.cPlanes);
    // 7 and 5 are odd and cColors is a power of two, so neighbouring pixels differ both along a
    // row and between rows, and a shifted column or flipped picture is noticed.
    auto index = [&](ULONG x, ULONG y) { return (x * 7 + y * 5 + 3) % cColors; };
    Bytes file = MakeHeader(h);
    Append(file, CodePlanes(h, index));
    ReadResult r;
    ReadWith(ReadPCX, file, &r);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.pbmd->bmp2.cx, c.cx);
    ASSERT_EQ(r.pbmd->bmp2.cy, 3u);
    for (ULONG y = 0; y < 3; y++)
        for (ULONG x = 0; x < c.cx; x++)
            ASSERT_EQ(r.Pixel(x, y), index(x, y)) << "x " << x << " y " << y;
}

// Some lines are longer than the pixels need: 3 pixels of 1 bit fill one byte of 4, and 11 pixels
// of 3 bits take 33 bits, 5 bytes of 6. A reader that derived the line length from the width would
// lose its place.
INSTANTIATE_TEST_SUITE_P(Depths, PcxLayout, testing::Values(
    LayoutCase{"OnePlaneOneBit", 1, 1, 13, 2},
    LayoutCase{"FourPlanesOneBitOddWidth", 1, 4, 10, 2},
    LayoutCase{"FourPlanesWideLines", 1, 4, 3, 4},
    LayoutCase{"OnePlaneTwoBits", 2, 1, 5, 2},
    LayoutCase{"TwoPlanesTwoBits", 2, 2, 7, 2},
    LayoutCase{"OnePlaneFourBits", 4, 1, 9, 6},
    LayoutCase{"OnePlaneThreeBits", 3, 1, 11, 6},
    LayoutCase{"OnePlaneEightBitsOddWidth", 8, 1, 5, 6},
    LayoutCase{"LongEightBitLines", 8, 1, 613, 614},
    LayoutCase{"LongFourPlaneLines", 1, 4, 1500, 188}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PcxRuns, ZeroCountRunWritesNothingAndRunsFillTheLine) {
    PcxHeader h{.bVersion = 2, .cx = 4, .cy = 1, .cbLine = 4};
    Bytes file = MakeHeader(h);
    // C0 55 is a run of no bytes, yet its value byte must still be consumed. C3 07 then gives
    // three sevens and C1 C9 the last pixel: 7, 7, 7, C9.
    Append(file, {0xC0, 0x55, 0xC3, 0x07, 0xC1, 0xC9});
    ReadResult r;
    ReadWith(ReadPCX, file, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.Pixel(0, 0), 7);
    EXPECT_EQ(r.Pixel(2, 0), 7);
    EXPECT_EQ(r.Pixel(3, 0), 0xC9);
}

struct RefusalCase {
    const char* name;
    PcxHeader header;
    Bytes data;       // appended after the header
    ULONG cbFile;     // 0: header and data as they are; otherwise the file is cut to this size
    LONG rc;
};

class PcxRefusal : public testing::TestWithParam<RefusalCase> {};

// Bytes after the end of the file would make every line complete: the reader must not use them.
TEST_P(PcxRefusal, IsReportedAndWritesNoOutParameter) {
    const RefusalCase& c = GetParam();
    Bytes file = MakeHeader(c.header);
    Append(file, c.data);
    // Used to cut the file inside its 128-byte header, which MakeHeader builds in full.
    if (c.cbFile)
        file.resize(c.cbFile);
    ReadResult r;
    // Start values the reader must leave alone; any other value afterwards means a refused read
    // wrote its results.
    r.pbmd = nullptr;
    r.idFormat = 99;
    ReadWith(ReadPCX, file, &r, 0x01);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.pbmd, nullptr);
    EXPECT_EQ(r.idFormat, 99u);
}

// Fields not named keep the PcxHeader defaults: version 5, 8 bits, one plane. The depth cases
// carry complete data, so only the depth can be the reason. 17 pixels of 1 bit need 3 bytes where
// the line has 2. C4 07 would fill both 2-byte lines exactly, but a run may not cross a line end.
// A cx of 0 with xMin 5 puts the right edge at 4.
INSTANTIATE_TEST_SUITE_P(Inconsistent, PcxRefusal, testing::Values(
    RefusalCase{"ThreePlanesOfEightBits", {.cBits = 8, .cPlanes = 3, .cx = 2, .cy = 1, .cbLine = 2}, Bytes(6, 0), 0, ERR_UNSUPPORTED},
    RefusalCase{"FourPlanesOfFourBits", {.cBits = 4, .cPlanes = 4, .cx = 2, .cy = 1, .cbLine = 2}, Bytes(8, 0), 0, ERR_UNSUPPORTED},
    RefusalCase{"LineShorterThanWidth", {.cBits = 8, .cx = 10, .cy = 1, .cbLine = 8}, Bytes(10, 0), 0, ERR_INTEGRITY},
    RefusalCase{"OneBitLineShorterThanWidth", {.cBits = 1, .cx = 17, .cy = 1, .cbLine = 2}, Bytes(4, 0), 0, ERR_INTEGRITY},
    RefusalCase{"ZeroBytesPerLine", {.cBits = 8, .cx = 1, .cy = 1, .cbLine = 0}, Bytes(2, 0), 0, ERR_INTEGRITY},
    RefusalCase{"ZeroBits", {.cBits = 0, .cx = 1, .cy = 1, .cbLine = 2}, Bytes(2, 0), 0, ERR_INTEGRITY},
    RefusalCase{"ZeroPlanes", {.cBits = 8, .cPlanes = 0, .cx = 1, .cy = 1, .cbLine = 2}, Bytes(2, 0), 0, ERR_INTEGRITY},
    RefusalCase{"RunOverflowsItsLine", {.bVersion = 2, .cx = 2, .cy = 2, .cbLine = 2}, {0xC3, 0x07, 0x00}, 0, ERR_INTEGRITY},
    RefusalCase{"RunDoesNotContinueIntoNextLine", {.bVersion = 2, .cx = 2, .cy = 2, .cbLine = 2}, {0xC4, 0x07}, 0, ERR_INTEGRITY},
    RefusalCase{"DataEndsBeforeLastLine", {.bVersion = 2, .cx = 2, .cy = 3, .cbLine = 2}, Bytes(4, 0), 0, ERR_INTEGRITY},
    RefusalCase{"DataEndsInsideARun", {.bVersion = 2, .cx = 2, .cy = 1, .cbLine = 2}, {0xC2}, 0, ERR_INTEGRITY},
    RefusalCase{"FileShorterThanHeader", {.cx = 1, .cy = 1, .cbLine = 2}, {}, 100, ERR_INTEGRITY},
    RefusalCase{"RightEdgeLeftOfLeftEdge", {.cx = 0, .cy = 1, .cbLine = 2, .xMin = 5}, Bytes(2, 0), 0, ERR_INTEGRITY},
    RefusalCase{"Version5NoRoomForPalette", {.cx = 1, .cy = 1, .cbLine = 2}, Bytes(2, 0), 0, ERR_INTEGRITY},
    RefusalCase{"HugePictureFromFewBytes", {.bVersion = 2, .cBits = 8, .cx = 65535, .cy = 65535, .cbLine = 65535}, Bytes(64, 0), 0, ERR_INTEGRITY}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
