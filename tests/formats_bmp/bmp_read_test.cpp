// The BMP readers on fixtures built byte by byte: variants, depths, run-length data, and every
// malformed input refused without reading or writing outside the buffers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "block_fixture.h"
#include "bmp_fixture.h"
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

using namespace bmpfix;

namespace {

// Builds BMP files in memory from a Picture and a Layout, hands them to the BMP readers and
// compares what comes back. Read calls the reader, checks the fixed header values of the block and
// moves the outcome into a ReadResult, so the tests free nothing themselves. Tests of valid files
// compare the result with the picture that went in. Tests of malformed ones patch or cut a
// finished file and look at the return code. The run-length tests pass their own code bytes to
// BuildFile in place of packed rows.
struct ReadResult {
    LONG rc = 0;
    ULONG idFormat = 0;
    Picture pic;
};

// Reads the bytes the way IMPORTBITMAP hands them over.
ReadResult Read(const Bytes& file) {
    PBYTE pb = ImporterBuffer(file);
    PBITMAPDATAHEADER pbmd = nullptr;
    ReadResult r;
    // The second signature byte picks the reader: the 'A' of "BA" goes to ReadBitmapArray,
    // anything else to ReadBMP. A test file therefore needs at least two bytes.
    r.rc = pb[1] == 'A' ? ReadBitmapArray(pb, (ULONG)file.size(), &pbmd, &r.idFormat)
                        : ReadBMP(pb, (ULONG)file.size(), &pbmd, &r.idFormat);
    if (r.rc == 0) {
        // Whatever the depth of the file, the block has a 64-byte header and 8 bits per pixel, so
        // one comparison of pixel bytes serves 1, 4 and 8 bits alike.
        EXPECT_EQ(pbmd->bmp2.cbFix, 64u);
        EXPECT_EQ(pbmd->bmp2.cBitCount, 8u);
        r.pic = FromBlock(pbmd);
        DosFreeMem(pbmd);
    } else {
        // Only the success branch frees the block, so a reader that failed and still stored one
        // would leak it here.
        EXPECT_EQ(pbmd, nullptr) << "a failing reader stores no block";
    }
    DosFreeMem(pb);
    return r;
}

// The ASSERT lines leave this helper, not the calling test. They stop it before the palette loop,
// which would otherwise index past the end of a shorter got.palette.
void ExpectSamePicture(const Picture& got, const Picture& want) {
    ASSERT_EQ(got.cx, want.cx);
    ASSERT_EQ(got.cy, want.cy);
    ASSERT_EQ(got.palette.size(), want.palette.size());
    for (size_t i = 0; i < want.palette.size(); i++)
        EXPECT_EQ(PaletteValue(got.palette[i]), PaletteValue(want.palette[i])) << "palette entry " << i;
    EXPECT_EQ(got.pixels, want.pixels);
}

}  // namespace

// None of these widths fills its last 32 bits, so each file has row padding to drop: 33 pixels at
// 1 bit take 8 bytes, 3 pixels at 4 bits take 4.
TEST(BmpRead, UncompressedDepthsOfEveryVariant) {
    struct Case { Variant variant; uint32_t cBits, cx, cy; ULONG idFormat; };
    const Case cases[] = {
        {Variant::OS2v1, 1, 1, 3, FMT_OS2BMP1},   // width 1: source rows of 4 bytes
        {Variant::OS2v1, 4, 9, 2, FMT_OS2BMP1},   {Variant::OS2v1, 8, 5, 3, FMT_OS2BMP1},
        {Variant::OS2v2, 1, 33, 2, FMT_OS2BMP2},  {Variant::OS2v2, 4, 7, 4, FMT_OS2BMP2},
        {Variant::OS2v2, 8, 6, 2, FMT_OS2BMP2},   {Variant::Windows, 1, 31, 3, FMT_WINBMP},
        {Variant::Windows, 4, 3, 5, FMT_WINBMP},  {Variant::Windows, 8, 13, 4, FMT_WINBMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << (int)c.variant << " bits " << c.cBits << " cx " << c.cx);
        // The picture gets as many colours as the depth can index, 16 at 4 bits, because an OS/2
        // 1.x header has no colour count and the reader must derive it from the depth.
        const Picture pic = Pattern(c.cx, c.cy, 1u << c.cBits);
        Layout lay;
        lay.variant = c.variant;
        lay.cBits = c.cBits;
        const ReadResult r = Read(BuildFile(pic, lay, PackRows(pic, c.cBits)));
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.idFormat, c.idFormat);
        ExpectSamePicture(r.pic, pic);
    }
}

TEST(BmpRead, ColourCountFromHeaderOrDepth) {
    const Picture pic = Pattern(4, 2, 5);
    Layout lay;
    lay.variant = Variant::OS2v2;
    lay.cBits = 4;
    // A count in the header wins over the depth: 5 entries are read although 4 bits could index
    // 16.
    lay.cclrUsed = 5;
    ReadResult r = Read(BuildFile(pic, lay, PackRows(pic, 4)));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.pic.palette.size(), 5u);

    // A count of 0 stands for the full 1 << 4 = 16 colours. The picture has 5, so cTableEntries
    // asks for a table of the length the reader will expect.
    lay.cclrUsed = 0;
    lay.cTableEntries = 16;
    r = Read(BuildFile(pic, lay, PackRows(pic, 4)));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.pic.palette.size(), 16u);
}

TEST(BmpRead, ShortOS2HeaderKeepsDefaults) {
    // cbFix 16: only cbFix, cx, cy, cPlanes and cBitCount; the table follows at offset 30.
    const Picture pic = Pattern(5, 3, 16);
    Layout lay;
    lay.variant = Variant::OS2v2;
    lay.cBits = 4;
    lay.cbFix = 16;
    const Bytes file = BuildFile(pic, lay, PackRows(pic, 4));
    // Checks the fixture before the reader: 14 bytes of file header and 16 of information header
    // put the table at 30, and 16 entries of 4 bytes put the pixels at 94.
    ASSERT_EQ(Get32(file, 10), 30u + 16 * 4);
    const ReadResult r = Read(file);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.idFormat, (ULONG)FMT_OS2BMP2);
    ExpectSamePicture(r.pic, pic);
}

TEST(BmpRead, NegativeHeightIsReadTopDown) {
    for (uint32_t cBits : {1u, 4u, 8u}) {
        SCOPED_TRACE(cBits);
        const Picture pic = Pattern(6, 4, 1u << cBits);
        Layout lay;
        lay.cBits = cBits;
        // The height goes in negative and PackRows is asked for the other row order. The reader
        // has to undo that order, since its result is compared with the same kind of Picture as in
        // the bottom-up tests.
        lay.lHeightSign = -1;
        const ReadResult r = Read(BuildFile(pic, lay, PackRows(pic, cBits, true)));
        ASSERT_EQ(r.rc, 0);
        ExpectSamePicture(r.pic, pic);
    }
}

TEST(BmpRead, UnsupportedVariantsGiveMinus3) {
    const Picture pic = Pattern(4, 4, 2);
    const Bytes rows = PackRows(pic, 1);
    // The tweak patches the finished file, so table and rows still fit the 1-bit header they were
    // built for. Offsets count from the start of the file, where the information header begins at
    // 14: planes at 26, depth at 28, compression at 30, colour count at 46.
    auto windows = [&](auto tweak) {
        Layout lay;
        lay.cBits = 1;
        Bytes f = BuildFile(pic, lay, rows);
        tweak(f);
        return f;
    };
    // Offsets 58 and 70 need this variant: a 40-byte Windows header ends at 54, the 64-byte OS/2
    // 2.x header at 78.
    auto os2v2 = [&](auto tweak) {
        Layout lay;
        lay.variant = Variant::OS2v2;
        lay.cBits = 1;
        Bytes f = BuildFile(pic, lay, rows);
        tweak(f);
        return f;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"two planes", windows([](Bytes& f) { Put16(f, 26, 2); })},
        {"24 bits", windows([](Bytes& f) { Put16(f, 28, 24); })},
        {"2 bits", windows([](Bytes& f) { Put16(f, 28, 2); })},
        {"bit fields", windows([](Bytes& f) { Put32(f, 30, 3); })},
        {"300 colours", windows([](Bytes& f) { Put32(f, 46, 300); })},
        {"run-length data top-down", windows([](Bytes& f) { Put32(f, 30, 1); Put32(f, 22, (uint32_t)-4); })},
        {"header of 66 bytes", windows([](Bytes& f) { Put32(f, 14, 66); })},
        {"header of 108 bytes", windows([](Bytes& f) { Put32(f, 14, 108); })},
        {"recorded top-down", os2v2([](Bytes& f) { Put16(f, 58, 1); })},
        {"colour encoding", os2v2([](Bytes& f) { Put32(f, 70, 1); })},
        {"compression 4", os2v2([](Bytes& f) { Put32(f, 30, 4); })},
        {"OS/2 1.x 24 bits", [&] { Layout l; l.variant = Variant::OS2v1; l.cBits = 24; return BuildFile(pic, l, rows); }()},
    };
    // The reader must refuse the field before it measures the data. At 24 bits the 4 x 4 picture
    // would need 48 bytes of rows where the file has 16, yet the answer is ERR_UNSUPPORTED, not
    // ERR_INTEGRITY.
    for (const auto& [pszName, file] : cases) EXPECT_EQ(Read(file).rc, ERR_UNSUPPORTED) << pszName;
}

TEST(BmpRead, DataOutsideTheFileGivesMinus4) {
    const Picture pic = Pattern(8, 8, 256);
    Layout lay;
    const Bytes good = BuildFile(pic, lay, PackRows(pic, 8));
    // The untouched file reads, so each refusal below comes from its own change. It is 54 + 1024 +
    // 64 = 1142 bytes long, with the pixels at 1078.
    ASSERT_EQ(Read(good).rc, 0);
    auto tweaked = [&](auto tweak) { Bytes f = good; tweak(f); return f; };
    // Two cases catch sums made in 32 bits. Offset 0xFFFFFFF0 plus 64 bytes of rows wraps to 48,
    // and 0x7FFFFFFF rows of 8 bytes after offset 1078 wrap to 1070; both would seem to end inside
    // the 1142 bytes.
    const std::pair<const char*, Bytes> cases[] = {
        {"last row cut short", Bytes(good.begin(), good.end() - 1)},
        {"pixel offset past the end", tweaked([](Bytes& f) { Put32(f, 10, 0xFFFFFFF0); })},
        {"pixel offset wraps", tweaked([](Bytes& f) { Put32(f, 10, (uint32_t)f.size() - 8); })},
        {"colour table past the end", Bytes(good.begin(), good.begin() + 54 + 100)},
        {"information header cut", Bytes(good.begin(), good.begin() + 30)},
        {"no header size", Bytes(good.begin(), good.begin() + 16)},
        {"height beyond the data", tweaked([](Bytes& f) { Put32(f, 22, 0x7FFFFFFF); })},
        {"zero width", tweaked([](Bytes& f) { Put32(f, 18, 0); })},
        {"negative width", tweaked([](Bytes& f) { Put32(f, 18, (uint32_t)-8); })},
    };
    for (const auto& [pszName, file] : cases) EXPECT_EQ(Read(file).rc, ERR_INTEGRITY) << pszName;
}

TEST(BmpRead, PixelIndexBeyondTheColourCountGivesMinus4) {
    Picture pic = Pattern(5, 2, 6);
    Layout lay;
    lay.cclrUsed = 6;
    EXPECT_EQ(Read(BuildFile(pic, lay, PackRows(pic, 8))).rc, 0);
    // Six colours allow indexes 0 to 5, so 6 is the lowest one to refuse. Element 7 is a real
    // pixel, the third of the second row.
    pic.pixels[7] = 6;
    EXPECT_EQ(Read(BuildFile(pic, lay, PackRows(pic, 8))).rc, ERR_INTEGRITY);
    // Padding bytes hold no pixels and are not checked.
    pic.pixels[7] = 0;
    Bytes rows = PackRows(pic, 8);
    // A stored row is 5 pixels and 3 bytes of padding, so byte 5 is the first padding byte of the
    // first row.
    rows[5] = 200;
    EXPECT_EQ(Read(BuildFile(pic, lay, rows)).rc, 0);
}

// Run-length coded data: a picture cx x cy, the codes, and the pixels expected (bottom row first).
struct RleCase {
    const char* pszName;
    uint32_t cBits, cx, cy;
    // A pair of count and value is a run. After a zero byte, 0 ends the line, 1 ends the picture,
    // 2 is followed by a step right and a step up, and 3 or more starts a literal of that many
    // pixels, padded to an even number of bytes.
    Bytes codes;
    LONG rcExpected;
    // One index per pixel, without row padding; left empty where the file is refused.
    std::vector<uint8_t> pixels;
};

TEST(BmpRead, RunLengthData) {
    // A row may be coded up to its stored length, the width rounded up to 4 pixels at 8 bits and
    // to 8 at 4 bits, and pixels beyond the width are dropped. At width 3 a run of 4 is accepted
    // and a run of 5 refused. In the delta case the 1 goes to column 0 of row 0, the step leads to
    // column 2 of row 1 for the 2, and the end of line puts the 3 at column 0 of row 2.
    const RleCase cases[] = {
        {"runs and end of line", 8, 3, 2, {2, 5, 1, 6, 0, 0, 3, 7, 0, 1}, 0, {5, 5, 6, 7, 7, 7}},
        {"literal of 3 takes a padding byte", 8, 4, 1, {0, 3, 1, 2, 3, 0xEE, 1, 4, 0, 1}, 0, {1, 2, 3, 4}},
        {"literal of 4 takes none", 8, 5, 1, {0, 4, 1, 2, 3, 4, 1, 5, 0, 1}, 0, {1, 2, 3, 4, 5}},
        {"delta then end of line continues above", 8, 3, 3, {1, 1, 0, 2, 1, 1, 1, 2, 0, 0, 1, 3, 0, 1}, 0,
         {1, 0, 0, 0, 0, 2, 3, 0, 0}},
        {"early end of picture leaves zeros", 8, 2, 2, {1, 1, 0, 1}, 0, {1, 0, 0, 0}},
        {"run fills a row exactly", 8, 4, 1, {4, 9, 0, 1}, 0, {9, 9, 9, 9}},
        {"RLE4 run alternates nibbles", 4, 5, 1, {5, 0x12, 0, 1}, 0, {1, 2, 1, 2, 1}},
        {"RLE4 literal of 5 in 3 bytes and a padding byte", 4, 6, 1, {0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0x60, 0, 1}, 0,
         {1, 2, 3, 4, 5, 6}},
        {"RLE4 literal of 4 in 2 bytes", 4, 5, 1, {0, 4, 0x12, 0x34, 1, 0x50, 0, 1}, 0, {1, 2, 3, 4, 5}},
        {"run into the row's padding", 8, 3, 2, {4, 1, 0, 0, 4, 2, 0, 1}, 0, {1, 1, 1, 2, 2, 2}},
        {"literal into the row's padding", 8, 2, 1, {0, 3, 1, 2, 9, 0, 0, 1}, 0, {1, 2}},
        {"run of padding only", 8, 5, 1, {5, 3, 3, 0, 0, 1}, 0, {3, 3, 3, 3, 3}},
        {"RLE4 run up to 8 pixels of padding", 4, 5, 1, {5, 0x12, 3, 0, 0, 1}, 0, {1, 2, 1, 2, 1}},
        {"RLE4 literal into the padding", 4, 3, 1, {0, 6, 0x12, 0x3F, 0xFF, 0xEE, 0, 1}, 0, {1, 2, 3}},
        {"run past the row's padding", 8, 3, 2, {5, 1, 0, 1}, ERR_INTEGRITY, {}},
        {"literal past the row's padding", 8, 2, 1, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, ERR_INTEGRITY, {}},
        {"RLE4 run past the row's padding", 4, 5, 1, {9, 0x12, 0, 1}, ERR_INTEGRITY, {}},
        {"delta into the padding, then a run past it", 8, 3, 2, {0, 2, 3, 0, 2, 1, 0, 1}, ERR_INTEGRITY, {}},
        {"run past the last row", 8, 2, 1, {2, 1, 0, 0, 1, 1, 0, 1}, ERR_INTEGRITY, {}},
        {"delta far above, then a run", 8, 2, 2, {0, 2, 0, 255, 1, 1, 0, 1}, ERR_INTEGRITY, {}},
        {"literal cut by the end of the file", 8, 8, 1, {0, 6, 1, 2}, ERR_INTEGRITY, {}},
        {"no end of picture", 8, 2, 1, {2, 1}, ERR_INTEGRITY, {}},
        {"index beyond the colour count", 8, 2, 1, {2, 200, 0, 1}, ERR_INTEGRITY, {}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Size and palette come from this picture; the codes take the place of its pixels.
        Picture pic = Pattern(c.cx, c.cy, 16);
        Layout lay;
        lay.cBits = c.cBits;
        lay.ulCompression = c.cBits == 8 ? 1 : 2;
        // A count of 0 would mean 256 colours at 8 bits, and index 200 would no longer be out of
        // range.
        lay.cclrUsed = 16;
        const ReadResult r = Read(BuildFile(pic, lay, c.codes));
        ASSERT_EQ(r.rc, c.rcExpected);
        if (c.rcExpected == 0) {
            EXPECT_EQ(r.pic.pixels, c.pixels);
        }
    }
}

// Every RLE8 run length, between two neighbours that must keep their own values.
TEST(BmpRead, Rle8RunsOfEveryLengthFillExactlyTheirPixels) {
    // Room for the longest run and its two neighbours: 1 + 255 + 1.
    const uint32_t cx = 257;
    for (uint32_t n = 1; n <= 255; n++) {
        const Bytes codes = {1, 3, (BYTE)n, 7, 1, 5, 0, 1};
        Picture pic = Pattern(cx, 1, 16);
        Layout lay;
        lay.ulCompression = 1;
        lay.cclrUsed = 16;
        const ReadResult r = Read(BuildFile(pic, lay, codes));
        ASSERT_EQ(r.rc, 0) << n;
        std::vector<uint8_t> want(cx, 0);
        want[0] = 3;
        std::fill(want.begin() + 1, want.begin() + 1 + n, 7);
        // For n = 2 the row is 3, 7, 7, 5 and then zeros, because the picture ends before the row
        // is full.
        want[n + 1] = 5;
        ASSERT_EQ(r.pic.pixels, want) << "run of " << n;
    }
}

// With indexes 0 to 2 valid, {1, 0x2F} gives the single pixel 2 and its F is skipped, while {2,
// 0x2F} gives 2 and 15 and is refused.
TEST(BmpRead, RunLengthPixelsMustNameAColour) {
    // Three colours: only the nibbles that become pixels count.
    const struct { const char* pszName; uint32_t cBits; Bytes codes; LONG rc; } cases[] = {
        {"RLE4 run of one uses the high nibble only", 4, {1, 0x2F, 0, 1}, 0},
        {"RLE4 run of two uses both", 4, {2, 0x2F, 0, 1}, ERR_INTEGRITY},
        {"RLE4 odd literal ignores the last low nibble", 4, {0, 3, 0x12, 0x2F, 0, 1}, 0},
        {"RLE4 literal nibble beyond", 4, {0, 3, 0x13, 0x20, 0, 1}, ERR_INTEGRITY},
        {"RLE8 literal byte beyond", 8, {0, 3, 0, 1, 3, 0, 0, 1}, ERR_INTEGRITY},
        {"RLE8 run within", 8, {4, 2, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        const Picture pic = Pattern(4, 1, 3);
        Layout lay;
        lay.cBits = c.cBits;
        lay.ulCompression = c.cBits == 8 ? 1 : 2;
        lay.cclrUsed = 3;
        EXPECT_EQ(Read(BuildFile(pic, lay, c.codes)).rc, c.rc) << c.pszName;
    }
}

TEST(BmpRead, BitmapArrayReadsItsFirstMember) {
    const Picture pic = Pattern(7, 3, 16);
    Layout lay;
    lay.variant = Variant::OS2v2;
    lay.cBits = 4;
    const Bytes member = BuildFile(pic, lay, PackRows(pic, 4));
    // The array header takes 14 bytes, and the first member follows directly.
    Bytes array(14, 0);
    array[0] = 'B';
    array[1] = 'A';
    Put32(array, 2, 40);
    array.insert(array.end(), member.begin(), member.end());
    Put32(array, 14 + 10, Get32(member, 10) + 14);   // offBits counts from the start of the file
    ReadResult r = Read(array);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.idFormat, (ULONG)FMT_OS2BMP2);
    ExpectSamePicture(r.pic, pic);

    array[14] = 'I';   // an icon as the first member
    array[15] = 'C';
    EXPECT_EQ(Read(array).rc, ERR_UNSUPPORTED);
    // Twenty bytes leave 6 of the member. Its icon signature is still there, but the cut has to be
    // noticed first.
    EXPECT_EQ(Read(Bytes(array.begin(), array.begin() + 20)).rc, ERR_INTEGRITY);
}
