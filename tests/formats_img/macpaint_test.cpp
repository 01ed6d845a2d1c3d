/*
 * Generates a MacPaint picture of 720 run-coded lines behind a 512-byte header, bare or with a
 * 128-byte MacBinary header in front, and expects ReadMacPaint to give the same pixels for both.
 * Damaged copies of the bare file must be refused with the outputs unchanged.
 */
#include "reader_fixture.h"

namespace {

constexpr ULONG cyMac = 720;

Bytes MacLine(ULONG y) {
    Bytes line(72);
    // The line number opens each line, so a swapped or lost line shows.
    line[0] = BYTE(y);
    line[1] = BYTE(y >> 8);
    std::fill(line.begin() + 2, line.end(), BYTE(y % 3 == 0 ? 0xAA : 0x0F));
    return line;
}

// Each line: a literal pair, a no-op control byte and one run for the rest.
Bytes CodedLine(ULONG y) {
    Bytes line = MacLine(y);
    // 0x01 announces two literal bytes and -69 repeats the next byte 70 times, which makes 72.
    return {0x01, line[0], line[1], 0x80, BYTE(-69), line[2]};
}

Bytes BareFile() {
    Bytes file(512, 0);
    file[3] = 2;
    for (ULONG y = 0; y < cyMac; y++)
        Append(file, CodedLine(y));
    return file;
}

Bytes MacBinaryFile() {
    Bytes file(128, 0);
    std::memcpy(&file[65], "PNTGMPNT", 8);
    Append(file, BareFile());
    return file;
}

void ExpectPicture(const ReadResult& r) {
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.idFormat, (ULONG)FMT_MAC);
    ASSERT_EQ(r.pbmd->bmp2.cx, 576u);
    ASSERT_EQ(r.pbmd->bmp2.cy, cyMac);
    ExpectBlackWhitePalette(r.pbmd);
    for (ULONG y = 0; y < cyMac; y++) {
        Bytes line = MacLine(y);
        for (ULONG x = 0; x < 576; x++)
            ASSERT_EQ(r.Pixel(x, y), 1 - BitOf(line, x)) << "x " << x << " y " << y;
    }
}

TEST(MacPaint, BareAndBehindMacBinaryReadToTheSamePicture) {
    ReadResult bare, wrapped;
    ReadWith(ReadMacPaint, BareFile(), &bare);
    ExpectPicture(bare);
    ReadWith(ReadMacPaint, MacBinaryFile(), &wrapped);
    ExpectPicture(wrapped);
}

TEST(MacPaint, RefusesLinesThatOverrunOrDataThatEndsEarly) {
    Bytes overrun = BareFile();
    // Offset 4 is the run's control byte: 2 + 71 = 73 bytes.
    overrun[512 + 4] = BYTE(-70);   // the first line's run now ends one byte past the line
    Bytes cut = BareFile();
    // The last line keeps its literal pair and loses the rest.
    cut.resize(cut.size() - 3);
    Bytes headerOnly(512, 0);
    headerOnly[3] = 2;
    for (const Bytes* pfile : {&overrun, &cut, &headerOnly}) {
        ReadResult r;
        r.idFormat = 99;
        ReadWith(ReadMacPaint, *pfile, &r, 0x01);
        EXPECT_EQ(r.rc, ERR_INTEGRITY);
        EXPECT_EQ(r.pbmd, nullptr);
        EXPECT_EQ(r.idFormat, 99u);
    }
}

}  // namespace
