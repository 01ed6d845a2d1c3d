// The picture-size limit: a file or an operation that asks for more than BITMAP_MAX_PIXELS pixels
// is refused with ERROR_NOT_ENOUGH_MEMORY before anything is allocated, and the pages of a large
// picture that no image data covers stay untouched.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "tests/common/scratch_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

void Put16(Bytes& b, ULONG v) { b.insert(b.end(), {(BYTE)v, (BYTE)(v >> 8)}); }
void Put32(Bytes& b, ULONG v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
void Put16BE(Bytes& b, ULONG v) { b.insert(b.end(), {(BYTE)(v >> 8), (BYTE)v}); }

// A GIF screen of cx x cy with two colours and background index 0, and one 1 x 1 image of
// colour 1 in its top left corner.
Bytes GifWithOnePixel(ULONG cx, ULONG cy) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, cx);
    Put16(b, cy);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2});
    b.insert(b.end(), {2, 0x4C, 0x01, 0, 0x3B});   // clear, 1, end of information at 3 bits
    return b;
}

// A Windows RLE8 bitmap of cx x cy, two colours, whose data only ends the picture.
Bytes Rle8Bmp(ULONG cx, ULONG cy) {
    Bytes b = {'B', 'M'};
    Put32(b, 14 + 40 + 8 + 2);
    Put32(b, 0);
    Put32(b, 14 + 40 + 8);
    Put32(b, 40);
    Put32(b, cx);
    Put32(b, cy);
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 1);
    for (int i = 0; i < 5; i++) Put32(b, i == 3 ? 2 : 0);   // biClrUsed 2
    b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0, 0, 1});
    return b;
}

// A bitmap array whose first member is that bitmap.
Bytes BitmapArray(ULONG cx, ULONG cy) {
    Bytes member = Rle8Bmp(cx, cy);
    member[10] += 14;   // the pixel offset counts from the start of the array
    Bytes b = {'B', 'A'};
    Put32(b, 14);
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    b.insert(b.end(), member.begin(), member.end());
    return b;
}

Bytes GemImg(ULONG cx, ULONG cy) {
    Bytes b;
    for (ULONG v : {ULONG(1), ULONG(8), ULONG(1), ULONG(2), ULONG(85), ULONG(85), cx, cy}) Put16BE(b, v);
    b.insert(b.end(), {0x80, 0x00});
    return b;
}

// One LZW strip of 8-bit grey, the strip holding only a clear and an end code.
Bytes Tiff(ULONG cx, ULONG cy) {
    Bytes b = {'I', 'I', 42, 0};
    Put32(b, 8);
    const ULONG aulEntries[][3] = {{256, 4, cx}, {257, 4, cy}, {258, 3, 8},   {259, 3, 5}, {262, 3, 1},
                                   {273, 4, 122}, {277, 3, 1}, {278, 4, cy}, {279, 4, 2}};
    Put16(b, 9);
    for (const auto& e : aulEntries) {
        Put16(b, e[0]);
        Put16(b, e[1]);
        Put32(b, 1);
        Put32(b, e[2]);
    }
    Put32(b, 0);
    b.insert(b.end(), {0x80, 0x10});   // 256 then 257 at 9 bits, most significant bit first
    return b;
}

// The largest the process's address space has been, in bytes.
uint64_t PeakAddressSpace() {
    std::ifstream in("/proc/self/status");
    std::string strKey;
    uint64_t kb = 0;
    while (in >> strKey)
        if (strKey == "VmPeak:" && in >> kb) break;
    return kb * 1024;
}

uint64_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    uint64_t cPages = 0, cResident = 0;
    in >> cPages >> cResident;
    return cResident * 4096;
}

LONG ImportFile(const ScratchDir& dir, const char* pszName, const Bytes& file, PBITMAPDATAHEADER* ppbmd) {
    const std::string strFile = dir.File(pszName);
    std::ofstream(strFile, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), (std::streamsize)file.size());
    ULONG idFormat = 0;
    return IMPORTBITMAP(strFile.c_str(), ppbmd, &idFormat);
}

constexpr uint64_t cbSlack = 64u << 20;   // what a refused call may take, far below any block here

}  // namespace

TEST(SizeLimit, FilesOfLargerPicturesAreRefusedBeforeAnythingIsAllocated) {
    const ScratchDir dir;
    const struct { const char* pszName; Bytes file; } cases[] = {
        {"screen.gif", GifWithOnePixel(65535, 65503)},   {"rle8.bmp", Rle8Bmp(60000, 60000)},
        {"array.bmp", BitmapArray(4194881, 433)},        {"just-over.bmp", Rle8Bmp(16385, 16384)},
        {"lines.img", GemImg(65535, 65535)},              {"strip.tif", Tiff(60000, 60000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const uint64_t cbPeakBefore = PeakAddressSpace();
        PBITMAPDATAHEADER pbmd = nullptr;
        EXPECT_EQ(ImportFile(dir, c.pszName, c.file, &pbmd), ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(pbmd, nullptr);
        EXPECT_LT(PeakAddressSpace(), cbPeakBefore + cbSlack) << "address space taken for a refused picture";
    }
}

TEST(SizeLimit, OperationsRefuseLargerBlocksAndTheLimitItselfIsMade) {
    PBITMAPDATAHEADER pbmd = nullptr, pbmdNew = nullptr;
    EXPECT_EQ(CREATEBITMAP(&pbmd, 16385, 16384, 0), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CREATEBITMAP(&pbmd, 0x10000000 + 1, 1, 0), ERROR_NOT_ENOUGH_MEMORY);
    ASSERT_EQ(CREATEBITMAP(&pbmd, 64, 48, 0x00FF0000), 0);
    const uint64_t cbPeakBefore = PeakAddressSpace();
    EXPECT_EQ(RESIZEBITMAP(pbmd, &pbmdNew, 64000, 48000), ERROR_NOT_ENOUGH_MEMORY);   // --resize 100000%
    EXPECT_EQ(RESIZEBITMAP(pbmd, &pbmdNew, 16384, 16385), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(pbmdNew, nullptr);
    EXPECT_LT(PeakAddressSpace(), cbPeakBefore + cbSlack);
    DosFreeMem(pbmd);

    // 16384 x 16384 is made, and a new black picture touches none of its 256 MB of pixels.
    const uint64_t cbResidentBefore = ResidentBytes();
    ASSERT_EQ(CREATEBITMAP(&pbmd, 16384, 16384, 0), 0);
    EXPECT_LT(ResidentBytes(), cbResidentBefore + cbSlack);
    DosFreeMem(pbmd);
}

// A large screen with background index 0 costs only the pages the image covers.
TEST(SizeLimit, PagesNoImageCoversStayUntouched) {
    const ScratchDir dir;
    const uint64_t cbResidentBefore = ResidentBytes();
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(ImportFile(dir, "screen.gif", GifWithOnePixel(16384, 16384), &pbmd), 0);
    EXPECT_LT(ResidentBytes(), cbResidentBefore + cbSlack);
    ASSERT_EQ(pbmd->bmp2.cx, 16384u);
    const BYTE* pbTopRow = BlockPixels(pbmd) + (size_t)(pbmd->bmp2.cy - 1) * Stride(pbmd->bmp2.cx);
    EXPECT_EQ(pbmd->argbColor[pbTopRow[0]].bRed, 255);
    EXPECT_EQ(pbmd->argbColor[pbTopRow[1]].bRed, 0);
    DosFreeMem(pbmd);
}
