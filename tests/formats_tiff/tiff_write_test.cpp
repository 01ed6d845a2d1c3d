// The TIFF writer: its layout, PackBits strips, black-and-white bits, and its files read back
// by our reader and by other programs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "tiff_fixture.h"
#include "imagelib/parallel.h"
#include "tests/common/peers.h"
#include "tests/common/scratch_dir.h"

using namespace tifftest;

namespace {

// A picture to write, filled with a palette and noise. It owns pbmd and frees it when it goes, so
// pass it by reference: a copy would free the same block again.
struct Block {
    PBITMAPDATAHEADER pbmd = nullptr;
    Block(ULONG cx, ULONG cy, ULONG cColors, ULONG ulMode = MODE_COLOR) {
        EXPECT_EQ(AllocateBlock(cx, cy, &pbmd), 0);
        pbmd->bmp2.cclrUsed = cColors;
        pbmd->ulColorMode = ulMode;
        // The initialiser runs blue, green, red: entry 5 is blue 15, green 250, red 35. Blue and
        // red wrap round at 256, but green differs for every entry, so no two indices share a
        // colour.
        for (ULONG i = 0; i < cColors; i++)
            pbmd->argbColor[i] = {(BYTE)(i * 3), (BYTE)(255 - i), (BYTE)(i * 7), 0};
        Bytes ab = Noise((size_t)cx * cy, cColors, cx + cy);
        for (ULONG y = 0; y < cy; y++)
            for (ULONG x = 0; x < cx; x++) Set(x, y, ab[(size_t)y * cx + x]);
    }
    ~Block() { DosFreeMem(pbmd); }
    // Rows are stored bottom up, so row 0 from the top of a picture of 5 rows is stored row 4.
    void Set(ULONG x, ULONG yTop, BYTE b) {
        BlockPixels(pbmd)[(size_t)(pbmd->bmp2.cy - 1 - yTop) * Stride(pbmd->bmp2.cx) + x] = b;
    }
    // The RGB bytes, top row first.
    Bytes Rgb() const { return RgbOf(pbmd); }
    // Compares pictures by colour, not by index, so a file may number its colours differently and
    // still count as equal. It is static so that it also takes blocks that came from the reader.
    static Bytes RgbOf(const BITMAPDATAHEADER* p) {
        Bytes ab;
        for (ULONG y = p->bmp2.cy; y-- > 0;)
            for (ULONG x = 0; x < p->bmp2.cx; x++) {
                const RGB2& c = p->argbColor[BlockPixels(p)[(size_t)y * Stride(p->bmp2.cx) + x]];
                ab.insert(ab.end(), {c.bRed, c.bGreen, c.bBlue});
            }
        return ab;
    }
};

Bytes Write(const Block& b) {
    PVOID pv = nullptr;
    ULONG cb = 0;
    EXPECT_EQ(WriteTIFF(b.pbmd, &pv, &cb), 0);
    // A failed write gives an empty vector after the failed expectation.
    if (!pv) return {};
    Bytes ab(static_cast<PBYTE>(pv), static_cast<PBYTE>(pv) + cb);
    // WriteTIFF leaves the buffer to its caller, so it is freed once the bytes are copied.
    DosFreeMem(pv);
    return ab;
}

// One directory entry of a written (little-endian) file.
struct Entry { USHORT usType = 0; ULONG cValues = 0, ulField = 0; bool fFound = false; };
// Walks the 12-byte entries: tag, type, count, then the 4-byte field. The field comes back raw, so
// it holds either the value or the offset of an array. A missing tag gives zeros with fFound
// false. The file must have a complete header, as ab is indexed without a check.
Entry Find(const Bytes& ab, USHORT usTag) {
    ULONG ulIFD = GetLE32(&ab[4]);
    for (ULONG i = 0, c = GetLE16(&ab[ulIFD]); i < c; i++) {
        const BYTE* pb = &ab[ulIFD + 2 + 12 * i];
        if (GetLE16(pb) == usTag) return {(USHORT)GetLE16(pb + 2), GetLE32(pb + 4), GetLE32(pb + 8), true};
    }
    return {};
}

TEST(TiffWrite, LayoutOfManyStrips) {
    Block b(1000, 1000, 255);
    Bytes ab = Write(b);
    ASSERT_GT(ab.size(), 8u);
    EXPECT_EQ(Bytes(ab.begin(), ab.begin() + 4), (Bytes{'I', 'I', 42, 0}));
    ULONG ulIFD = GetLE32(&ab[4]);
    EXPECT_EQ(ulIFD % 2, 0u);
    EXPECT_EQ(GetLE16(&ab[ulIFD]), 11);
    // The directory closes the file: a 2-byte count, 11 entries of 12 bytes and the 4-byte
    // next-directory field, 138 bytes in all.
    EXPECT_EQ(ab.size(), ulIFD + 2 + 12 * 11 + 4);
    EXPECT_EQ(GetLE32(&ab[ab.size() - 4]), 0u);
    Entry eRows = Find(ab, 278), eOffsets = Find(ab, 273), eCounts = Find(ab, 279), eMap = Find(ab, 320);
    // Eight rows of 1000 bytes make a strip, so 1000 rows give 125 strips.
    EXPECT_EQ(eRows.ulField, 8u);
    EXPECT_EQ(eOffsets.cValues, 125u);
    EXPECT_EQ(eOffsets.ulField, 8u);
    EXPECT_EQ(eCounts.usType, TIFF_SHORT);
    // The arrays follow the 8-byte header: 500 bytes of offsets, then 250 bytes of counts from
    // 508, then the colour map from 758. The strips start at 758 + 1536 = 2294.
    EXPECT_EQ(eCounts.ulField, 8u + 4 * 125);
    EXPECT_EQ(eMap.cValues, 768u);
    EXPECT_EQ(eMap.ulField, 8u + 6 * 125);
    // Strips follow one another at even lengths from after the colour map, each holding its
    // rows coded one by one, top row first (the picture is large enough to be coded on threads).
    ULONG ulNext = 8 + 6 * 125 + 1536;
    for (ULONG s = 0; s < 125; s++) {
        EXPECT_EQ(GetLE32(&ab[8 + 4 * s]), ulNext) << s;
        ULONG cb = GetLE16(&ab[8 + 500 + 2 * s]);
        EXPECT_EQ(cb % 2, 0u);
        Bytes abCoded;
        for (ULONG y = 8 * s; y < 8 * s + 8; y++) {
            // Worst case for a row: 1000 literal bytes and a header byte for each 128 or part of
            // them, 8 in all.
            Bytes abRow(1008);
            abRow.resize(EncodePackBits(BlockPixels(b.pbmd) + (size_t)(999 - y) * 1000, 1000, abRow.data()));
            abCoded.insert(abCoded.end(), abRow.begin(), abRow.end());
        }
        // An odd strip is filled up with one zero byte, and its count includes that byte.
        if (abCoded.size() & 1) abCoded.push_back(0);
        ASSERT_LE(ulNext + cb, ab.size());
        EXPECT_TRUE(Bytes(ab.begin() + ulNext, ab.begin() + ulNext + cb) == abCoded) << "strip " << s;
        ulNext += cb;
    }
    // No gap is left between the last strip and the directory.
    EXPECT_EQ(ulNext, ulIFD);
    // The colour map holds each component times 257.
    EXPECT_EQ(GetLE16(&ab[eMap.ulField + 2 * 5]), 35 * 257);
    EXPECT_EQ(GetLE16(&ab[eMap.ulField + 2 * (256 + 5)]), 250 * 257);
    EXPECT_EQ(GetLE16(&ab[eMap.ulField + 2 * (512 + 5)]), 15 * 257);
    // The palette has 255 colours, 0 to 254, so entry 255 is the one left over.
    EXPECT_EQ(GetLE16(&ab[eMap.ulField + 2 * 255]), 0);   // entries past cclrUsed stay 0
}

// Large pictures are coded on several threads into the very bytes the caller's thread alone writes.
TEST(TiffWrite, StripsCodedOnThreadsGiveTheSameFile) {
    // The sizes differ in how rows fall: at 4 bits 4001 pixels end in half a byte, and a row of
    // 70001 bytes is longer than a 16-bit count can express.
    struct { ULONG cx, cy, cColors, ulMode; } aCases[] = {
        {3000, 1000, 256, MODE_COLOR}, {4001, 1100, 16, MODE_COLOR16}, {70001, 40, 256, MODE_COLOR},
    };
    for (const auto& c : aCases) {
        Block b(c.cx, c.cy, c.cColors, c.ulMode);
        // The limit is lifted again straight after the first write, so only abAlone is made on one
        // thread.
        LimitPassThreads(1);
        Bytes abAlone = Write(b);
        LimitPassThreads(0);
        EXPECT_TRUE(Write(b) == abAlone) << c.cx << " x " << c.cy;
        ReadResult r;
        Read(abAlone, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_TRUE(Block::RgbOf(r.pbmd) == b.Rgb()) << c.cx << " x " << c.cy;
    }
}

// A value shorter than its field is followed by zero bytes: the directory is written after the
// strips, over bytes that held coded rows a moment before.
TEST(TiffWrite, ShortValuesLeaveNoStaleBytesInTheirField) {
    for (ULONG cy : {50u, 1000u}) {
        Block b(1000, cy, 255);
        Bytes ab = Write(b);
        ASSERT_GT(ab.size(), 8u);
        const ULONG ulIFD = GetLE32(&ab[4]);
        for (ULONG i = 0, c = GetLE16(&ab[ulIFD]); i < c; i++) {
            const BYTE* pb = &ab[ulIFD + 2 + 12 * i];
            // A single SHORT fills the first two bytes of its field, at 8 and 9 of the entry.
            // Bytes 10 and 11 are the rest that must be zero.
            if (GetLE16(pb + 2) == TIFF_SHORT && GetLE32(pb + 4) == 1)
                EXPECT_EQ(GetLE16(pb + 10), 0) << "tag " << GetLE16(pb) << ", " << cy << " rows";
        }
    }
}

TEST(TiffWrite, LayoutOfOneAndTwoStrips) {
    {
        Block b(100, 50, 200);
        Bytes ab = Write(b);
        Entry eOffsets = Find(ab, 273), eCounts = Find(ab, 279);
        EXPECT_EQ(eOffsets.cValues, 1u);
        // With one strip the field holds the strip's offset itself, not that of an array. The
        // colour map therefore follows the header directly and the strip starts at 1544.
        EXPECT_EQ(eOffsets.ulField, 8u + 1536);
        EXPECT_EQ(Find(ab, 278).ulField, 50u);
        EXPECT_EQ(eCounts.cValues, 1u);
        EXPECT_EQ(eCounts.ulField, GetLE32(&ab[4]) - (8 + 1536));
    }
    {   // Two strips: the two 16-bit counts sit in the entry itself; the arrays stay at 8.
        // Two rows of 4096 go into the first strip and the third row into the second. The offsets
        // take bytes 8 to 15, the counts 16 to 19, and the map starts at 20.
        Block b(4096, 3, 256);
        Bytes ab = Write(b);
        Entry eOffsets = Find(ab, 273), eCounts = Find(ab, 279);
        ASSERT_EQ(eOffsets.cValues, 2u);
        EXPECT_EQ(eOffsets.ulField, 8u);
        ASSERT_EQ(eCounts.cValues, 2u);
        ASSERT_EQ(eCounts.usType, TIFF_SHORT);
        // In a little-endian field the first SHORT is the low half.
        ULONG cb0 = eCounts.ulField & 0xFFFF, cb1 = eCounts.ulField >> 16;
        EXPECT_EQ(cb0, GetLE16(&ab[16]));
        EXPECT_EQ(cb1, GetLE16(&ab[18]));
        EXPECT_EQ(GetLE32(&ab[8]), 20u + 1536);
        EXPECT_EQ(GetLE32(&ab[12]), 20u + 1536 + cb0);
        EXPECT_EQ(GetLE32(&ab[4]), 20u + 1536 + cb0 + cb1);
    }
}

TEST(TiffWrite, StripsTooLongForSixteenBitsGetLongCounts) {
    // A row of 70000 noise bytes hardly shrinks, so each strip is one row and its length exceeds
    // 65535. The three LONG offsets end at 20, where the counts begin.
    Block b(70000, 3, 256);
    Bytes ab = Write(b);
    Entry eCounts = Find(ab, 279);
    ASSERT_EQ(eCounts.usType, TIFF_LONG);
    ASSERT_EQ(eCounts.cValues, 3u);
    EXPECT_EQ(eCounts.ulField, 8u + 12);
    EXPECT_GT(GetLE32(&ab[20]), 0xFFFFu);
    ReadResult r;
    Read(ab, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(Block::RgbOf(r.pbmd), b.Rgb());
}

TEST(TiffWrite, DepthFollowsTheColourMode) {
    // The mode decides the depth, not the number of colours: two colours under MODE_COLOR still
    // take 4 bits. Only the 1-bit file goes without a colour map, which makes 10 entries instead
    // of 11.
    struct { ULONG cColors, ulMode, cBits, ulPhotometric, cEntries; } aCases[] = {
        {2, MODE_MONO, 1, 1, 10}, {2, MODE_COLOR, 4, 3, 11}, {16, MODE_COLOR16, 4, 3, 11},
        {17, MODE_GRAY, 8, 3, 11},
    };
    for (const auto& c : aCases) {
        Block b(9, 5, c.cColors, c.ulMode);
        // A file without a map can carry only black and white, so the palette must be exactly that
        // for the colours to survive the round trip.
        if (c.ulMode == MODE_MONO) {
            b.pbmd->argbColor[0] = {0, 0, 0, 0};
            b.pbmd->argbColor[1] = {255, 255, 255, 0};
        }
        Bytes ab = Write(b);
        EXPECT_EQ(Find(ab, 258).ulField, c.cBits);
        EXPECT_EQ(Find(ab, 262).ulField, c.ulPhotometric);
        EXPECT_EQ(GetLE16(&ab[GetLE32(&ab[4])]), c.cEntries);
        EXPECT_EQ(Find(ab, 320).fFound, c.cEntries == 11);
        ReadResult r;
        Read(ab, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(Block::RgbOf(r.pbmd), b.Rgb()) << c.cColors;
    }
}

TEST(TiffWrite, BlackAndWhiteBitIsOneExactlyForWhite) {
    const RGB2 rgbBlack = {0, 0, 0, 0}, rgbWhite = {255, 255, 255, 0};
    struct { const char* pszName; std::vector<RGB2> argb; } aCases[] = {
        {"black, white", {rgbBlack, rgbWhite}},
        {"white, black", {rgbWhite, rgbBlack}},
        {"white alone", {rgbWhite}},
    };
    for (const auto& c : aCases) {
        Block b(10, 2, (ULONG)c.argb.size(), MODE_MONO);
        for (size_t i = 0; i < c.argb.size(); i++) b.pbmd->argbColor[i] = c.argb[i];
        for (ULONG x = 0; x < 10; x++) {
            // A palette of one colour has only index 0, so the alternating pattern is used for two
            // colours alone.
            b.Set(x, 0, c.argb.size() == 1 ? 0 : (BYTE)(x % 2));
            b.Set(x, 1, 0);
        }
        Bytes ab = Write(b);
        // The first strip's first row: a literal packet of the two row bytes.
        ULONG ulStrip = Find(ab, 273).ulField;
        bool fWhite0 = c.argb[0].bRed == 255;
        // The bits expected for even and odd columns, placed at the top of a byte. The first row
        // byte comes to 0x55 for black, white, to 0xAA for white, black and to 0xFF for white
        // alone.
        BYTE bEven = fWhite0 ? 0x80 : 0, bOdd = c.argb.size() == 1 ? bEven : (BYTE)(fWhite0 ? 0 : 0x80);
        BYTE bFirst = 0;
        for (int k = 0; k < 8; k++) bFirst |= (BYTE)(((k % 2) ? bOdd : bEven) >> k);
        // The + 1 steps over the header byte of the literal packet.
        EXPECT_EQ(ab[ulStrip + 1], bFirst) << c.pszName;
        ReadResult r;
        Read(ab, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(Block::RgbOf(r.pbmd), b.Rgb()) << c.pszName;
    }
}

// Runs a command and returns its standard output and error.
std::string RunCommand(const std::string& strCommand) {
    std::string str;
    FILE* pf = popen((strCommand + " 2>&1").c_str(), "r");
    if (!pf) return "cannot run " + strCommand;
    char ach[4096];
    for (size_t cb; (cb = fread(ach, 1, sizeof ach, pf)) > 0;) str.append(ach, cb);
    pclose(pf);
    return str;
}

TEST(TiffWrite, OtherProgramsReadTheSamePixels) {
    const ScratchDir dir;
    struct { ULONG cx, cy, cColors, ulMode; } aCases[] = {
        {301, 77, 2, MODE_MONO}, {33, 500, 16, MODE_COLOR16}, {1000, 40, 256, MODE_COLOR},
        {4096, 4, 256, MODE_COLOR}, {257, 1, 100, MODE_COLOR},
    };
    for (const auto& c : aCases) {
        Block b(c.cx, c.cy, c.cColors, c.ulMode);
        // White comes first here, so the writer must turn the indices round to store white as 1.
        if (c.ulMode == MODE_MONO) {
            b.pbmd->argbColor[0] = {255, 255, 255, 0};
            b.pbmd->argbColor[1] = {0, 0, 0, 0};
        }
        Bytes ab = Write(b);
        std::string strName = std::to_string(c.cx) + "x" + std::to_string(c.cy);
        const std::string tif = dir.File(strName + ".tif");
        // The temporary stream closes the file at the end of this statement, before the other
        // programs open it.
        std::ofstream(tif, std::ios::binary).write(reinterpret_cast<const char*>(ab.data()), (std::streamsize)ab.size());
        std::string strInfo = RunCommand("/usr/bin/tiffinfo -D '" + tif + "'");
        // The first letter is left out so that both Warning and warning are found, and likewise
        // for errors.
        EXPECT_EQ(strInfo.find("arning"), std::string::npos) << strInfo;
        EXPECT_EQ(strInfo.find("rror"), std::string::npos) << strInfo;
        EXPECT_NE(strInfo.find("PackBits"), std::string::npos) << strInfo;
        EXPECT_TRUE(PeerRgb(Peer::ImageMagick, tif) == b.Rgb()) << strName;
    }
}

}  // namespace
