// The BMP writers: header layout and depth by palette, and round trips through our reader and
// through other programs (ImageMagick, Pillow) to the same RGB pixels.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include "block_fixture.h"
#include "bmp_fixture.h"
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"
#include "tests/common/peers.h"
#include "tests/common/scratch_dir.h"

using namespace bmpfix;

namespace {

// Runs the BMP writers on blocks made from a Picture and checks the files they return: header
// fields at fixed offsets, then the colours as ReadBMP and other programs see them. MakeBlock
// fills the row padding with 0xA5, so a writer that took padding for pixels would leave traces.
// Write and ReadBack free the blocks and buffers they use and return plain values. The two
// round-trip tests run each writer in aWriters on each picture from Depths.
PBITMAPDATAHEADER MakeBlock(const Picture& pic, ULONG ulColorMode) {
    PBITMAPDATAHEADER pbmd = BlockOf(pic, ulColorMode);
    for (uint32_t y = 0; y < pic.cy; y++) {
        PBYTE pbRow = BlockPixels(pbmd) + (size_t)y * Stride(pic.cx);
        for (uint32_t x = pic.cx; x < Stride(pic.cx); x++) pbRow[x] = 0xA5;   // padding is no pixel
    }
    return pbmd;
}

// The writer allocates the file and hands it over through pv and cb, and the caller frees it. The
// block is freed before the file is copied, so the file must not point into the block.
Bytes Write(PFNWRITER pfnWriter, const Picture& pic, ULONG ulColorMode) {
    PBITMAPDATAHEADER pbmd = MakeBlock(pic, ulColorMode);
    PVOID pv = nullptr;
    ULONG cb = 0;
    // ASSERT macros return without a value, so a function that returns Bytes has to use EXPECT.
    EXPECT_EQ(pfnWriter(pbmd, &pv, &cb), 0);
    DosFreeMem(pbmd);
    Bytes file(static_cast<PBYTE>(pv), static_cast<PBYTE>(pv) + cb);
    DosFreeMem(pv);
    return file;
}

Picture ReadBack(const Bytes& file, ULONG* pidFormat) {
    PVOID pv = nullptr;
    // The buffer is 4096 bytes larger than the file, but ReadBMP is told the true file size.
    EXPECT_EQ(DosAllocMem(&pv, (ULONG)file.size() + 4096, PAG_READ | PAG_WRITE | PAG_COMMIT), 0u);
    std::memcpy(pv, file.data(), file.size());
    PBITMAPDATAHEADER pbmd = nullptr;
    Picture pic;
    EXPECT_EQ(ReadBMP(static_cast<PBYTE>(pv), (ULONG)file.size(), &pbmd, pidFormat), 0);
    if (pbmd) {
        pic = FromBlock(pbmd);
        DosFreeMem(pbmd);
    }
    DosFreeMem(pv);
    return pic;
}

// Black and white, with the colours in the order white, black.
Picture MonoPicture(uint32_t cx, uint32_t cy) {
    Picture pic = Pattern(cx, cy, 2);
    // Index 0 is white, so a writer that took 0 for black would show up as an inverted picture.
    pic.palette = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    return pic;
}

struct WriterCase {
    const char* pszName;
    PFNWRITER pfnWriter;
    // The format ReadBMP must report for a file from this writer.
    ULONG idFormat;
    std::initializer_list<Peer> peers;   // programs that read this variant
};

const WriterCase aWriters[] = {
    {"OS/2 1.x", WriteOS2BMP1, FMT_OS2BMP1, {Peer::ImageMagick, Peer::Pillow}},
    {"OS/2 2.x", WriteOS2BMP2, FMT_OS2BMP2, {Peer::Pillow}},
    {"Windows 3.x", WriteWinBMP, FMT_WINBMP, {Peer::ImageMagick, Peer::Pillow}},
};

struct DepthCase {
    const char* pszName;
    Picture pic;
    ULONG ulColorMode;
    uint32_t cBits;
};

// 16 colours are the most that 4 bits can index and 17 the fewest that need 8. Each width leaves
// padding at the end of a stored row.
std::vector<DepthCase> Depths() {
    return {
        {"black and white", MonoPicture(37, 5), MODE_MONO, 1},
        {"10 colours", Pattern(9, 4, 10), MODE_COLOR, 4},
        {"16 colours", Pattern(17, 3, 16), MODE_COLOR, 4},
        {"17 colours", Pattern(6, 6, 17), MODE_COLOR, 8},
        {"256 colours", Pattern(255, 3, 256), MODE_COLOR, 8},
    };
}

}  // namespace

TEST(BmpWrite, OS2v1HeaderAndDepth) {
    struct Case { Picture pic; ULONG ulMode; uint32_t cBits, offBits; };
    // The table is full for its depth, with 3 bytes per entry after 14 + 12 bytes of headers: 26 +
    // 2 * 3 = 32, 26 + 16 * 3 = 74, and 26 + 256 * 3 = 794 even for 100 colours.
    const Case cases[] = {
        {MonoPicture(3, 2), MODE_MONO, 1, 32},
        {Pattern(3, 2, 16), MODE_COLOR16, 4, 74},
        {Pattern(3, 2, 100), MODE_COLOR, 8, 794},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cBits);
        const Bytes f = Write(WriteOS2BMP1, c.pic, c.ulMode);
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        // In this variant the size field holds the 26 bytes of headers, not the length of the
        // file.
        EXPECT_EQ(Get32(f, 2), 26u);
        EXPECT_EQ(Get32(f, 10), c.offBits);
        EXPECT_EQ(Get32(f, 14), 12u);
        EXPECT_EQ(Get16(f, 18), 3u);
        EXPECT_EQ(Get16(f, 20), 2u);
        EXPECT_EQ(Get16(f, 22), 1u);
        EXPECT_EQ(Get16(f, 24), c.cBits);
        // At 8 bits a row of 3 pixels takes (24 + 31) / 32 * 4 = 4 bytes, so the file has 794 + 8
        // bytes.
        EXPECT_EQ(f.size(), c.offBits + 2 * (size_t)((3 * c.cBits + 31) / 32 * 4));
        // Entries past the palette are zero.
        if (c.cBits == 8) {
            EXPECT_EQ(f[26 + 3 * 100], 0);
        }
    }
}

TEST(BmpWrite, OS2v2AndWindowsHeaders) {
    const Picture pic = Pattern(5, 3, 10);
    const Bytes os2 = Write(WriteOS2BMP2, pic, MODE_COLOR);
    EXPECT_EQ(Get32(os2, 2), 78u);
    // The table holds the 10 colours in use, not 16: 78 + 10 * 4 = 118.
    EXPECT_EQ(Get32(os2, 10), 118u);
    EXPECT_EQ(Get32(os2, 14), 64u);
    EXPECT_EQ(Get16(os2, 28), 4u);
    EXPECT_EQ(Get32(os2, 34), 12u);   // cbImage: 3 rows of 4 bytes
    EXPECT_EQ(Get32(os2, 46), 10u);
    EXPECT_EQ(os2.size(), 118u + 12);

    const Bytes win = Write(WriteWinBMP, pic, MODE_COLOR);
    // Here the size field is the length of the whole file, 94 + 12 = 106.
    EXPECT_EQ(Get32(win, 2), (uint32_t)win.size());
    EXPECT_EQ(Get32(win, 10), 94u);
    EXPECT_EQ(Get32(win, 14), 40u);
    EXPECT_EQ(Get32(win, 46), 10u);
    EXPECT_EQ(win.size(), 94u + 12);
    EXPECT_EQ(std::memcmp(&win[54], pic.palette.data(), 40), 0);
}

TEST(BmpWrite, MonoPacksBitZeroOfEachIndex) {
    // A black-and-white block writes bit 0 of each index, whatever the higher bits hold.
    Picture pic = MonoPicture(9, 1);
    pic.pixels = {0, 1, 2, 3, 0, 1, 0, 1, 1};
    const Bytes f = Write(WriteWinBMP, pic, MODE_MONO);
    const uint32_t off = Get32(f, 10);
    // Bit 0 of the first eight indexes gives 01010101; the ninth pixel is the top bit of the next
    // byte.
    EXPECT_EQ(f[off], 0x55);
    EXPECT_EQ(f[off + 1], 0x80);   // the padding pixels leave no bits
}

TEST(BmpWrite, RoundTripThroughOurReader) {
    for (const WriterCase& w : aWriters) {
        for (const DepthCase& d : Depths()) {
            SCOPED_TRACE(testing::Message() << w.pszName << ", " << d.pszName);
            const Bytes f = Write(w.pfnWriter, d.pic, d.ulColorMode);
            ULONG idFormat = 0;
            const Picture back = ReadBack(f, &idFormat);
            EXPECT_EQ(idFormat, w.idFormat);
            ASSERT_EQ(back.cx, d.pic.cx);
            ASSERT_EQ(back.cy, d.pic.cy);
            // Compared as RGB because palettes may differ in length: 10 colours come back from an
            // OS/2 1.x file as a table of 16.
            EXPECT_EQ(TopDownRgb(back), TopDownRgb(d.pic));
        }
    }
}

TEST(BmpWrite, RoundTripThroughOtherPrograms) {
    const ScratchDir dir;
    for (const WriterCase& w : aWriters) {
        for (const DepthCase& d : Depths()) {
            const std::string strFile = dir.File("t.bmp");
            const Bytes f = Write(w.pfnWriter, d.pic, d.ulColorMode);
            FILE* pf = std::fopen(strFile.c_str(), "wb");
            ASSERT_NE(pf, nullptr);
            std::fwrite(f.data(), 1, f.size(), pf);
            // Closing flushes the data, so the other programs find a complete file.
            std::fclose(pf);
            for (Peer peer : w.peers)
                EXPECT_EQ(PeerRgb(peer, strFile), TopDownRgb(d.pic)) << w.pszName << ", " << d.pszName << ", " << PeerName(peer);
        }
    }
}

TEST(BmpWrite, OS2v1RefusesWhatItsFieldsCannotHold) {
    PBITMAPDATAHEADER pbmd = nullptr;
    // One more than a 16-bit width field can hold.
    ASSERT_EQ(AllocateBlock(65536, 1, &pbmd), 0);
    pbmd->bmp2.cclrUsed = 2;
    pbmd->ulColorMode = MODE_MONO;
    PVOID pv = nullptr;
    ULONG cb = 0;
    EXPECT_EQ(WriteOS2BMP1(pbmd, &pv, &cb), ERR_UNSUPPORTED);
    EXPECT_EQ(pv, nullptr);
    // The same block suits the Windows writer, whose width field has 32 bits, so the width alone
    // caused the refusal.
    EXPECT_EQ(WriteWinBMP(pbmd, &pv, &cb), 0);
    DosFreeMem(pv);
    DosFreeMem(pbmd);
}
