// lumivane-convert as a user runs it: usage errors, --info, conversions to files, standard
// output and directories, and the failure texts with their exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include "../formats_bmp/bmp_fixture.h"
#include "platform/cp/cp.h"
#include "tools/convert/messages.h"

using namespace bmpfix;

namespace {

// iExit is -1 when the shell did not end normally, which no expected status matches.
struct RunResult {
    int iExit = -1;
    std::string strOut, strErr;
};

// A file that cannot be opened gives an empty string, the same as an empty file. Tests that need
// to know whether a file exists use access.
std::string Slurp(const std::string& strFile) {
    std::ifstream in(strFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class ConvertTool : public testing::Test {
protected:
    // Each test gets a folder of its own, so fixed names such as "in.bmp" cannot clash between
    // tests that run side by side.
    void SetUp() override {
        strDir_ = testing::TempDir() + "lumivane-convert-XXXXXX";
        ASSERT_NE(mkdtemp(strDir_.data()), nullptr);
    }
    void TearDown() override { std::system(("rm -rf '" + strDir_ + "'").c_str()); }

    std::string Path(const std::string& strName) const { return strDir_ + "/" + strName; }

    // Runs the tool in the test's folder; strArgs is shell text, strPipe what follows the tool
    // (a pipe or a redirection of standard output).
    RunResult Run(const std::string& strArgs, const std::string& strPipe = "") const {
        // strPipe takes the place of the redirection to ".out". strOut then holds whatever an
        // earlier Run in the same test left there, so it says nothing about such a run.
        const std::string strOut = strPipe.empty() ? " >'" + Path(".out") + "'" : " " + strPipe;
        // The braces put everything in strArgs under one redirection of standard error, even when
        // it holds several commands. timeout ends a tool that hangs after 20 seconds with a status
        // of its own, so a test fails instead of blocking the run.
        const std::string strCommand = "cd '" + strDir_ + "' && { timeout 20 '" + std::string(LUMIVANE_CONVERT) + "' " +
                                       strArgs + "; } 2>'" + Path(".err") + "'" + strOut;
        const int iStatus = std::system(strCommand.c_str());
        RunResult r;
        // The status is that of the last command in the shell text. After "| cat > file" it is
        // cat's and not the tool's, so such a test must also check the output.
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
        // pic_ holds the picture of the latest call, for the tests to compare with. Every call
        // asks for the same 5 x 3 pattern, so one pic_ serves for several fixture files.
        pic_ = Pattern(5, 3, 10);
        // The colour table has 256 entries although the picture uses 10. The --info tests expect
        // 10, the number of colours used and not the size of the table.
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
    // An import that fails is recorded here and the function returns an empty Picture, so the
    // caller's comparison fails as well and nothing reads through a null block.
    EXPECT_EQ(IMPORTBITMAP(strFile.c_str(), &pbmd, pidFormat), 0) << strFile;
    if (pbmd) {
        pic = FromBlock(pbmd);
        DosFreeMem(pbmd);
    }
    return pic;
}

std::string PpmOf(const Picture& pic) {
    // TopDownRgb gives the triples in the order of a PPM body, so only the header has to be put in
    // front.
    const Bytes rgb = TopDownRgb(pic);
    return "P6\n" + std::to_string(pic.cx) + " " + std::to_string(pic.cy) + "\n255\n" + std::string(rgb.begin(), rgb.end());
}

// Every code the file layer gives says in words what happened.
TEST(ConvertMessages, EveryFileCodeIsExplained) {
    for (LONG lCode : {2, 3, 4, 5, 6, 8, 15, 17, 19, 21, 29, 30, 31, 32, 33, 80, 87, 95, 109, 110, 111, 112, 123, 206, 255}) {
        const std::string strText = SaveFailureText(lCode);
        // The number must be followed by a colon, so a text that gives the bare code without words
        // does not pass.
        EXPECT_NE(strText.find("(error " + std::to_string(lCode) + ": "), std::string::npos) << strText;
    }
    EXPECT_NE(SaveFailureText(111).find("260"), std::string::npos) << "names the field whose size is the limit";
}

// A Linux tool: names are host names, each the file of exactly that name.
TEST_F(ConvertTool, OutputNamesAreHostPathsTakenAsTheyAre) {
    const std::string strIn = Fixture("in.bmp");
    // These two files differ from the outputs "keep.bmp" and "other.gif" only in case. Their
    // content shows later whether a save took one for the other.
    const Bytes keep{'k', 'e', 'e', 'p'};
    WriteFile("Keep.bmp", keep);
    WriteFile("Other.GIF", keep);
    ASSERT_EQ(mkdir(Path("Sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("real").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("real/inner").c_str(), 0700), 0);
    // The link leads to real/inner, so "lnk/.." is the folder real. A tool that shortened the name
    // as text would write x.bmp beside the link instead.
    ASSERT_EQ(symlink("real/inner", Path("lnk").c_str()), 0);
    // A backslash and a colon are ordinary characters in a host name: "a\b.bmp" is one file and
    // not b.bmp in a folder a, and "c:y.bmp" has no drive.
    const struct { std::string strOutput, strLandsAt; } cases[] = {
        {"keep.bmp", "keep.bmp"},     {"other.gif", "other.gif"}, {"a\\b.bmp", "a\\b.bmp"},
        {"c:y.bmp", "c:y.bmp"},       {"lnk/../x.bmp", "real/x.bmp"}, {"lnk/../x.ppm", "real/x.ppm"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run("in.bmp -o '" + c.strOutput + "'");
        EXPECT_EQ(r.iExit, 0) << c.strOutput << ": " << r.strErr;
        EXPECT_EQ(access(Path(c.strLandsAt).c_str(), F_OK), 0) << c.strOutput;
    }
    // Only "Sub" exists. The save must fail and not settle for the folder whose name differs in
    // case.
    const RunResult r = Run("in.bmp -o sub/x.bmp");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.strErr.find("folder not found"), std::string::npos) << r.strErr;
    EXPECT_EQ(Slurp(Path("Keep.bmp")), "keep");
    EXPECT_EQ(Slurp(Path("Other.GIF")), "keep");
    // These three are the places where the files would be if case were ignored, the backslash
    // split folders, or the drive letter were dropped.
    EXPECT_NE(access(Path("Sub/x.bmp").c_str(), F_OK), 0);
    EXPECT_NE(access(Path("a/b.bmp").c_str(), F_OK), 0);
    EXPECT_NE(access(Path("y.bmp").c_str(), F_OK), 0);
}

// PPM output is saved as every other format is: what cannot or must not be replaced stays.
TEST_F(ConvertTool, PpmOutputIsSavedSafely) {
    Fixture("in.bmp");
    WriteFile("readonly.ppm", Bytes{'r', 'o'});
    // Renaming a new file over this one needs write permission for the folder only, so the system
    // would allow it. The refusal has to come from a look at the file's own permissions.
    ASSERT_EQ(chmod(Path("readonly.ppm").c_str(), 0444), 0);
    // The link's target does not exist. The save must report that, neither creating the target nor
    // putting a file in place of the link.
    ASSERT_EQ(symlink("nowhere.ppm", Path("dangling.ppm").c_str()), 0);
    // Opening a pipe for writing normally waits for a reader. With none here, a tool that waited
    // would be ended by timeout and give a status other than 1.
    ASSERT_EQ(mkfifo(Path("fifo.ppm").c_str(), 0600), 0);
    const struct { const char* pszOutput; const char* pszSays; } cases[] = {
        {"readonly.ppm", "access denied"}, {"dangling.ppm", "file not found"}, {"fifo.ppm", "no program reads"},
    };
    for (const auto& c : cases) {
        const RunResult r = Run(std::string("in.bmp -o ") + c.pszOutput);
        EXPECT_EQ(r.iExit, 1) << c.pszOutput;
        EXPECT_NE(r.strErr.find(c.pszSays), std::string::npos) << c.pszOutput << ": " << r.strErr;
    }
    EXPECT_EQ(Slurp(Path("readonly.ppm")), "ro");
    struct stat st;
    ASSERT_EQ(lstat(Path("dangling.ppm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(Path("fifo.ppm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ConvertTool, ABatchNeverWritesOneOutputTwice) {
    ASSERT_EQ(mkdir(Path("a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("b").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
    // Both inputs are called pic.bmp, and the output name leaves out the input's folder, so both
    // lead to out/pic.gif. The second picture is 7 x 2, which lets the last check tell whose
    // content was written.
    const std::string strA = Fixture("a/pic.bmp");
    const Picture picA = pic_;
    Layout lay;
    WriteFile("b/pic.bmp", BuildFile(Pattern(7, 2, 3), lay, PackRows(Pattern(7, 2, 3), 8)));
    const RunResult r = Run("-f gif a/pic.bmp b/pic.bmp -o out");
    // The status is 1 although the first input was converted: one refused input is enough.
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.strErr.find("b/pic.bmp: not converted: out/pic.gif is already written from a/pic.bmp"),
              std::string::npos)
        << r.strErr;
    ULONG idFormat = 0;
    EXPECT_EQ(TopDownRgb(Imported(Path("out/pic.gif"), &idFormat)), TopDownRgb(picA));
}

// The save waits for the disk only where a power loss could cost a good file: a replacing file
// is flushed before it takes the target's name; a new file is not, and no folder is (strace,
// from the test packages, shows the calls).
TEST_F(ConvertTool, OnlyAFileThatReplacesAnotherIsFlushed) {
    Fixture("in.bmp");
    auto traceOfSave = [&](const std::string& strTrace) {
        // -f follows child processes and -y adds paths to descriptors. Only the four calls that
        // matter here are traced, so the searches below meet no others.
        const std::string strCommand = "strace -f -y -qq -e trace=fsync,fdatasync,rename,linkat -o '" + Path(strTrace) + "' '" +
                                       LUMIVANE_CONVERT + "' '" + Path("in.bmp") + "' -o '" + Path("out.gif") + "'";
        EXPECT_EQ(std::system(strCommand.c_str()), 0) << "strace comes with the test packages";
        return Slurp(Path(strTrace));
    };
    char* pszDir = realpath(strDir_.c_str(), nullptr);   // strace names descriptors by real paths
    // The closing quote and bracket match the name only as the last argument of a call, which for
    // rename is the new name.
    const std::string strTarget = std::string(pszDir) + "/out.gif\")";
    std::free(pszDir);

    // A new file is linked under its name in one step: no temporary name, no flush.
    const std::string strNew = traceOfSave("new.txt");
    const size_t iLink = strNew.find("linkat(");
    ASSERT_NE(iLink, std::string::npos) << strNew;
    EXPECT_NE(strNew.find("\"" + Path("out.gif") + "\"", iLink), std::string::npos) << strNew;
    EXPECT_EQ(strNew.find("rename("), std::string::npos) << strNew;
    // "sync(" is the end of both fsync( and fdatasync(, so one search rules out both.
    EXPECT_EQ(strNew.find("sync("), std::string::npos) << strNew;

    // The same command again, but now out.gif exists from the first save, so this one replaces it.
    // The two traces cannot change places.
    const std::string strReplacing = traceOfSave("replacing.txt");
    const size_t iFlush = strReplacing.find("fdatasync(");
    const size_t iRename = strReplacing.find("rename(");
    ASSERT_NE(iFlush, std::string::npos) << strReplacing;
    ASSERT_NE(iRename, std::string::npos) << strReplacing;
    // Were the rename to come first, a power loss between the two could leave the target's name on
    // a file whose data never reached the disk.
    EXPECT_LT(iFlush, iRename) << strReplacing;
    EXPECT_NE(strReplacing.find(strTarget, iRename), std::string::npos) << strReplacing;
    EXPECT_EQ(strReplacing.find("sync(", iRename), std::string::npos) << "the folder is flushed:\n" << strReplacing;
    ULONG idFormat = 0;
    EXPECT_EQ(TopDownRgb(Imported(Path("out.gif"), &idFormat)), TopDownRgb(pic_));
}

// Standard input, pipes and devices are read; folders are named as such.
TEST_F(ConvertTool, StreamsAreReadAndFoldersNamed) {
    Fixture("in.bmp");
    RunResult r = Run("- -o from-stdin.gif < in.bmp");
    EXPECT_EQ(r.iExit, 0) << r.strErr;
    ULONG idFormat = 0;
    EXPECT_EQ(TopDownRgb(Imported(Path("from-stdin.gif"), &idFormat)), TopDownRgb(pic_));
    r = Run("--info - < in.bmp");
    EXPECT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_NE(r.strOut.find("\t5\t3\t10\t"), std::string::npos) << r.strOut;

    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // The tool starts in the background and waits on the pipe until cat feeds it. "wait $!" then
    // makes the tool's status the one Run sees; without it the status would be cat's. A pipe
    // cannot seek, so the input has to be read straight through.
    r = Run("fifo -o from-fifo.pcx & cat in.bmp > fifo; wait $!");
    EXPECT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_EQ(TopDownRgb(Imported(Path("from-fifo.pcx"), &idFormat)), TopDownRgb(pic_));

    // /dev/stdout is a pipe here, so the bytes must be written into it. The comparison of
    // piped.bmp is the real check, since the status comes from cat.
    r = Run("-f winbmp in.bmp -o /dev/stdout", "| cat > piped.bmp");
    EXPECT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_EQ(TopDownRgb(Imported(Path("piped.bmp"), &idFormat)), TopDownRgb(pic_));

    ASSERT_EQ(mkdir(Path("folder.bmp").c_str(), 0700), 0);
    r = Run("--info folder.bmp");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.strOut.find("this is a folder, not a picture file"), std::string::npos) << r.strOut;
}

// The lines of a batch come in input order whatever the number of jobs, and so does the status.
TEST_F(ConvertTool, JobsKeepTheOrderOfTheLinesAndTheStatus) {
    ASSERT_EQ(mkdir(Path("out1").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("out8").c_str(), 0700), 0);
    std::string strInputs;
    for (int i = 0; i < 24; i++) {
        const std::string strName = "p" + std::to_string(i) + ".bmp";
        // Inputs 3, 10 and 17 are broken, so failures stand among good files and their lines must
        // keep their places too.
        if (i % 7 == 3) {
            WriteFile(strName, Bytes{'B', 'M', 0, 0});
        } else {
            Fixture(strName);
        }
        strInputs += " " + strName;
    }
    const RunResult rOne = Run("-j 1 -f tiff" + strInputs + " -o out1");
    const RunResult rMany = Run("--jobs=8 -f tiff" + strInputs + " -o out8");
    EXPECT_EQ(rOne.iExit, 1);
    EXPECT_EQ(rMany.iExit, 1);
    std::string strExpected = rOne.strErr;
    // The two runs differ only in the folder name. The search starts again at the same place,
    // which ends only because "out8" does not contain "out1".
    for (size_t i = strExpected.find("out1"); i != std::string::npos; i = strExpected.find("out1", i))
        strExpected.replace(i, 4, "out8");
    EXPECT_EQ(rMany.strErr, strExpected);
    // The count covers the failed inputs as well, so the last of 24 is still 24/24. The format
    // "tiff" gives the extension "tif".
    EXPECT_NE(rOne.strErr.find("[24/24] p23.bmp -> out1/p23.tif\n"), std::string::npos) << rOne.strErr;
    // This run replaces the files already in out8, and its lines must be the same as for new
    // files.
    EXPECT_EQ(Run("-f tiff" + strInputs + " -o out8").strErr, strExpected) << "one job per processor by default";
    // A bare "-j" takes the next word, "p0.bmp", as its number. All three are usage errors and
    // give 2, not the 1 of a failed conversion.
    for (const char* pszBad : {"-j 0", "--jobs x", "-j"}) EXPECT_EQ(Run(std::string(pszBad) + " p0.bmp -o out1").iExit, 2);
}

}  // namespace

TEST_F(ConvertTool, UsageErrorsExitWith2) {
    const std::string strIn = Fixture("in.bmp");
    // A folder as output has no extension to take a format from, hence "needs --format". Several
    // inputs with one file as output would overwrite each other.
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
    // "BM" is enough to take the file for a bitmap, so the cut file is reported as damaged, while
    // the text file is not recognized at all.
    const std::string strCut = WriteFile("cut.bmp", Bytes{'B', 'M', 1, 2, 3});
    const RunResult r = Run("--info '" + strGood + "' '" + strText + "' '" + strCut + "' '" + Path("missing.gif") + "'");
    EXPECT_EQ(r.iExit, 1);
    // Failures stand on standard output among the results, one line for each input in the order
    // given, with a tab after the path in both cases.
    const std::string strExpected = strGood + "\t1\tOS/2 1.x bitmap\t5\t3\t10\t4\n" +
                                    strText + "\tUnrecognized bitmap format.\n" +
                                    strCut + "\tBitmap data integrity error.\n" +
                                    Path("missing.gif") + "\tError reading image. (error 110: file not found)\n";
    EXPECT_EQ(r.strOut, strExpected);
}

TEST_F(ConvertTool, ConvertsToFilesByFormatOrExtension) {
    const std::string strIn = Fixture("in.bmp");
    // "v2.dat" and "pic.img" have extensions that name no format, so there the option decides.
    // Without an option the extension decides, and "bmp" leaves open which variant is meant.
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
        // The format is the one the library finds in the written file, so a right name with the
        // wrong content would fail.
        EXPECT_EQ(idFormat, c.idFormat);
        EXPECT_EQ(TopDownRgb(back), TopDownRgb(pic_));
    }
    const RunResult r = Run("'" + strIn + "' -o '" + Path("out.ppm") + "'");
    ASSERT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_EQ(Slurp(Path("out.ppm")), PpmOf(pic_));
    // Without --format an unknown extension is an error; no default format steps in.
    EXPECT_NE(Run("'" + strIn + "' -o '" + Path("out.xyz") + "'").iExit, 0);
}

TEST_F(ConvertTool, StandardOutputCarriesPpmOrTheNamedFormat) {
    const std::string strIn = Fixture("in.bmp");
    RunResult r = Run("'" + strIn + "' -o -");
    ASSERT_EQ(r.iExit, 0) << r.strErr;
    EXPECT_EQ(r.strOut, PpmOf(pic_));
    r = Run("--format winbmp '" + strIn + "' -o -");
    ASSERT_EQ(r.iExit, 0) << r.strErr;
    // A Windows bitmap begins with a 14 byte file header and a 40 byte info header. The check also
    // makes sure that byte 14 can be read below.
    ASSERT_GT(r.strOut.size(), 54u);
    EXPECT_EQ(r.strOut.substr(0, 2), "BM");
    // Byte 14 is the low byte of the info header's size. 40 marks the Windows header, which tells
    // this output from an OS/2 1.x file like the input.
    EXPECT_EQ((unsigned char)r.strOut[14], 40);
}

TEST_F(ConvertTool, SeveralInputsIntoADirectoryGoOnAfterAFailure) {
    const std::string strA = Fixture("a.bmp");
    const std::string strBad = WriteFile("bad.bmp", Bytes{'B', 'M', 0, 0});
    const std::string strB = Fixture("b.bmp");
    ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
    // The broken file stands in the middle, so the "[3/3]" line and b.pcx show that the run went
    // on after it.
    const RunResult r = Run("--format pcx '" + strA + "' '" + strBad + "' '" + strB + "' -o '" + Path("out") + "'");
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.strErr.find("[1/3] " + strA + " -> " + Path("out/a.pcx")), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find("[3/3]"), std::string::npos);
    EXPECT_NE(r.strErr.find(strBad + ": Bitmap data integrity error."), std::string::npos);
    ULONG idFormat = 0;
    EXPECT_EQ(TopDownRgb(Imported(Path("out/a.pcx"), &idFormat)), TopDownRgb(pic_));
    EXPECT_EQ(TopDownRgb(Imported(Path("out/b.pcx"), &idFormat)), TopDownRgb(pic_));
    // A failed input must not leave an empty or partial output behind.
    EXPECT_NE(access(Path("out/bad.pcx").c_str(), F_OK), 0);
}

TEST_F(ConvertTool, AFailedSaveIsReported) {
    const std::string strIn = Fixture("in.bmp");
    // Both outputs lie in a folder that does not exist. PPM and BMP must report it alike, with the
    // same words and status 1.
    for (const char* pszOut : {"no/such/folder/x.bmp", "no/such/folder/x.ppm"}) {
        const RunResult r = Run("'" + strIn + "' -o '" + Path(pszOut) + "'");
        EXPECT_EQ(r.iExit, 1) << pszOut;
        EXPECT_NE(r.strErr.find("Error saving file."), std::string::npos) << r.strErr;
    }
}
