/*
 * Checks WritePCX by looking at the bytes it produces, by reading them back with ReadPCX and by
 * handing them to Pillow or ImageMagick. MakeBlock builds a picture from a pixel function, Write
 * turns it into file bytes, and RgbOf flattens both the source and the result for comparison.
 * Pictures are compared as colours, not indices, because the file may order its palette
 * differently from the block. Both the blocks and the writer's output buffer are released with
 * DosFreeMem.
 */
#include <unistd.h>
#include <cstdio>
#include <string>
#include "imagelib/formats/pcxcodec.h"
#include "pcx_fixture.h"
#include "tests/common/peers.h"
#include "tests/common/scratch_dir.h"

namespace {

// Owns one block for the length of a scope, so a failed ASSERT that leaves the test early still
// frees it. Pass it by pointer, as a copy would free the same memory twice.
struct Block {
    PBITMAPDATAHEADER pbmd = nullptr;
    ~Block() { if (pbmd) DosFreeMem(pbmd); }
};

// A block whose pixel (x, y from the top) is fnIndex(x, y), with the given palette.
template <typename F>
void MakeBlock(ULONG cx, ULONG cy, const std::vector<RGB2>& palette, ULONG ulMode, F fnIndex, Block* pb) {
    // ASSERT macros work only in functions returning void, which is why the block comes back
    // through pb.
    ASSERT_EQ(AllocateBlock(cx, cy, &pb->pbmd), 0);
    pb->pbmd->ulColorMode = ulMode;
    pb->pbmd->bmp2.cclrUsed = (ULONG)palette.size();
    std::copy(palette.begin(), palette.end(), pb->pbmd->argbColor);
    // The block stores its bottom row first: in a picture 3 rows high, y = 0 goes to stored row 2.
    for (ULONG y = 0; y < cy; y++)
        for (ULONG x = 0; x < cx; x++)
            BlockPixels(pb->pbmd)[(cy - 1 - y) * Stride(cx) + x] = (BYTE)fnIndex(x, y);
}

// The picture as red, green, blue bytes, top row first.
Bytes RgbOf(const BITMAPDATAHEADER* pbmd) {
    Bytes rgb;
    // Counts the unsigned y down from cy - 1 to 0; testing y >= 0 instead would never end the
    // loop.
    for (ULONG y = pbmd->bmp2.cy; y-- > 0;)
        for (ULONG x = 0; x < pbmd->bmp2.cx; x++) {
            RGB2 c = pbmd->argbColor[BlockPixels(pbmd)[y * Stride(pbmd->bmp2.cx) + x]];
            rgb.insert(rgb.end(), {c.bRed, c.bGreen, c.bBlue});
        }
    return rgb;
}

// Copies the writer's buffer into a vector and frees it, so callers own nothing. Without a buffer
// the result is empty.
Bytes Write(const BITMAPDATAHEADER* pbmd) {
    PVOID pv = nullptr;
    ULONG cb = 0;
    EXPECT_EQ(WritePCX(const_cast<PBITMAPDATAHEADER>(pbmd), &pv, &cb), 0);
    if (!pv)
        return {};
    Bytes file(static_cast<PBYTE>(pv), static_cast<PBYTE>(pv) + cb);
    DosFreeMem(pv);
    return file;
}

// Green is 255 - i, which keeps up to 256 entries distinct, so a wrong index changes the colour.
std::vector<RGB2> Palette(ULONG c) {
    std::vector<RGB2> p;
    for (ULONG i = 0; i < c; i++)
        p.push_back(RGB2{BYTE(i * 37), BYTE(255 - i), BYTE(i * 11 + 3), 0});
    return p;
}

const RGB2 black{0, 0, 0, 0}, white{255, 255, 255, 0};

// Codes a single 8-bit row. The input is padded to a multiple of 4 (5 bytes become 8), and the
// output has room for the worst case, in which each byte needs a count byte before it.
Bytes EncodeRow(const Bytes& row) {
    Bytes packed = row;
    packed.resize((row.size() + 3) & ~size_t(3), 0);
    Bytes out(2 * packed.size() + 1);
    out.resize(EncodePCXLines(packed.data(), (ULONG)row.size(), 1, 8, out.data()));
    return out;
}

// 200 equal bytes make three runs of 63 (FF) and one of 11 (C0 + 11 = CB). A lone C5 needs a count
// of one, and the zero after it pads the line to an even length.
TEST(PcxEncoder, CodesRunsAndLiteralsAndPadsOddLines) {
    EXPECT_EQ(EncodeRow(Bytes(200, 0x11)), (Bytes{0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11, 0xCB, 0x11}));
    EXPECT_EQ(EncodeRow({0xC5}), (Bytes{0xC1, 0xC5, 0x00}));
    EXPECT_EQ(EncodeRow({1, 2, 3}), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(EncodeRow({9, 9, 0xC0, 0xC0, 0xC0, 5}), (Bytes{0xC2, 9, 0xC3, 0xC0, 5}));
}

// cBits and bVersion are what the writer is expected to choose; only the colour count and the mode
// go into the block.
struct DepthCase {
    const char* name;
    ULONG cColors, ulMode, cBits;
    BYTE bVersion;
};

class PcxWriterDepth : public testing::TestWithParam<DepthCase> {};

void ExpectHeaderAndPalette(const DepthCase& c, const std::vector<RGB2>& palette, const Bytes& file) {
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(file[1], c.bVersion);
    EXPECT_EQ(file[3], c.cBits);
    EXPECT_EQ(file[65], 1);
    // Bytes per line for the 5-pixel picture, rounded up to even: 2 at 1 bit, 4 at 4 bits (3 bytes
    // used) and 6 at 8 bits.
    EXPECT_EQ(file[66] | file[67] << 8, ((c.cBits * 5 + 7) / 8 + 1) & ~1u);
    bool fTrailer = c.cColors > 16;
    if (fTrailer) {
        // Must come before the subtraction below, which would wrap round for a shorter file.
        ASSERT_GE(file.size(), 128u + 769u);
        size_t off = file.size() - 769;
        EXPECT_EQ(file[off], 0x0C);
        for (ULONG i = 0; i < 256; i++) {
            // Entries beyond the picture's colours must be written as black, for example 17 to 255
            // with seventeen colours.
            RGB2 e = i < c.cColors ? palette[i] : black;
            EXPECT_EQ(file[off + 1 + 3 * i], e.bRed) << i;
            EXPECT_EQ(file[off + 3 + 3 * i], e.bBlue) << i;
        }
        // With a trailer present, the 48 palette bytes of the header stay zero.
        EXPECT_EQ(std::count(file.begin() + 16, file.begin() + 64, 0), 48);
    } else {
        for (ULONG i = 0; i < c.cColors; i++)
            EXPECT_EQ(file[16 + 3 * i + 1], palette[i].bGreen) << i;
    }
}


TEST_P(PcxWriterDepth, HeaderAndPaletteFollowTheColourCount) {
    const DepthCase& c = GetParam();
    std::vector<RGB2> palette = c.ulMode == MODE_MONO ? std::vector<RGB2>{black, white} : Palette(c.cColors);
    Block b;
    MakeBlock(5, 3, palette, c.ulMode, [&](ULONG x, ULONG y) { return (x + 2 * y) % c.cColors; }, &b);
    Bytes file = Write(b.pbmd);
    ExpectHeaderAndPalette(c, palette, file);
    ReadResult r;
    ReadWith(ReadPCX, file, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(RgbOf(r.pbmd), RgbOf(b.pbmd));
}

// Long lines with runs of every length up to beyond 63, read back by our reader.
TEST_P(PcxWriterDepth, LongLinesWithRunsReadBack) {
    const DepthCase& c = GetParam();
    std::vector<RGB2> palette = c.ulMode == MODE_MONO ? std::vector<RGB2>{black, white} : Palette(c.cColors);
    Block b;
    // Row 0 changes at every pixel and row 10 every 71 pixels, past the 63 one run can hold. Odd
    // rows add one at every third pixel, which breaks their runs up.
    auto index = [&](ULONG x, ULONG y) { return (x / (1 + y * 7) + (x % 3 == 0 && y % 2) + y) % c.cColors; };
    MakeBlock(1203, 12, palette, c.ulMode, index, &b);
    Bytes file = Write(b.pbmd);
    ReadResult r;
    ReadWith(ReadPCX, file, &r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(RgbOf(r.pbmd), RgbOf(b.pbmd));
}

// 16 and 17 colours lie on either side of the step from 4 to 8 bits, where the version becomes 5
// and the palette moves to the trailer. Three colours still take 4 bits.
INSTANTIATE_TEST_SUITE_P(Depths, PcxWriterDepth, testing::Values(
    DepthCase{"BlackAndWhite", 2, MODE_MONO, 1, 2},
    DepthCase{"SixteenColours", 16, MODE_COLOR, 4, 2},
    DepthCase{"ThreeColours", 3, MODE_COLOR, 4, 2},
    DepthCase{"SeventeenColours", 17, MODE_COLOR, 8, 5},
    DepthCase{"FullPalette", 256, MODE_COLOR, 8, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1-bit file carries no palette of its own, so the bit says white or black whatever the
// order of the block's palette.
TEST(PcxWriterMono, BitIsSetExactlyForWhitePixels) {
    struct { const char* name; std::vector<RGB2> palette; } cases[] = {
        {"black, white", {black, white}}, {"white, black", {white, black}}, {"white alone", {white}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Block b;
        ULONG cColors = (ULONG)c.palette.size();
        // The second remainder keeps the index inside the palette: two colours give 0, 1, 0
        // repeating, which an inverted picture cannot match, and one colour gives 0 throughout.
        MakeBlock(11, 2, c.palette, MODE_MONO, [&](ULONG x, ULONG y) { return (x + y) % 3 % cColors; }, &b);
        Bytes file = Write(b.pbmd);
        ASSERT_EQ(file[3], 1);
        ReadResult r;
        ReadWith(ReadPCX, file, &r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(RgbOf(r.pbmd), RgbOf(b.pbmd));
    }
}

// The header holds the last column and row and the bytes per line in 16 bits: a picture they
// cannot describe is refused, never written as a file of another size.
TEST(PcxWriterSize, PicturesBeyondTheHeaderFieldsAreRefused) {
    // At 8 bits a width of 65535 rounds up to 65536 bytes per line, one too many for 16 bits,
    // while 65534 fits. At 4 bits 65536 pixels take 32768 bytes and the last column is 65535, so
    // that is accepted. A width or height of 65537 puts the last column or row at 65536.
    struct { ULONG cx, cy, cColors, ulMode; bool fFits; } cases[] = {
        {65534, 1, 256, MODE_COLOR, true},  {65535, 1, 256, MODE_COLOR, false},
        {65536, 1, 16, MODE_COLOR, true},   {65537, 1, 2, MODE_MONO, false},
        {1, 65536, 256, MODE_COLOR, true},  {1, 65537, 256, MODE_COLOR, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + " x " + std::to_string(c.cy));
        Block b;
        std::vector<RGB2> palette = c.ulMode == MODE_MONO ? std::vector<RGB2>{black, white} : Palette(c.cColors);
        MakeBlock(c.cx, c.cy, palette, c.ulMode, [&](ULONG x, ULONG y) { return (x + y) % c.cColors; }, &b);
        // Marker values, never dereferenced: a refused call must leave both as they are.
        PVOID pv = reinterpret_cast<PVOID>(uintptr_t(1));
        ULONG cb = 7;
        LONG rc = WritePCX(b.pbmd, &pv, &cb);
        if (!c.fFits) {
            EXPECT_EQ(rc, ERR_UNSUPPORTED);
            EXPECT_EQ(pv, reinterpret_cast<PVOID>(uintptr_t(1)));
            EXPECT_EQ(cb, 7u);
            // If the writer accepts the picture after all, the test has failed but its buffer is
            // still released.
            if (rc == 0)
                DosFreeMem(pv);
            continue;
        }
        ASSERT_EQ(rc, 0);
        Bytes file(static_cast<PBYTE>(pv), static_cast<PBYTE>(pv) + cb);
        DosFreeMem(pv);
        ReadResult r;
        ReadWith(ReadPCX, file, &r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(RgbOf(r.pbmd), RgbOf(b.pbmd));
    }
}

// What our writer produces, another program reads to the same pixels. Pillow reads no 4-bit
// single-plane files and ImageMagick shows 1-bit files inverted, so each depth has its reader.
Bytes ReadWithOtherProgram(Peer peer, const Bytes& file) {
    const ScratchDir dir;
    const std::string path = dir.File("roundtrip.pcx");
    FILE* f = std::fopen(path.c_str(), "wb");
    // An empty result cannot equal the picture's bytes, so a file that cannot be created fails the
    // comparison.
    if (!f)
        return {};
    std::fwrite(file.data(), 1, file.size(), f);
    // Closing flushes the buffered bytes, so it has to happen before the other program opens the
    // file.
    std::fclose(f);
    return PeerRgb(peer, path);
}

TEST(PcxRoundTrip, AnotherProgramReadsWhatWeWrite) {
    struct { const char* name; ULONG cColors, ulMode; std::vector<RGB2> palette; Peer reader; } cases[] = {
        {"1 bit, white first", 2, MODE_MONO, {white, black}, Peer::Pillow},
        {"4 bits", 12, MODE_COLOR, Palette(12), Peer::ImageMagick},
        {"8 bits", 256, MODE_COLOR, Palette(256), Peer::Pillow},
        {"8 bits, ImageMagick", 200, MODE_COLOR, Palette(200), Peer::ImageMagick}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Block b;
        // A width of 37 needs padding at every depth: 5 bytes become 6 at 1 bit, 19 become 20 at 4
        // bits and 37 become 38 at 8 bits.
        MakeBlock(37, 9, c.palette, c.ulMode, [&](ULONG x, ULONG y) { return (x * x + 3 * y) % c.cColors; }, &b);
        EXPECT_EQ(ReadWithOtherProgram(c.reader, Write(b.pbmd)), RgbOf(b.pbmd));
    }
}

}  // namespace
