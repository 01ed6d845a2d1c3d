// lumivane-convert end to end: operation options reach the library in command-line order,
// and bad ones end with the usage status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

namespace {

struct BlockDeleter {
    void operator()(BITMAPDATAHEADER* p) const { DosFreeMem(p); }
};
using Block = std::unique_ptr<BITMAPDATAHEADER, BlockDeleter>;

// A 7 x 5 picture in which every pixel has a colour of its own, written as a Windows bitmap.
class ConverterCli : public ::testing::Test {
protected:
    void SetUp() override {
        PBITMAPDATAHEADER p = nullptr;
        ASSERT_EQ(AllocateBlock(7, 5, &p), NO_ERROR);
        picture_.reset(p);
        p->bmp2.cclrUsed = 35;
        for (ULONG i = 0; i < 35; ++i) {
            p->argbColor[i] = RGB2{BYTE(7 * i), BYTE(250 - 7 * i), BYTE(i % 2 ? 200 : 40), 0};
            BlockPixels(p)[(i / 7) * 8 + i % 7] = BYTE(i);
        }
        p->ulColorMode = DETERMINEPALETTE(p);
        std::string scratchTemplate = testing::TempDir() + "lumivane-cli-XXXXXX";   // $TMPDIR of the run
        char* szTemplate = scratchTemplate.data();
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        strDir_ = szTemplate;
        strInput_ = strDir_ + "/in.bmp";
        ASSERT_EQ(EXPORTBITMAP(p, FMT_WINBMP, strInput_.c_str()), NO_ERROR);
    }
    void TearDown() override {
        std::remove(strInput_.c_str());
        rmdir(strDir_.c_str());
    }

    // Runs the converter with the picture as input and PPM on standard output.
    int Run(const std::string& strOptions, std::string* pstrOutput) const {
        const std::string strCommand =
            std::string(LUMIVANE_CONVERT) + " " + strInput_ + " " + strOptions + " -f ppm -o - 2>/dev/null";
        FILE* pf = popen(strCommand.c_str(), "r");
        if (pf == nullptr) return -1;
        char ach[4096];
        size_t cb;
        while ((cb = fread(ach, 1, sizeof ach, pf)) > 0) pstrOutput->append(ach, cb);
        const int iStatus = pclose(pf);
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

    // The PPM the converter should give for a block: rows from the top, red, green, blue.
    static std::string Ppm(const BITMAPDATAHEADER* p) {
        std::string s = "P6\n" + std::to_string(p->bmp2.cx) + " " + std::to_string(p->bmp2.cy) + "\n255\n";
        for (ULONG y = p->bmp2.cy; y-- > 0;)
            for (ULONG x = 0; x < p->bmp2.cx; ++x) {
                const RGB2 rgb = p->argbColor[BlockPixels(p)[y * Stride(p->bmp2.cx) + x]];
                s += char(rgb.bRed), s += char(rgb.bGreen), s += char(rgb.bBlue);
            }
        return s;
    }

    Block picture_;
    std::string strDir_, strInput_;
};

TEST_F(ConverterCli, OperationsRunInTheOrderGiven) {
    PBITMAPDATAHEADER pr = nullptr, prm = nullptr, prmc = nullptr;
    ASSERT_EQ(ROTATEBITMAP(picture_.get(), &pr), NO_ERROR);
    Block r(pr);
    ASSERT_EQ(MIRRORBITMAP(pr, &prm), NO_ERROR);
    Block rm(prm);
    RECTL rcl{1, 2, 4, 7};
    ASSERT_EQ(CUTBITMAP(prm, &prmc, &rcl), NO_ERROR);
    Block rmc(prmc);
    std::string strOut;
    ASSERT_EQ(Run("--rotate --mirror --crop 1,2,4,7", &strOut), 0);
    EXPECT_EQ(strOut, Ppm(prmc));
}

TEST_F(ConverterCli, BadArgumentsEndWithTheUsageStatus) {
    for (const char* psz : {"--resize 0x4", "--resize", "--crop 1,2,3", "--convert grey", "--rotate=2"}) {
        std::string strOut;
        EXPECT_EQ(Run(psz, &strOut), 2) << psz;
        EXPECT_TRUE(strOut.empty());
    }
    // A rectangle outside the picture is known to be bad only once the picture is read.
    std::string strOut;
    EXPECT_EQ(Run("--crop 0,0,8,5", &strOut), 1);
    EXPECT_TRUE(strOut.empty());
}

}  // namespace
