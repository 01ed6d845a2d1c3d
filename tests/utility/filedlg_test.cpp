// The file open and save dialog on a folder tree of its own: the directory chain, the masks and
// the extension filter, the checks on typed names, the history, and folders or drives that
// cannot be listed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "filedlg_support.h"
#include "platform/cp/cp.h"

namespace {
using Strings = std::vector<std::string>;

// The tree has two files with known extensions, two without, and two names with a leading dot that
// no listing here shows. The drive stays mapped for the whole test, and its destructor removes the
// tree.
struct FileDialog : ::testing::Test {
    ScratchDrive drive{'S'};
    FILEPARMS fp = MakeParms("S:\\pics\\*");
    void SetUp() override {
        for (const char* name : {"pics/a.bmp", "pics/B.GIF", "pics/c.txt", "pics/noext", "pics/.hidden.bmp",
                                 "pics/sub/deep.bmp"})
            drive.File(name);
        drive.Folder("pics/.dotdir");
        drive.Folder("pics/Zed");
    }
    // Types a name or mask and presses the first button, then waits for a listing it starts.
    void Press(LoadedDialog& dlg, const std::string& name) {
        WinSetWindowText(dlg.Item(IDC_FILE_NAME), name.c_str());
        dlg.Command(DID_OK);
        // A failed ASSERT leaves only this helper, not the test that called it; the test still
        // counts as failed.
        ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    }
    static bool Dismissed(const LoadedDialog& dlg) {
        // Dismissing a dialog sets this flag. There is no modal loop to end here, so the window
        // stays until LoadedDialog destroys it and can still be asked.
        return (WinQueryWindowUShort(dlg.hwnd, QWS_FLAGS) & FF_DLGDISMISSED) != 0;
    }
};
}  // namespace

TEST_F(FileDialog, ListsTheChainTheSubdirectoriesAndTheKnownFiles) {
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_EQ(dlg.Text(IDC_FILE_DRIVE), "S:");
    // The chain leads from the root to the current folder and is followed by its subfolders, all
    // as full paths. "sub" comes before "Zed", so the order ignores case; .dotdir is left out.
    EXPECT_EQ(dlg.Items(IDC_FILE_DIRECTORY), (Strings{"\\", "\\pics", "\\pics\\sub", "\\pics\\Zed"}));
    EXPECT_EQ(dlg.Text(IDC_FILE_DIRECTORY), "\\pics");
    EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"a.bmp", "B.GIF"}));
    EXPECT_TRUE(dlg.Enabled(IDC_FILE_LIST));
    // The mask is the last part of szFileName, "*" from "S:\pics\*", and it becomes the first line
    // of the name box.
    EXPECT_EQ(dlg.Items(IDC_FILE_NAME), (Strings{"*"}));
}

TEST_F(FileDialog, MasksAndFilter) {
    struct Case {
        const char* name;
        Strings files;
    } cases[] = {
        {"*.*", {"a.bmp", "B.GIF", "c.txt", "noext"}},
        {"*", {"a.bmp", "B.GIF"}},
        {"*.txt", {"c.txt"}},
        {"?.bmp", {"a.bmp"}},
        {"noext", {"No files!"}},   // a name without "." is a mask over the known extensions
    };
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    // All masks go through one dialog, so each listing must also clear what the one before it
    // showed.
    for (const Case& c : cases) {
        Press(dlg, c.name);
        EXPECT_EQ(dlg.Items(IDC_FILE_LIST), c.files) << c.name;
        EXPECT_EQ(dlg.Items(IDC_FILE_NAME)[0], c.name) << "the mask heads the history";
        EXPECT_FALSE(Dismissed(dlg));
    }
    EXPECT_FALSE(dlg.Enabled(IDC_FILE_LIST)) << "\"No files!\" is not a file to choose";
}

TEST_F(FileDialog, NoKnownExtensionsListsNoFiles) {
    // The mask "*" keeps the extension filter on, and a filter without extensions lets no file
    // pass.
    fp = MakeParms("S:\\pics\\*", {});
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"No files!"}));
    EXPECT_FALSE(dlg.Enabled(IDC_FILE_LIST));
}

TEST_F(FileDialog, ChoosingAFileFillsTheNameAndOpens) {
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    Press(dlg, "*.*");
    // With "*.*" the list is a.bmp, B.GIF, c.txt, noext, so index 3 is the name without an
    // extension. Without the added dot, "noext" would be read as the mask "noext.*".
    dlg.Select(IDC_FILE_LIST, 3);
    EXPECT_EQ(dlg.Text(IDC_FILE_NAME), "noext.") << "a trailing dot makes it a file name";
    dlg.Select(IDC_FILE_LIST, 0);
    EXPECT_EQ(dlg.Text(IDC_FILE_NAME), "a.bmp");
    dlg.Command(DID_OK);
    EXPECT_TRUE(Dismissed(dlg));
    EXPECT_STREQ(fp.szFileName, "S:\\pics\\a.bmp");
    // The newest entry comes first: the opened file, then the typed mask, then the mask the dialog
    // started with. "noext." was shown in the name box but never confirmed, so it is not there.
    ASSERT_EQ(fp.cHistory, 3);
    EXPECT_STREQ(fp.aszHistory[0], "a.bmp");
    EXPECT_STREQ(fp.aszHistory[1], "*.*");
    EXPECT_STREQ(fp.aszHistory[2], "*");
}

TEST_F(FileDialog, AFileNameScrollsToTheLongestMatchingPrefix) {
    // The names run from f100.bmp to f299.bmp, more than the list shows at once, so the wanted one
    // has to be scrolled to.
    for (int i = 0; i < 200; ++i) drive.File("pics/f" + std::to_string(100 + i) + ".bmp");
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    WinSetWindowText(dlg.Item(IDC_FILE_NAME), "f150x.bmp");
    // The listing is requested directly. Pressing OK would treat f150x.bmp as a file to open and
    // refuse it, since it does not exist.
    WinSendMsg(dlg.hwnd, UM_LIST, MPFROMLONG(LIST_FILES), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    LONG iTop = LONGFROMMR(WinSendMsg(dlg.Item(IDC_FILE_LIST), LM_QUERYTOPINDEX, nullptr, nullptr));
    ASSERT_GE(iTop, 0);
    char sz[CCHMAXPATH];
    WinSendMsg(dlg.Item(IDC_FILE_LIST), LM_QUERYITEMTEXT, MPFROM2SHORT(iTop, sizeof sz), MPFROMP(sz));
    // "f150x.bmp" shares four characters with f150.bmp but only three, "f15", with its neighbours
    // such as f151.bmp.
    EXPECT_STREQ(sz, "f150.bmp");
}

TEST_F(FileDialog, RefusedNamesKeepTheDialogAndTheRecord) {
    // The name has 250 + 4 characters, and "S:\pics\" adds 8, which makes 262.
    const std::string tooLong(250, 'n');   // with the folder over 259 characters
    struct Case {
        std::string name;
        const char* message;
    } cases[] = {
        {"", "No file name/mask specified."},
        {"a|b.bmp", "Illegal character(s) in file name/mask."},
        {"a<b.bmp", "Illegal character(s) in file name/mask."},
        {"c:d.bmp", "Illegal character(s) in file name/mask."},
        {"a\"b.bmp", "Illegal character(s) in file name/mask."},
        {"x/y.bmp", "Illegal character(s) in file name/mask."},
        {"x\\y.bmp", "Illegal character(s) in file name/mask."},
        {"missing.bmp", "Invalid file name or file not found."},
        {"sub.bmp", "Invalid file name or file not found."},
        {tooLong + ".bmp", "File name/mask too long."},
    };
    drive.Folder("pics/sub.bmp");   // a folder is not a file to open
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    // The same dialog takes every name in turn, which works only because a refusal leaves it open.
    // MakeParms sets fMustExist, and the two "not found" cases depend on that.
    for (const Case& c : cases) {
        WinSetWindowText(dlg.Item(IDC_FILE_NAME), c.name.c_str());
        std::string seen;
        AnswerNextMessageBox(&seen);
        dlg.Command(DID_OK);
        EXPECT_EQ(seen, c.message) << c.name;
        EXPECT_FALSE(Dismissed(dlg)) << c.name;
        EXPECT_STREQ(fp.szFileName, "S:\\pics\\*");
        // The mask of the first listing is in the name box by now, but the record's history is
        // still empty: it is written when the dialog ends.
        EXPECT_EQ(fp.cHistory, 0);
    }
}

// The rule on characters keeps typed names out, not the files the folder holds: a listed file
// whose host name has such a character opens (a name with a separator never does).
TEST_F(FileDialog, AListedFileWithACharacterTypedNamesMayNotHoldOpens) {
    drive.File("pics/shot 12:30.gif");
    drive.File("pics/a|b.bmp");
    // An accepted name dismisses the dialog, so each file needs a new one. The record is not
    // reset, and the second dialog starts from the path the first one stored.
    for (const char* psz : {"shot 12:30.gif", "a|b.bmp"}) {
        LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
        ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
        WinSetWindowText(dlg.Item(IDC_FILE_NAME), psz);
        dlg.Command(DID_OK);
        EXPECT_TRUE(Dismissed(dlg)) << psz;
        EXPECT_EQ(std::string(fp.szFileName), std::string("S:\\pics\\") + psz);
    }
}

TEST_F(FileDialog, SavingTakesANewName) {
    // Without fMustExist a name that is not in the folder is accepted, so New.bmp goes into the
    // record although no such file exists.
    fp.fMustExist = FALSE;
    LoadedDialog dlg(FileDlgProc, DLG_FILESAVE, &fp);
    // This has to be asked before the first pump, while the listing has not yet finished and the
    // list is still disabled.
    EXPECT_FALSE(dlg.Enabled(IDC_FILE_LIST));
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_TRUE(dlg.Enabled(IDC_FILE_LIST));
    WinSetWindowText(dlg.Item(IDC_FILE_NAME), "New.bmp");
    dlg.Command(DID_OK);
    EXPECT_TRUE(Dismissed(dlg));
    EXPECT_STREQ(fp.szFileName, "S:\\pics\\New.bmp");
}

TEST_F(FileDialog, HistoryKeepsTenAndCancelKeepsTheName) {
    // The history starts full, from "m0.*" to "m9.*", so one more mask has to push an entry out.
    fp.cHistory = CMAXHISTORY;
    for (int i = 0; i < CMAXHISTORY; ++i) std::snprintf(fp.aszHistory[i], CCHMAXMASK, "m%d.*", i);
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    // The box shows the current mask "*" above the ten stored ones; the limit of ten applies to
    // the record.
    EXPECT_EQ(dlg.Items(IDC_FILE_NAME).size(), 11u);
    dlg.Command(DID_CANCEL);
    EXPECT_TRUE(Dismissed(dlg));
    EXPECT_STREQ(fp.szFileName, "S:\\pics\\*");
    ASSERT_EQ(fp.cHistory, CMAXHISTORY);
    EXPECT_STREQ(fp.aszHistory[0], "*");
    // With "*" at index 0, each old mask moves down by one: "m0.*" is at 1, "m8.*" at 9, and
    // "m9.*" has dropped out. Cancel stores the history but leaves szFileName alone.
    EXPECT_STREQ(fp.aszHistory[9], "m8.*");
}

TEST_F(FileDialog, DirectoryEnteredRebuildsTheChain) {
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    dlg.Select(IDC_FILE_DIRECTORY, 2);   // \pics\sub
    // Selecting only marks the line. The Enter notification makes the dialog go there and start a
    // new listing.
    dlg.Control(IDC_FILE_DIRECTORY, CBN_ENTER);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_EQ(dlg.Items(IDC_FILE_DIRECTORY), (Strings{"\\", "\\pics", "\\pics\\sub"}));
    EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"deep.bmp"}));
    dlg.Select(IDC_FILE_DIRECTORY, 0);
    dlg.Control(IDC_FILE_DIRECTORY, CBN_ENTER);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_EQ(dlg.Items(IDC_FILE_DIRECTORY), (Strings{"\\", "\\pics"})) << "the root holds only \\ and its subdirectories";
}

TEST_F(FileDialog, AnotherDriveStartsAtItsRoot) {
    // The second drive must be mapped before the dialog is loaded, so that its letter is found in
    // the drive list. Declared first, it also outlives the dialog.
    ScratchDrive other('T');
    other.File("top.gif");
    other.Folder("inner");
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    Strings drives = dlg.Items(IDC_FILE_DRIVE);
    auto it = std::find(drives.begin(), drives.end(), "T:");
    ASSERT_NE(it, drives.end());
    dlg.Select(IDC_FILE_DRIVE, LONG(it - drives.begin()));
    // Choosing the drive already resets the directory box to the root; the subfolders and files
    // come only with the listing that Enter starts.
    EXPECT_EQ(dlg.Items(IDC_FILE_DIRECTORY), (Strings{"\\"}));
    dlg.Control(IDC_FILE_DRIVE, CBN_ENTER);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_EQ(dlg.Items(IDC_FILE_DIRECTORY), (Strings{"\\", "\\inner"}));
    EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"top.gif"}));
}

TEST_F(FileDialog, FoldersAndDrivesThatCannotBeListedShowNoFiles) {
    drive.File("pics/locked/in.bmp");
    std::filesystem::permissions(drive.host + "/pics/locked", std::filesystem::perms::none);
    const bool fRoot = geteuid() == 0;   // the superuser reads every folder
    for (const char* name : {"S:\\pics\\locked\\*", "S:\\pics\\gone\\*"}) {
        FILEPARMS parms = MakeParms(name);
        LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &parms);
        ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); })) << name;
        // Only the locked folder is skipped for the superuser. The folder "gone" was never
        // created, so it must show no files for any user.
        if (fRoot && std::strstr(name, "locked")) continue;
        EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"No files!"})) << name;
    }
    ScratchDrive vanishing('V');
    vanishing.File("x.bmp");
    FILEPARMS parms = MakeParms("V:\\*");
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &parms);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"x.bmp"}));
    // The drive goes away while the dialog is open on it, so the first listing succeeds and the
    // next one, started by Press, finds nothing to read.
    CpMapDrive('V', nullptr);
    Press(dlg, "*");
    EXPECT_EQ(dlg.Items(IDC_FILE_LIST), (Strings{"No files!"}));
}

TEST_F(FileDialog, CancelDuringALongListingClosesAtOnce) {
    // So many files need many rounds of the pump, which leaves time to cancel between the first
    // item and the last.
    for (int i = 0; i < 20000; ++i) drive.File("big/p" + std::to_string(i) + ".bmp", "");
    FILEPARMS parms = MakeParms("S:\\big\\*");
    auto start = std::chrono::steady_clock::now();
    {
        LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &parms);
        // A count other than zero means that some files have arrived; the check after it confirms
        // that the listing is still running.
        ASSERT_TRUE(PumpUntil([&] { return WinSendMsg(dlg.Item(IDC_FILE_LIST), LM_QUERYITEMCOUNT, nullptr, nullptr) != nullptr; }));
        EXPECT_FALSE(ListingDone(dlg));
        dlg.Command(DID_CANCEL);
        EXPECT_EQ(parms.cHistory, 1);
    }
    // The inner block ends before the clock is read, so the time includes destroying the dialog as
    // well as the start of the listing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
