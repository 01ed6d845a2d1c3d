// lumivane-convert as a user runs it: usage errors, --info, conversions to files, standard
// output and directories, and the failure texts with their exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include "../formats_bmp/bmp_fixture.h"
#include "platform/cp/cp.h"

using namespace bmpfix;

namespace {

struct RunResult {
    int iExit = -1;
    std::string strOut, strErr;
};

std::string Slurp(const std::string& strFile) {
    std::ifstream in(strFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ConvertTool : public testing::Test {
protected:
    void SetUp() override {
        char sz[] = "/tmp/lumivane-convert-XXXXXX";
        strDir_ = mkdtemp(sz);
    }
    void TearDown() override { std::system(("rm -rf '" + strDir_ + "'").c_str()); }

    std::string Path(const std::string& strName) const { return strDir_ + "/" + strName; }

    RunResult Run(const std::string& strArgs) const {
        const std::string strCommand = std::string("'") + LUMIVANE_CONVERT + "' " + strArgs + " >'" + Path(".out") +
                                       "' 2>'" + Path(".err") + "'";
        const int iStatus = std::system(strCommand.c_str());
        RunResult r;
        r.iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
        r.strOut = Slurp(Path(".out"));
        r.strErr = Slurp(Path(".err"));
        return r;
    }

    std::string WriteFile(const std::string& strName, const Bytes& bytes) const {
        std::ofstream out(Path(strName), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        return Path(strName);
    }

    // A 5 x 3 picture of 10 colours as an OS/2 1.x file (8 bits).
    std::string Fixture(const std::string& strName) const {
        Layout lay;
        lay.variant = Variant::OS2v1;
        pic_ = Pattern(5, 3, 10);
        lay.cTableEntries = 256;
        return WriteFile(strName, BuildFile(pic_, lay, PackRows(pic_, 8)));
    }

    std::string strDir_;
    mutable Picture pic_;
};

// The picture a file holds, read through the library.
Picture Imported(const std::string& strFile, ULONG* pidFormat) {
    PBITMAPDATAHEADER pbmd = nullptr;
    Picture pic;
    EXPECT_EQ(IMPORTBITMAP(strFile.c_str(), &pbmd, pidFormat), 0) << strFile;
    if (pbmd) {
        pic = FromBlock(pbmd);
        DosFreeMem(pbmd);
    }
    return pic;
}

std::string PpmOf(const Picture& pic) {
    const Bytes rgb = TopDownRgb(pic);
    return "P6\n" + std::to_string(pic.cx) + " " + std::to_string(pic.cy) + "\n255\n" + std::string(rgb.begin(), rgb.end());
}

}  // namespace

TEST_F(ConvertTool, UsageErrorsExitWith2) {
    const std::string strIn = Fixture("in.bmp");
    const struct { std::string strArgs, strSays; } cases[] = {
        {"", "no input"},
        {"--bogus " + strIn + " -o x.bmp", "unknown option"},
        {"--format jpeg " + strIn + " -o x", "unknown format"},
        {strIn + " -o", "needs a file"},
        {strIn + " " + strIn + " -o " + Path("one.bmp"), "several inputs"},
        {strIn + " -o " + strDir_, "needs --format"},
        {"--info " + strIn + " -o " + Path("x.bmp"), "--info"},
        {strIn, "no output"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(c.strArgs);
        EXPECT_EQ(r.iExit, 2) << c.strArgs;
        EXPECT_NE(r.strErr.find(c.strSays), std::string::npos) << c.strArgs << ": " << r.strErr;
    }
}

TEST_F(ConvertTool, HelpAndVersion) {
    RunResult r = Run("--help");
    EXPECT_EQ(r.iExit, 0);
    EXPECT_NE(r.strOut.find("Usage: lumivane-convert"), std::string::npos);
    EXPECT_NE(r.strOut.find("--format"), std::string::npos);
    r = Run("--version");
    EXPECT_EQ(r.iExit, 0);
    EXPECT_NE(r.strOut.find("lumivane-convert 1.0"), std::string::npos);
    EXPECT_NE(r.strOut.find("MORLANE2"), std::string::npos);
    EXPECT_EQ(r.strOut.find('\r'), std::string::npos);
}

TEST_F(ConvertTool, InfoDescribesEachFileOrItsFailure) {
    const std::string strGood = Fixture("good.bmp");
    const std::string strText = WriteFile("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string strCut = WriteFile("cut.bmp", Bytes{'B', 'M', 1, 2, 3});
    const RunResult r = Run("--info '" + strGood + "' '" + strText + "' '" + strCut + "' '" + Path("missing.gif") + "'");
    EXPECT_EQ(r.iExit, 1);
    const std::string strExpected = strGood + "\t1\tOS/2 1.x bitmap\t5\t3\t10\t4\n" +
                                    strText + "\tUnrecognized bitmap format.\n" +
                                    strCut + "\tBitmap data integrity error.\n" +
                                    Path("missing.gif") + "\tError reading image. (error 110: file not found)\n";
    EXPECT_EQ(r.strOut, strExpected);
}

TEST_F(ConvertTool, ConvertsToFilesByFormatOrExtension) {
    const std::string strIn = Fixture("in.bmp");
    const struct { std::string strArgs, strOutput; ULONG idFormat; } cases[] = {
        {"", "same.bmp", FMT_OS2BMP1},          // a BMP input keeps its variant
        {"--format winbmp", "win.bmp", FMT_WINBMP},
        {"--format=os2bmp2", "v2.dat", FMT_OS2BMP2},
        {"-f gif", "pic.img", FMT_GIF},
        {"", "pic.pcx", FMT_PCX},
        {"", "pic.tiff", FMT_TIFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strOutput);
        const RunResult r = Run(c.strArgs + " '" + strIn + "' -o '" + Path(c.strOutput) + "'");
        ASSERT_EQ(r.iExit, 0) << r.strErr;
        ULONG idFormat = 0;
        const Picture back = Imported(Path(c.strOutput), &idFormat);
        EXPECT_EQ(idFormat, c.idFormat);
        EXPECT_EQ(TopDownRgb(back), TopDownRgb(pic_));
    }
    const RunResult r = Run("'" + strIn + "' -o '" + Path("out.ppm") + "'");
    ASSERT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_EQ(Slurp(Path("out.ppm")), PpmOf(pic_));
    EXPECT_NE(Run("'" + strIn + "' -o '" + Path("out.xyz") + "'").iExit, 0);
}

TEST_F(ConvertTool, StandardOutputCarriesPpmOrTheNamedFormat) {
    const std::string strIn = Fixture("in.bmp");
    RunResult r = Run("'" + strIn + "' -o -");
    ASSERT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_EQ(r.strOut, PpmOf(pic_));
    r = Run("--format winbmp '" + strIn + "' -o -");
    ASSERT_EQ(r.iExit, 0) << r.strErr;
    ASSERT_GT(r.strOut.size(), 54u);
    EXPECT_EQ(r.strOut.substr(0, 2), "BM");
    EXPECT_EQ((unsigned char)r.strOut[14], 40);
}

TEST_F(ConvertTool, SeveralInputsIntoADirectoryGoOnAfterAFailure) {
    const std::string strA = Fixture("a.bmp");
    const std::string strBad = WriteFile("bad.bmp", Bytes{'B', 'M', 0, 0});
    const std::string strB = Fixture("b.bmp");
    ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
    const RunResult r = Run("--format pcx '" + strA + "' '" + strBad + "' '" + strB + "' -o '" + Path("out") + "'");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.strErr.find("[1/3] " + strA + " -> " + Path("out/a.pcx")), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find("[3/3]"), std::string::npos);
    EXPECT_NE(r.strErr.find(strBad + ": Bitmap data integrity error."), std::string::npos);
    ULONG idFormat = 0;
    EXPECT_EQ(TopDownRgb(Imported(Path("out/a.pcx"), &idFormat)), TopDownRgb(pic_));
    EXPECT_EQ(TopDownRgb(Imported(Path("out/b.pcx"), &idFormat)), TopDownRgb(pic_));
    EXPECT_NE(access(Path("out/bad.pcx").c_str(), F_OK), 0);
}

TEST_F(ConvertTool, AFailedSaveIsReported) {
    const std::string strIn = Fixture("in.bmp");
    for (const char* pszOut : {"no/such/folder/x.bmp", "no/such/folder/x.ppm"}) {
        const RunResult r = Run("'" + strIn + "' -o '" + Path(pszOut) + "'");
        EXPECT_EQ(r.iExit, 1) << pszOut;
        EXPECT_NE(r.strErr.find("Error saving file."), std::string::npos) << r.strErr;
    }
}
