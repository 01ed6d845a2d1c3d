// The command line and the diagnostic log's name and place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/main.h"

namespace {
// The program name goes in front as argv[0], as main receives it. The vector is gone on return,
// but callers pass string literals, so a file name pointer in the result stays valid.
CMDLINE Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "lumivane");
    CMDLINE cl;
    ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()), &cl);
    return cl;
}
}  // namespace

TEST(CommandLine, OptionGroupsAndTheFirstFileName) {
    // Letters can be grouped behind one flag character: -dp sets both options, and the unknown x
    // in -dx is passed over. The first name that is no option is the file, and a later one is
    // ignored.
    struct Case {
        std::vector<const char*> args;
        BOOL fLog, fPaste;
        const char* pszFile;
    } cases[] = {
        {{}, FALSE, FALSE, nullptr},
        {{"/p"}, FALSE, TRUE, nullptr},
        {{"-P"}, FALSE, TRUE, nullptr},
        {{"-dx"}, TRUE, FALSE, nullptr},
        {{"-dp", "a.gif"}, TRUE, TRUE, "a.gif"},
        {{"a.gif", "b.gif"}, FALSE, FALSE, "a.gif"},
        {{"/D", "/tmp/a b.bmp"}, TRUE, FALSE, "/tmp/a b.bmp"},
        {{"/tmp/pics/hopper.bmp"}, FALSE, FALSE, "/tmp/pics/hopper.bmp"},   // a host path, not options
        {{"C:\\PICS\\CAT.GIF", "-p"}, FALSE, TRUE, "C:\\PICS\\CAT.GIF"},
    };
    for (const Case& c : cases) {
        CMDLINE cl = Parse(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(cl.fLog, c.fLog) << what;
        EXPECT_EQ(cl.fPaste, c.fPaste) << what;
        // EXPECT_STREQ takes two null pointers as equal, which covers the cases without a file.
        EXPECT_STREQ(cl.pszFile, c.pszFile) << what;
    }
}

TEST(CommandLine, ASlashNameThatExistsIsAFile) {
    CMDLINE cl = Parse({"/proc"});   // letters only after the slash, yet a folder that exists
    EXPECT_STREQ(cl.pszFile, "/proc");
    // Read as an option group, /proc would contain the p of paste.
    EXPECT_FALSE(cl.fPaste);
}

TEST(DiagnosticLog, NameAndPlace) {
    EXPECT_EQ(LogFileName("/opt/apps/viewer.exe"), "/opt/apps/viewer.LOG");
    EXPECT_EQ(LogFileName("./build/app/lumivane"), "./build/app/lumivane.LOG") << "a dot in a folder is no extension";
    EXPECT_EQ(LogFileName("lumivane"), "lumivane.LOG");
    std::string writable = ::testing::TempDir() + "/lumivane-log/bin";
    // The folder has to exist beforehand, because LogFilePath chooses the place beside the program
    // only where it can write.
    std::filesystem::create_directories(writable);
    EXPECT_EQ(LogFilePath(writable + "/lumivane"), writable + "/lumivane.LOG");
    // A folder the program cannot write (one that is not there, as tests run with every right):
    // the user's state folder instead.
    setenv("XDG_STATE_HOME", "/tmp/lumivane-state-test", 1);
    std::string path = LogFilePath("/nonexistent-lumivane/bin/lumivane");
    EXPECT_EQ(path, "/tmp/lumivane-state-test/lumivane/lumivane.LOG");
    // The variable belongs to the whole process and would redirect the log path in later tests.
    unsetenv("XDG_STATE_HOME");
    std::filesystem::remove_all(::testing::TempDir() + "/lumivane-log");
}

TEST(DiagnosticLog, HeaderHoldsTheVersionLineOfEachModule) {
    char sz[64];
    int cch = ProgramVersion(sz);
    // The line has fixed columns: 10 characters of name, 8 of version, 15 more and the line end,
    // 35 in all.
    ASSERT_EQ(cch, 10 + 8 + 15 + 2);
    EXPECT_EQ(std::string(sz, 18), "LUMIVANE  1.00    ");
    // The text is read up to its ending zero, so this also shows that the zero follows directly
    // after the line end.
    EXPECT_EQ(std::string(sz + cch - 2), "\r\n");
}
