// IMPORTBITMAP on BMP files: plain 8-bit files have their rows read from the file straight into
// the block, all others are read whole first. Either way the result must be ReadBMP's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <random>
#include <string>
#include "block_fixture.h"
#include "bmp_fixture.h"
#include "imagelib/formats/bmp.h"
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "tests/common/scratch_dir.h"

using namespace bmpfix;

namespace {

struct Outcome {
    LONG rc = 0;
    ULONG idFormat = 0;
    Bytes rgb;   // the colours of the pixels, which compacting the palette keeps
};

Outcome FromReader(const Bytes& file) {
    PBYTE pb = ImporterBuffer(file);
    PBITMAPDATAHEADER pbmd = nullptr;
    Outcome out;
    out.rc = ReadBMP(pb, (ULONG)file.size(), &pbmd, &out.idFormat);
    if (out.rc == 0) {
        out.rgb = TopDownRgb(FromBlock(pbmd));
        DosFreeMem(pbmd);
    }
    DosFreeMem(pb);
    return out;
}

Outcome FromImport(const Bytes& file) {
    const ScratchDir dir;
    const std::string strPath = dir.File("t.bmp");
    const int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, file.data(), file.size()), (ssize_t)file.size());
    close(fd);
    const char* szPath = strPath.c_str();
    PBITMAPDATAHEADER pbmd = nullptr;
    Outcome out;
    out.rc = IMPORTBITMAP(szPath, &pbmd, &out.idFormat);
    if (out.rc == 0) {
        out.rgb = TopDownRgb(FromBlock(pbmd));
        DosFreeMem(pbmd);
    } else {
        EXPECT_EQ(pbmd, nullptr);
    }
    return out;
}

Bytes File(const Picture& pic, Variant variant, uint32_t cBits = 8, int32_t lHeightSign = 1) {
    Layout lay;
    lay.variant = variant;
    lay.cBits = cBits;
    lay.lHeightSign = lHeightSign;
    lay.cclrUsed = variant == Variant::OS2v1 ? 0 : (uint32_t)pic.palette.size();
    return BuildFile(pic, lay, PackRows(pic, cBits, lHeightSign < 0));
}

// The same file with cbGap bytes between the colour table and the rows.
Bytes WithGapBeforeRows(Bytes f, uint32_t cbGap) {
    const uint32_t offBits = Get32(f, 10);
    f.insert(f.begin() + offBits, cbGap, 0xEE);
    Put32(f, 10, offBits + cbGap);
    Put32(f, 2, (uint32_t)f.size());
    return f;
}

}  // namespace

TEST(BmpImport, GivesTheReadersResultWhicheverWayTheRowsAreRead) {
    // 101 x 60 at 8 bits: 6240 bytes of rows, most of them after the file's first page.
    const Picture wide = Pattern(101, 60, 256);
    const Picture small = Pattern(5, 3, 40);
    Picture badLastRow = Pattern(101, 60, 40);
    badLastRow.pixels.back() = 40;   // in the last bytes of the file
    Picture badFirstRow = Pattern(101, 60, 40);
    badFirstRow.pixels[3] = 41;      // inside the first page
    const Bytes windows = File(wide, Variant::Windows);
    const std::pair<const char*, Bytes> cases[] = {
        {"Windows", windows},
        {"OS/2 1.x", File(wide, Variant::OS2v1)},
        {"OS/2 2.x", File(Pattern(100, 50, 200), Variant::OS2v2)},
        {"whole file in the first page", File(small, Variant::Windows)},
        {"index beyond the colours at the end", File(badLastRow, Variant::Windows)},
        {"index beyond the colours at the start", File(badFirstRow, Variant::OS2v2)},
        {"last row cut short", Bytes(windows.begin(), windows.end() - 1)},
        {"cut at the first page", Bytes(windows.begin(), windows.begin() + 4096)},
        {"rows after the first page", WithGapBeforeRows(windows, 5000)},
        {"rows just inside the first page", WithGapBeforeRows(windows, 4096 - 1078)},
        {"top row first", File(wide, Variant::Windows, 8, -1)},
        {"4 bits", File(Pattern(101, 60, 16), Variant::Windows, 4)},
        {"pixel offset past the end", [&] { Bytes f = windows; Put32(f, 10, (uint32_t)f.size() + 1); return f; }()},
        {"height beyond the data", [&] { Bytes f = windows; Put32(f, 22, 61); return f; }()},
        {"information header cut", Bytes(windows.begin(), windows.begin() + 30)},
    };
    for (const auto& [pszName, file] : cases) {
        const Outcome want = FromReader(file), got = FromImport(file);
        EXPECT_EQ(got.rc, want.rc) << pszName;
        EXPECT_EQ(got.idFormat, want.idFormat) << pszName;
        EXPECT_EQ(got.rgb, want.rgb) << pszName;
    }
    // The cases above must reach both outcomes, or they prove nothing.
    EXPECT_EQ(FromReader(windows).rc, 0);
    EXPECT_EQ(FromReader(File(badLastRow, Variant::Windows)).rc, ERR_INTEGRITY);
}

namespace {

// Random run-length codes that stay inside a cx x cy picture: runs, literals, deltas, ends of
// line, and an end of picture that may come early.
Bytes RandomRunLengthCodes(uint32_t cBits, uint32_t cx, uint32_t cy, uint32_t cColors, std::mt19937& rng) {
    Bytes codes;
    auto pick = [&](uint32_t n) { return (uint32_t)(rng() % n); };
    auto value = [&] { return cBits == 8 ? pick(cColors) : pick(cColors) << 4 | pick(cColors); };
    for (uint32_t y = 0, x = 0; y < cy && pick(40) != 0;) {
        const uint32_t cLeft = cx - x;
        const uint32_t kind = pick(6);
        if (cLeft == 0 || kind == 0) {
            codes.insert(codes.end(), {0, 0});   // end of line
            x = 0;
            y++;
        } else if (kind == 1 && y + 1 < cy) {
            const uint32_t dx = pick(cLeft + 1), dy = pick(2);
            codes.insert(codes.end(), {0, 2, (uint8_t)dx, (uint8_t)dy});
            x += dx;
            y += dy;
        } else if (kind == 2 && cLeft >= 3) {
            const uint32_t n = 3 + pick(std::min(cLeft, 255u) - 2);
            codes.insert(codes.end(), {0, (uint8_t)n});
            const uint32_t cb = cBits == 8 ? n : (n + 1) / 2;
            for (uint32_t i = 0; i < cb; i++) codes.push_back((uint8_t)value());
            if (cb & 1) codes.push_back(0);
            x += n;
        } else {
            const uint32_t n = 1 + pick(std::min(cLeft, 255u));
            codes.insert(codes.end(), {(uint8_t)n, (uint8_t)value()});
            x += n;
        }
    }
    codes.insert(codes.end(), {0, 1});
    return codes;
}

}  // namespace

// The run-length decoders count the pixels of each index for the compaction, which then does
// not count them again: the counts must be exactly those of the picture they produce.
TEST(BmpImport, RunLengthCountsAreThoseOfThePicture) {
    std::mt19937 rng(7);
    for (int iCase = 0; iCase < 200; iCase++) {
        const uint32_t cBits = iCase % 2 ? 4 : 8, cColors = cBits == 8 ? 1 + rng() % 256 : 1 + rng() % 16;
        const uint32_t cx = 1 + rng() % 300, cy = 1 + rng() % 6;
        Picture pic = Pattern(cx, cy, cColors);
        Layout lay;
        lay.cBits = cBits;
        lay.ulCompression = cBits == 8 ? 1 : 2;
        lay.cclrUsed = cColors;
        Bytes file = BuildFile(pic, lay, RandomRunLengthCodes(cBits, cx, cy, cColors, rng));
        ULONG aulCounts[256] = {}, aulWant[256] = {}, idFormat = 0;
        bool fCounted = false;
        PBITMAPDATAHEADER pbmd = nullptr;
        ASSERT_EQ(ReadBMPCounted(file.data(), (ULONG)file.size(), &pbmd, &idFormat, aulCounts, &fCounted), 0)
            << "case " << iCase;
        EXPECT_TRUE(fCounted);
        CountPixels(BlockPixels(pbmd), cx, cy, aulWant);
        for (int i = 0; i < 256; i++) ASSERT_EQ(aulCounts[i], aulWant[i]) << "case " << iCase << " index " << i;
        DosFreeMem(pbmd);
    }
    const Picture pic = Pattern(5, 3, 16);
    Bytes file = File(pic, Variant::Windows);
    ULONG aulCounts[256] = {}, idFormat = 0;
    bool fCounted = true;
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(ReadBMPCounted(file.data(), (ULONG)file.size(), &pbmd, &idFormat, aulCounts, &fCounted), 0);
    EXPECT_FALSE(fCounted) << "uncompressed pixels are not counted";
    DosFreeMem(pbmd);
}
