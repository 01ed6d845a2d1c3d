// The converter's PPM output: RGB triples from the palette on every instruction path, and
// targets that are pipes or symbolic links kept as they are, replaced files with their permissions.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <random>
#include <string>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "tools/convert/ppm.h"

namespace {

// A block of random indices below cColors, with a palette of distinct colours.
PBITMAPDATAHEADER RandomPicture(ULONG cx, ULONG cy, ULONG cColors, unsigned uSeed) {
    // The caller owns the block and frees it with DosFreeMem. The same seed gives the same pixels
    // in every run.
    PBITMAPDATAHEADER pbmd = nullptr;
    EXPECT_EQ(AllocateBlock(cx, cy, &pbmd), 0);
    pbmd->bmp2.cclrUsed = cColors;
    // 255 - i alone keeps the entries distinct for up to 256 colours; the other two values wrap
    // around at 256.
    for (ULONG i = 0; i < cColors; i++) pbmd->argbColor[i] = RGB2{(BYTE)(i * 7 + 3), (BYTE)(255 - i), (BYTE)(i * 31), 0};
    std::mt19937 rng(uSeed);
    for (ULONG y = 0; y < cy; y++)
        for (ULONG x = 0; x < cx; x++) BlockPixels(pbmd)[(size_t)y * Stride(cx) + x] = (BYTE)(rng() % cColors);
    return pbmd;
}

std::string ExpectedPpm(const BITMAPDATAHEADER* pbmd) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    std::string str = "P6\n" + std::to_string(cx) + " " + std::to_string(cy) + "\n255\n";
    // Blocks hold the bottom row first and PPM wants the top row first. The test comes before the
    // decrement takes effect in the body, so the unsigned y runs from cy - 1 to 0 and stops.
    for (ULONG y = cy; y-- > 0;)
        for (ULONG x = 0; x < cx; x++) {
            const RGB2 c = pbmd->argbColor[BlockPixels(pbmd)[(size_t)y * Stride(cx) + x]];
            str += {(char)c.bRed, (char)c.bGreen, (char)c.bBlue};
        }
    return str;
}

std::string ReadAll(int fd) {
    std::string str;
    char ab[65536];
    // read gives 0 at the end of the data and -1 on an error, and both end the loop. On a blocking
    // pipe the end comes once no writer has it open.
    for (ssize_t cb; (cb = read(fd, ab, sizeof ab)) > 0;) str.append(ab, (size_t)cb);
    return str;
}

std::string StreamOutput(const BITMAPDATAHEADER* pbmd) {
    std::FILE* pf = std::tmpfile();
    EXPECT_EQ(WritePpmStream(pbmd, pf), 0);
    // Rewinding also writes out what the stream still buffers. ReadAll works on the descriptor
    // beneath and would miss those bytes.
    std::rewind(pf);
    std::string str = ReadAll(fileno(pf));
    std::fclose(pf);
    return str;
}

class PpmPaths : public testing::TestWithParam<int> {
protected:
    void SetUp() override { LimitPpmInstructions(GetParam()); }
    // The limit outlasts the test that set it, so it goes back to 2 for the tests that follow.
    void TearDown() override { LimitPpmInstructions(2); }
};

}  // namespace

// Widths around the 64 pixels of a vector step, palettes full and short, rows spread over
// several chunks of output.
TEST_P(PpmPaths, TriplesFollowThePaletteTopRowFirst) {
    // 63, 64 and 65 lie just below, at and just above one step; 130 leaves two pixels after two
    // steps. The last case makes 3001 * 120 * 3 = 1080360 bytes of triples.
    const struct { ULONG cx, cy, cColors; } cases[] = {
        {1, 3, 2}, {63, 4, 256}, {64, 3, 256}, {65, 5, 7}, {130, 2, 256}, {257, 3, 129}, {3001, 120, 256},
    };
    for (const auto& c : cases) {
        PBITMAPDATAHEADER pbmd = RandomPicture(c.cx, c.cy, c.cColors, c.cx);
        EXPECT_EQ(StreamOutput(pbmd), ExpectedPpm(pbmd)) << c.cx << " x " << c.cy;
        DosFreeMem(pbmd);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PpmPaths, testing::Values(0, 2));

TEST(PpmFile, PipesAndLinksStayWhatTheyAre) {
    std::string scratchDir = testing::TempDir() + "lumivane-ppm-XXXXXX";   // $TMPDIR of the run
    // mkdtemp replaces the XXXXXX in place, so szDir points into scratchDir, which must not change
    // while szDir is in use.
    char* szDir = scratchDir.data();
    ASSERT_NE(mkdtemp(szDir), nullptr);
    const std::string strDir = szDir, strFifo = strDir + "/pipe", strFile = strDir + "/real.ppm",
                      strLink = strDir + "/link.ppm";
    // The output is 3600 bytes of triples and a 13 byte header. The test reads only after
    // WritePpmFile has returned, so a picture too big for the buffer would leave the writer
    // waiting for good.
    PBITMAPDATAHEADER pbmd = RandomPicture(40, 30, 256, 5);   // fits a pipe's buffer
    const std::string strWant = ExpectedPpm(pbmd);

    ASSERT_EQ(mkfifo(strFifo.c_str(), 0600), 0);
    const int fdRead = open(strFifo.c_str(), O_RDONLY | O_NONBLOCK);   // so the writer's open returns
    ASSERT_GE(fdRead, 0);
    EXPECT_EQ(WritePpmFile(pbmd, strFifo.c_str()), 0);
    // Back to blocking reads, now that the open no longer has to return without a writer.
    fcntl(fdRead, F_SETFL, 0);
    EXPECT_EQ(ReadAll(fdRead), strWant);
    close(fdRead);
    struct stat st;
    // lstat looks at the name itself, so a pipe replaced by an ordinary file would show.
    ASSERT_EQ(lstat(strFifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    std::FILE* pf = std::fopen(strFile.c_str(), "w");
    std::fputs("old", pf);
    std::fclose(pf);
    // 0604 is not what a newly created file usually gets, so permissions that were not carried
    // over are noticed.
    ASSERT_EQ(chmod(strFile.c_str(), 0604), 0);
    ASSERT_EQ(symlink(strFile.c_str(), strLink.c_str()), 0);
    EXPECT_EQ(WritePpmFile(pbmd, strLink.c_str()), 0);
    ASSERT_EQ(lstat(strLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(strFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u) << "the replaced file keeps its permissions";
    const int fd = open(strFile.c_str(), O_RDONLY);
    EXPECT_EQ(ReadAll(fd), strWant);
    close(fd);

    DosFreeMem(pbmd);
    // rmdir removes only an empty folder, so the files go first.
    for (const std::string& str : {strFifo, strLink, strFile}) unlink(str.c_str());
    rmdir(szDir);
}
