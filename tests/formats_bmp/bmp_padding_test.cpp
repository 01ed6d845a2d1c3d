// Run-length files whose rows are coded up to their stored length (padded to 4 bytes), as
// ImageMagick writes them at widths that are not a multiple of 4: read, the padding dropped,
// to the pixels ImageMagick itself reads.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <string>
#include "block_fixture.h"
#include "bmp_fixture.h"
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "tests/common/peers.h"
#include "tests/common/scratch_dir.h"

using namespace bmpfix;

namespace {

// Our reading of the file through IMPORTBITMAP, as RGB top row first; empty when refused.
Bytes ImportedRgb(const std::string& strFile) {
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    const LONG rc = IMPORTBITMAP(strFile.c_str(), &pbmd, &idFormat);
    EXPECT_EQ(rc, 0) << strFile;
    if (rc != 0) return {};
    EXPECT_EQ(idFormat, (ULONG)FMT_WINBMP);
    Bytes rgb = TopDownRgb(FromBlock(pbmd));
    DosFreeMem(pbmd);
    return rgb;
}

// 13 x 5 at 4 bits: each row a literal of its 13 pixels, then a run of 3 padding pixels up to
// the row's 16 stored pixels (8 bytes).
Bytes Rle4FileWithPaddingRuns() {
    const uint32_t cx = 13, cy = 5;
    Picture pic = Pattern(cx, cy, 4);
    Bytes codes;
    for (uint32_t y = 0; y < cy; y++) {
        codes.insert(codes.end(), {0, (BYTE)cx});
        for (uint32_t x = 0; x < cx + 1; x += 2) {
            const BYTE bHigh = pic.pixels[y * cx + x], bLow = x + 1 < cx ? pic.pixels[y * cx + x + 1] : 0;
            codes.push_back((BYTE)(bHigh << 4 | bLow));
        }
        codes.push_back(0);                    // the literal's 7 bytes padded to 8
        codes.insert(codes.end(), {3, 0x00});  // the row's padding, coded
        if (y + 1 < cy) codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    Layout lay;
    lay.cBits = 4;
    lay.ulCompression = 2;
    return BuildFile(pic, lay, codes);
}

}  // namespace

TEST(BmpPadding, RunLengthRowsCodedUpToTheirStoredLengthReadAsOtherProgramsDo) {
    const ScratchDir dir;
    const std::string strRle4 = dir.File("rle4-odd-width.bmp");
    const Bytes rle4 = Rle4FileWithPaddingRuns();
    std::ofstream(strRle4, std::ios::binary).write(reinterpret_cast<const char*>(rle4.data()), (std::streamsize)rle4.size());
    for (const std::string& strFile : {std::string(BMP_TEST_FILES) + "/rle8-odd-width-imagemagick.bmp", strRle4}) {
        SCOPED_TRACE(strFile);
        const Bytes rgb = ImportedRgb(strFile);
        ASSERT_EQ(rgb.size(), 13u * 5 * 3);
        EXPECT_EQ(rgb, PeerRgb(Peer::ImageMagick, strFile));
    }
}
