// The file search dialog on drives of its own: results grouped by directory, the path Open
// takes, the refused searches, and Stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "filedlg_support.h"
#include "platform/cp/cp.h"

namespace {
using Strings = std::vector<std::string>;

// Lays out a small tree on drive S and runs the search dialog over it. The copy of target.bmp in
// .hid must not turn up in any result, and the link a/b/up leads back to a, so following it would
// repeat the files. In ulDrives bit 0 is drive A, which makes S bit 18.
struct SearchDialog : ::testing::Test {
    ScratchDrive drive{'S'};
    FILEPARMS fp = MakeParms("*");
    void SetUp() override {
        fp.ulDrives = 1u << ('S' - 'A');
        drive.File("root.bmp");
        drive.File("notes.txt");
        drive.File("a/b/target.bmp");
        drive.File("a/b/other.gif");
        drive.File("a/.hid/target.bmp");
        std::filesystem::create_directory_symlink(drive.host + "/a", drive.host + "/a/b/up");   // never followed
    }
    // The button's text tells the state: it reads "~Stop" while a search runs, and the same
    // command then ends it.
    static bool Idle(const LoadedDialog& dlg) { return dlg.Text(DID_SEARCH) == "~Search"; }
    // Returns once the search has ended, so the caller can read the complete list.
    void Search(LoadedDialog& dlg, const char* mask) {
        WinSetWindowText(dlg.Item(IDC_SEARCH_MASK), mask);
        dlg.Command(DID_SEARCH);
        ASSERT_TRUE(PumpUntil([&] { return Idle(dlg); }));
    }
};
}  // namespace

TEST_F(SearchDialog, MasksGroupTheFoundFilesUnderTheirDirectories) {
    // Directories stand at the margin and their files follow with five blanks. The mask "*" leaves
    // out notes.txt, while "*.*" takes it too.
    struct Case {
        const char* mask;
        Strings results;
    } cases[] = {
        {"*", {"S:\\", "     root.bmp", "S:\\a\\b", "     other.gif", "     target.bmp"}},
        {"*.*", {"S:\\", "     notes.txt", "     root.bmp", "S:\\a\\b", "     other.gif", "     target.bmp"}},
        {"target.bmp", {"S:\\a\\b", "     target.bmp"}},
        {"nothing.here", {"No files!"}},
    };
    // One dialog serves all the cases, so each search also has to clear the results of the one
    // before.
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    EXPECT_EQ(dlg.Text(IDC_SEARCH_MASK), "*");
    for (const Case& c : cases) {
        Search(dlg, c.mask);
        EXPECT_EQ(dlg.Items(IDC_SEARCH_RESULTS), c.results) << c.mask;
        EXPECT_TRUE(WinIsWindowVisible(dlg.Item(IDC_SEARCH_MASK)));
        EXPECT_FALSE(WinIsWindowVisible(dlg.Item(IDC_SEARCH_PATH)));
    }
    // The last search found nothing, and its "No files!" line must not be open to selection.
    EXPECT_FALSE(dlg.Enabled(IDC_SEARCH_RESULTS));
}

TEST_F(SearchDialog, AFileLineIsOpenedWithItsDirectory) {
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    Search(dlg, "*");
    // The lines are 0 S:\, 1 root.bmp, 2 S:\a\b, 3 other.gif and 4 target.bmp.
    dlg.Select(IDC_SEARCH_RESULTS, 2);
    EXPECT_FALSE(dlg.Enabled(DID_OK)) << "a directory line";
    dlg.Select(IDC_SEARCH_RESULTS, 1);
    EXPECT_TRUE(dlg.Enabled(DID_OK));
    dlg.Select(IDC_SEARCH_RESULTS, 4);
    dlg.Command(DID_OK);
    EXPECT_STREQ(fp.szFileName, "S:\\a\\b\\target.bmp");
    EXPECT_EQ(fp.ulDrives, 1u << ('S' - 'A'));
    // Opening a file also records the mask in the history.
    ASSERT_EQ(fp.cHistory, 1);
    EXPECT_STREQ(fp.aszHistory[0], "*");
}

TEST_F(SearchDialog, ARootFileHasASingleBackslash) {
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    Search(dlg, "root.bmp");
    dlg.Select(IDC_SEARCH_RESULTS, 1);
    dlg.Command(DID_OK);
    // "S:\" already ends with a backslash, unlike "S:\a\b", so none may be added.
    EXPECT_STREQ(fp.szFileName, "S:\\root.bmp");
}

TEST_F(SearchDialog, SeveralDrivesAreSearchedInOrder) {
    ScratchDrive other('R');
    other.File("deep/er/target.bmp");
    fp.ulDrives |= 1u << ('R' - 'A');
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    Search(dlg, "target.bmp");
    // R comes before S by letter, although its bit was added later.
    EXPECT_EQ(dlg.Items(IDC_SEARCH_RESULTS),
              (Strings{"R:\\deep\\er", "     target.bmp", "S:\\a\\b", "     target.bmp"}));
}

TEST_F(SearchDialog, ADriveThatIsGoneIsPassedOver) {
    ScratchDrive gone('R');
    fp.ulDrives |= 1u << ('R' - 'A');
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    // Unmapped only after the dialog has been set up, so that the drive is still chosen when the
    // search finds it gone.
    CpMapDrive('R', nullptr);
    Search(dlg, "target.bmp");
    EXPECT_EQ(dlg.Items(IDC_SEARCH_RESULTS), (Strings{"S:\\a\\b", "     target.bmp"}));
}

TEST_F(SearchDialog, RefusedSearchesChangeNothing) {
    struct Case {
        ULONG ulDrives;
        const char* mask;
        const char* message;
    } cases[] = {
        {0, "*", "No disk(s) selected for search."},
        {1u << ('S' - 'A'), "", "No file name/mask specified."},
        {1u << ('S' - 'A'), "c:*.bmp", "Illegal character(s) in file name/mask."},
    };
    for (const Case& c : cases) {
        // Set before the dialog is created, because the dialog takes its selected drives from the
        // record.
        fp.ulDrives = c.ulDrives;
        LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
        WinSetWindowText(dlg.Item(IDC_SEARCH_MASK), c.mask);
        std::string seen;
        // The answer has to be arranged before the command, which puts up the message box and
        // returns only after it's answered.
        AnswerNextMessageBox(&seen);
        dlg.Command(DID_SEARCH);
        EXPECT_EQ(seen, c.message);
        EXPECT_TRUE(Idle(dlg));
        EXPECT_TRUE(dlg.Items(IDC_SEARCH_RESULTS).empty());
    }
}

TEST_F(SearchDialog, PreselectsTheDrivesOfTheRecord) {
    ScratchDrive e('E'), f('F');
    fp.ulDrives = 1u << ('E' - 'A');
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    Strings drives = dlg.Items(IDC_SEARCH_DRIVES);
    for (size_t i = 0; i < drives.size(); ++i) {
        bool fSelected = false;
        // Each query passes the last index found and gets the next selected one, beginning with
        // LIT_FIRST and ending at LIT_NONE. Going through all of them shows that E: is selected
        // and that no other drive is.
        for (LONG j = LIT_FIRST; (j = LONGFROMMR(WinSendMsg(dlg.Item(IDC_SEARCH_DRIVES), LM_QUERYSELECTION, MPFROMLONG(j),
                                                            nullptr))) != LIT_NONE;)
            fSelected |= j == LONG(i);
        EXPECT_EQ(fSelected, drives[i] == "E:") << drives[i];
    }
}

TEST_F(SearchDialog, StopEndsALongSearchAndKeepsWhatWasFound) {
    // 2000 directories with one file each would add 4000 lines, enough for the search to be still
    // running when it's stopped.
    for (int i = 0; i < 2000; ++i) drive.File("many/d" + std::to_string(i) + "/e/f.bmp", "");
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    WinSetWindowText(dlg.Item(IDC_SEARCH_MASK), "*");
    dlg.Command(DID_SEARCH);
    EXPECT_EQ(dlg.Text(DID_SEARCH), "~Stop");
    // The rest of the drive gives only 5 lines, so a sixth proves that the search has reached the
    // many directories.
    ASSERT_TRUE(PumpUntil([&] { return dlg.Items(IDC_SEARCH_RESULTS).size() >= 6; }));
    auto stop = std::chrono::steady_clock::now();
    dlg.Command(DID_SEARCH);
    ASSERT_TRUE(PumpUntil([&] { return Idle(dlg); }, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::milliseconds(500));
    size_t cLines = dlg.Items(IDC_SEARCH_RESULTS).size();
    EXPECT_GE(cLines, 6u);
    EXPECT_LT(cLines, 2000u * 2) << "stopped before the end";
}
