#include "platform/cp/cp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Runs a test body inside a folder of its own and restores the drives and the directory.
class DrivePaths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(szOldCwd, sizeof szOldCwd), nullptr);
        ASSERT_NE(mkdtemp(szDir), nullptr);
        ASSERT_EQ(chdir(szDir), 0);
    }
    void TearDown() override {
        CpMapDrive('C', "/");
        CpMapDrive('D', nullptr);
        CpMapDrive('E', nullptr);
        EXPECT_EQ(chdir(szOldCwd), 0);
        rmdir(szDir);
    }
    std::string Host(const char* psz) {
        char sz[PATH_MAX];
        APIRET rc = CpHostPath(psz, sz, sizeof sz);
        return rc == NO_ERROR ? std::string(sz) : "rc " + std::to_string(rc);
    }
    std::string Drive(const char* psz) {
        char sz[CCHMAXPATH];
        APIRET rc = CpDrivePath(psz, sz, sizeof sz);
        return rc == NO_ERROR ? std::string(sz) : "rc " + std::to_string(rc);
    }
    char szOldCwd[PATH_MAX];
    std::string scratchDir = testing::TempDir() + "cp-path-XXXXXX";   // $TMPDIR of the run
    char* szDir = scratchDir.data();
};

std::string Backslashed(std::string s) {
    for (char& ch : s)
        if (ch == '/') ch = '\\';
    return s;
}

TEST_F(DrivePaths, NamesInEveryFormMapBothWays) {
    const std::string dir = szDir, up = dir.substr(0, dir.rfind('/'));
    const struct { const char* pszIn; std::string host; std::string drive; } cases[] = {
        {"C:\\DIR\\FILE.BMP", "/DIR/FILE.BMP", "C:\\DIR\\FILE.BMP"},
        {"c:/DIR/FILE.BMP", "/DIR/FILE.BMP", "C:\\DIR\\FILE.BMP"},
        {"C:\\", "/", "C:\\"},
        {"C:\\A\\.\\B\\..\\..\\..\\X", "/X", "C:\\X"},   // never above the root
        {"/home/a/x.gif", "/home/a/x.gif", "C:\\home\\a\\x.gif"},
        {"//home//a/", "/home/a", "C:\\home\\a"},
        {"FILE.BMP", dir + "/FILE.BMP", "C:" + Backslashed(dir) + "\\FILE.BMP"},
        {"SUB\\FILE.BMP", dir + "/SUB/FILE.BMP", "C:" + Backslashed(dir) + "\\SUB\\FILE.BMP"},
        {"..\\UP.BMP", up + "/UP.BMP", "C:" + Backslashed(up) + "\\UP.BMP"},
        {"C:REL.BMP", dir + "/REL.BMP", "C:" + Backslashed(dir) + "\\REL.BMP"},
        {"\\ROOT.BMP", "/ROOT.BMP", "C:\\ROOT.BMP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Host(c.pszIn), c.host) << c.pszIn;
        EXPECT_EQ(Drive(c.pszIn), c.drive) << c.pszIn;
    }
}

TEST_F(DrivePaths, MappedDrivesTakeTheLongestRootAndStayInside) {
    ASSERT_EQ(CpMapDrive('d', "/srv/pictures/"), NO_ERROR);
    EXPECT_EQ(Host("D:\\CATS\\A.GIF"), "/srv/pictures/CATS/A.GIF");
    EXPECT_EQ(Host("D:\\..\\..\\etc"), "/srv/pictures/etc");
    EXPECT_EQ(Host("D:"), "/srv/pictures");
    EXPECT_EQ(Drive("/srv/pictures/CATS/A.GIF"), "D:\\CATS\\A.GIF");
    EXPECT_EQ(Drive("/srv/pictures"), "D:\\");
    EXPECT_EQ(Drive("/srv/picturesque"), "C:\\srv\\picturesque");   // whole components only
    EXPECT_EQ(Host("E:\\X"), "rc " + std::to_string(ERROR_INVALID_DRIVE));
    EXPECT_EQ(CpMapDrive('1', "/"), ERROR_INVALID_DRIVE);
    EXPECT_EQ(CpMapDrive('E', "relative"), ERROR_INVALID_PARAMETER);

    ULONG ulDisk = 0, ulMap = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&ulDisk, &ulMap), NO_ERROR);
    EXPECT_EQ(ulDisk, 3u);   // C:
    EXPECT_EQ(ulMap, (1u << 2) | (1u << 3));

    // Without C: a host path outside every drive has no drive form.
    ASSERT_EQ(CpMapDrive('C', nullptr), NO_ERROR);
    EXPECT_EQ(Drive("/usr/x"), "rc " + std::to_string(ERROR_INVALID_DRIVE));
}

// Case is kept but not told apart: a name that does not exist as written means the file or
// folder whose name differs only in case, for reading and writing alike (a picture opened as
// KEEP.BMP is saved back into Keep.bmp); a new file keeps the spelling given, and a file of the
// exact name always wins.
TEST_F(DrivePaths, NamesFindFilesUnderAnotherCase) {
    const std::string dir = szDir;
    ASSERT_EQ(mkdir("Photos", 0755), 0);
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    auto put = [](const char* psz, const char* pszText) {
        FILE* pf = fopen(psz, "w");
        ASSERT_NE(pf, nullptr);
        fputs(pszText, pf);
        fclose(pf);
    };
    auto text = [](const char* psz) {
        std::string s;
        if (FILE* pf = fopen(psz, "r")) {
            for (int ch; (ch = fgetc(pf)) != EOF;) s += char(ch);
            fclose(pf);
        }
        return s;
    };
    put("Photos/Cat.GIF", "cat");
    put("Keep.bmp", "keep");
    put("both.gif", "lower");
    put("BOTH.GIF", "upper");
    EXPECT_EQ(Host("PHOTOS\\cat.gif"), dir + "/PHOTOS/cat.gif") << "the name as given";
    EXPECT_EQ(Drive("photos/beach.tif"), "C:" + Backslashed(dir) + "\\photos\\beach.tif");

    HFILE hf = 0;
    ULONG ulAction = 0;
    const ULONG flRead = OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY;
    ASSERT_EQ(DosOpen("PHOTOS\\cat.gif", &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS, flRead, nullptr),
              NO_ERROR);
    char ach[8] = {};
    ULONG cb = 0;
    EXPECT_EQ(DosRead(hf, ach, sizeof ach, &cb), NO_ERROR);
    EXPECT_STREQ(ach, "cat");
    DosClose(hf);
    FILESTATUS3 fs{};
    EXPECT_EQ(DosQueryPathInfo("photos\\cat.gif", FIL_STANDARD, &fs, sizeof fs), NO_ERROR);

    // Writing "keep.bmp" replaces Keep.bmp; "sub\x" is made in Sub; "BOTH.GIF" is the exact one.
    const ULONG flWrite = OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_WRITEONLY;
    const ULONG flReplace = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
    auto write = [&](const char* pszName, const char* pszText) {
        ASSERT_EQ(DosOpen(pszName, &hf, &ulAction, 0, FILE_NORMAL, flReplace, flWrite, nullptr), NO_ERROR) << pszName;
        ULONG cbWritten = 0;
        EXPECT_EQ(DosWrite(hf, pszText, ULONG(strlen(pszText)), &cbWritten), NO_ERROR);
        DosClose(hf);
    };
    write("keep.bmp", "new");
    EXPECT_EQ(ulAction, ULONG(FILE_TRUNCATED));
    EXPECT_EQ(text("Keep.bmp"), "new");
    struct stat st;
    EXPECT_NE(stat("keep.bmp", &st), 0) << "no second file beside Keep.bmp";
    write("sub\\x", "x");
    EXPECT_EQ(text("Sub/x"), "x");
    write("BOTH.GIF", "exact");
    EXPECT_EQ(text("BOTH.GIF"), "exact");
    EXPECT_EQ(text("both.gif"), "lower");

    // The safe save and delete find the file the same way; a move keeps the new name as given.
    ASSERT_EQ(CpSaveFile("KEEP.BMP", "saved", 5, nullptr), NO_ERROR);
    EXPECT_EQ(text("Keep.bmp"), "saved");
    EXPECT_NE(stat("KEEP.BMP", &st), 0);
    EXPECT_EQ(DosMove("keep.bmp", "sub/Moved.bmp"), NO_ERROR);
    EXPECT_EQ(text("Sub/Moved.bmp"), "saved");
    EXPECT_EQ(DosMove("sub/moved.BMP", "sub/Moved.bmp"), NO_ERROR);   // the same file, nothing lost
    EXPECT_EQ(text("Sub/Moved.bmp"), "saved");
    EXPECT_EQ(DosMove("sub/moved.BMP", "sub/MOVED.BMP"), NO_ERROR);   // only the case changes
    EXPECT_EQ(text("Sub/MOVED.BMP"), "saved");
    EXPECT_NE(stat("Sub/Moved.bmp", &st), 0);
    EXPECT_EQ(DosDelete("SUB\\MOVED.BMP"), NO_ERROR);
    EXPECT_NE(stat("Sub/Moved.bmp", &st), 0);
    for (const char* psz : {"Photos/Cat.GIF", "Sub/x", "both.gif", "BOTH.GIF"}) unlink(psz);
    rmdir("Photos");
    rmdir("Sub");
}

// A current directory removed behind the process's back leaves the drives and every absolute
// name usable; only names relative to it fail.
TEST_F(DrivePaths, RemovedCurrentDirectoryKeepsTheDrives) {
    char szHere[PATH_MAX];
    ASSERT_NE(getcwd(szHere, sizeof szHere), nullptr);
    const std::string gone = std::string(szDir) + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    ULONG ulDisk = 0, ulMap = 0;
    EXPECT_EQ(DosQueryCurrentDisk(&ulDisk, &ulMap), NO_ERROR);
    EXPECT_EQ(ulDisk, 3u);
    EXPECT_EQ(ulMap & (1u << 2), 1u << 2);
    EXPECT_EQ(Host("\\tmp\\x.gif"), "/tmp/x.gif") << "root of the current drive";
    EXPECT_EQ(Host("C:\\tmp\\x.gif"), "/tmp/x.gif");
    EXPECT_EQ(Host("x.gif"), "rc " + std::to_string(ERROR_PATH_NOT_FOUND));
    ASSERT_EQ(chdir(szHere), 0);
}

TEST_F(DrivePaths, RefusesEmptyNamesSmallBuffersAndOverlongPaths) {
    char sz[8];
    EXPECT_EQ(CpHostPath("", sz, sizeof sz), ERROR_INVALID_NAME);
    EXPECT_EQ(CpHostPath(nullptr, sz, sizeof sz), ERROR_INVALID_NAME);
    EXPECT_EQ(CpDrivePath("C:\\LONGNAME.BMP", sz, sizeof sz), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(CpDrivePath("C:\\A", sz, 5), NO_ERROR);   // exactly fits with its zero
    EXPECT_STREQ(sz, "C:\\A");
    std::string longName = "/" + std::string(PATH_MAX, 'x');
    char szHost[PATH_MAX];
    EXPECT_EQ(CpHostPath(longName.c_str(), szHost, sizeof szHost), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
