/*
 * Builds one-plane IMG files in memory from a header and coded items, reads them with ReadIMG and
 * compares the picture with the packed lines it was made from. Good files are checked pixel by
 * pixel, where a set bit must give palette index 0. Refused files share one parameterized test,
 * which presets the outputs and expects them unchanged. Item lengths have to add up to whole
 * lines, since the reader is expected to refuse an item that crosses a line's end.
 */
#include "reader_fixture.h"

namespace {

Bytes Header(USHORT cx, USHORT cy, USHORT cbPattern = 2) {
    // Eight words, high byte first, 16 bytes in all. A width of 100 becomes 0x00 0x64.
    return {0x00, 0x01, 0x00, 0x08, 0x00, 0x01, BYTE(cbPattern >> 8), BYTE(cbPattern), 0x00, 0x55, 0x00, 0x55,
            BYTE(cx >> 8), BYTE(cx), BYTE(cy >> 8), BYTE(cy)};
}

Bytes BitString(const Bytes& bytes) {
    // The count is a single byte, so an item holds at most 255 bytes.
    Bytes item{0x80, BYTE(bytes.size())};
    Append(item, bytes);
    return item;
}

// Every pixel of the picture against the packed lines it was made from (set bit black).
void ExpectLines(const ReadResult& r, const std::vector<Bytes>& lines) {
    ASSERT_EQ(r.pbmd->bmp2.cy, lines.size());
    for (ULONG y = 0; y < lines.size(); y++)
        for (ULONG x = 0; x < r.pbmd->bmp2.cx; x++)
            ASSERT_EQ(r.Pixel(x, y), 1 - BitOf(lines[y], x)) << "x " << x << " y " << y;
}

TEST(GemImg, OddWidthLinesAreNotSheared) {
    std::vector<Bytes> lines;
    Bytes file = Header(100, 4);
    for (ULONG y = 0; y < 4; y++) {
        // 100 pixels need 12.5 bytes, so each line takes 13 and its last 4 bits are padding. A
        // reader that carried on with those bits would shift every later line.
        Bytes line(13);
        for (ULONG i = 0; i < 13; i++)
            line[i] = BYTE(0x3B * (i + 1) + 17 * y);
        lines.push_back(line);
        Append(file, BitString(line));
    }
    ReadResult r;
    ReadWith(ReadIMG, file, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.idFormat, (ULONG)FMT_IMG);
    EXPECT_EQ(r.pbmd->bmp2.cx, 100u);
    ExpectBlackWhitePalette(r.pbmd);
    ExpectLines(r, lines);
}

TEST(GemImg, ItemsProduceTheirBytes) {
    // one line of 16 bytes: pattern AB CD three times, solid black 5, solid white 4, bit string 1
    Bytes file = Header(128, 1);
    // The header's pattern length is 2, so three repeats give 6 bytes. 0x85 has its high bit set
    // for black and a count of 5, and 0x04 is 4 white bytes. With the bit string that makes 6 + 5
    // + 4 + 1 = 16.
    Append(file, {0x00, 0x03, 0xAB, 0xCD, 0x85, 0x04});
    Append(file, BitString({0x5A}));
    ReadResult r;
    ReadWith(ReadIMG, file, &r);
    ASSERT_EQ(r.rc, 0);
    ExpectLines(r, {{0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x5A}});
}

TEST(GemImg, ScanLineRunRepeatsTheLineAndCountsAgainstTheHeight) {
    Bytes file = Header(16, 6);
    // The last byte is the repeat count: the next line stands for 5 rows, and the line after it
    // makes up the height of 6.
    Append(file, {0x00, 0x00, 0xFF, 0x05});
    Append(file, BitString({0x81, 0x7E}));
    Append(file, BitString({0x0F, 0xF0}));
    ReadResult r;
    ReadWith(ReadIMG, file, &r);
    ASSERT_EQ(r.rc, 0);
    Bytes repeated{0x81, 0x7E};
    ExpectLines(r, {repeated, repeated, repeated, repeated, repeated, {0x0F, 0xF0}});
}

struct RefusalCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    Bytes file;
};

class GemImgRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(GemImgRefusal, IsReportedAndWritesNoOutParameter) {
    ReadResult r;
    r.idFormat = 99;
    // 0x01 is a valid item in itself, one white byte.
    ReadWith(ReadIMG, GetParam().file, &r, 0x01);   // bytes after the end would complete lines
    EXPECT_EQ(r.rc, ERR_INTEGRITY);
    EXPECT_EQ(r.pbmd, nullptr);
    EXPECT_EQ(r.idFormat, 99u);
}

Bytes With(Bytes header, const Bytes& data) {
    Append(header, data);
    return header;
}

// The overflows are small: 3 patterns of 2 bytes in a 4-byte line, or 3 bytes in a 2-byte line.
// The repeat count 3 exceeds a height of 2, and 0x02 0x02 fills two lines of three.
INSTANTIATE_TEST_SUITE_P(Inconsistent, GemImgRefusal, testing::Values(
    RefusalCase{"PatternOverflowsLine", With(Header(32, 1), {0x00, 0x03, 0x11, 0x22})},
    RefusalCase{"SolidRunOverflowsLine", With(Header(16, 1), {0x83})},
    RefusalCase{"BitStringOverflowsLine", With(Header(16, 1), {0x80, 0x03, 1, 2, 3})},
    RefusalCase{"ScanLineRepeatOfZero", With(Header(8, 2), {0x00, 0x00, 0xFF, 0x00, 0x01, 0x01})},
    RefusalCase{"ScanLineRepeatBeyondLastLine", With(Header(8, 2), {0x00, 0x00, 0xFF, 0x03, 0x01})},
    RefusalCase{"DataEndsBeforeLastLine", With(Header(16, 3), {0x02, 0x02})},
    RefusalCase{"DataEndsInsideBitString", With(Header(16, 1), {0x80, 0x02, 0x01})},
    RefusalCase{"DataEndsInsidePattern", With(Header(16, 1, 2), {0x00, 0x01, 0x01})},
    RefusalCase{"ZeroWidth", With(Header(0, 1), {0x01})},
    RefusalCase{"FileShorterThanHeader", Bytes({0x00, 0x01, 0x00, 0x08, 0x00, 0x01})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
