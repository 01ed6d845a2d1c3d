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

// A name is the file of exactly that name: only a read finds a file under another case,
// and only when no file of the exact name exists. Drive forms keep the caller's case.
TEST_F(DrivePaths, OnlyReadsFindFilesUnderAnotherCase) {
    const std::string dir = szDir;
    ASSERT_EQ(mkdir("Photos", 0755), 0);
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    auto put = [](const char* psz, const char* pszText) {
        FILE* pf = fopen(psz, "w");
        ASSERT_NE(pf, nullptr);
        fputs(pszText, pf);
        fclose(pf);
    };
    put("Photos/Cat.GIF", "cat");
    put("Keep.bmp", "keep");
    EXPECT_EQ(Host("PHOTOS\\cat.gif"), dir + "/PHOTOS/cat.gif");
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

    // Writing "keep.bmp" and "sub/x" makes new files and leaves Keep.bmp and Sub/ alone.
    const ULONG flWrite = OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_WRITEONLY;
    const ULONG flReplace = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
    ASSERT_EQ(DosOpen("keep.bmp", &hf, &ulAction, 0, FILE_NORMAL, flReplace, flWrite, nullptr), NO_ERROR);
    EXPECT_EQ(ulAction, ULONG(FILE_CREATED));
    DosClose(hf);
    EXPECT_EQ(DosOpen("sub\\x", &hf, &ulAction, 0, FILE_NORMAL, flReplace, flWrite, nullptr), ERROR_PATH_NOT_FOUND);
    struct stat st;
    ASSERT_EQ(stat("Keep.bmp", &st), 0);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_EQ(DosMove("keep.bmp", "sub/x"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosDelete("KEEP.BMP"), ERROR_FILE_NOT_FOUND);
    FILESTATUS3 fs{};
    EXPECT_EQ(DosQueryPathInfo("photos\\cat.gif", FIL_STANDARD, &fs, sizeof fs), NO_ERROR) << "a query reads";
    for (const char* psz : {"Photos/Cat.GIF", "Keep.bmp", "keep.bmp"}) unlink(psz);
    rmdir("Photos");
    rmdir("Sub");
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
