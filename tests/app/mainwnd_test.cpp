// The main window in the test's own process, built as start-up builds it: the messages of the
// document operations, and memory after many open, edit, undo and close cycles.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/main.h"
#include "app/settings.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "support.h"

namespace {
// Drives the main window inside the test process: tests send it the messages a user's commands
// would cause, then pump Qt's event queue until its status settles. The fixture builds fresh
// program windows for each test and keeps a pointer to the window's data in pw, which the tests
// read, and sometimes change, directly. Command only sends its message, so a test waits with
// PumpUntil and Idle before it reads what the command did. BoxOf wraps steps that are expected to
// end in a message box and hands back its title and text.
const std::string kCorpus = LUMIVANE_CORPUS;
const std::string kHopper = kCorpus + "/bmp/bmpsuite-via-pillow/hopper_rle8.bmp";

// The condition is tested before the clock, so one that already holds returns true without any
// event being processed. The short sleep leaves time to other threads between two rounds of
// events.
bool PumpUntil(const std::function<bool()>& done, int cMilliseconds = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(cMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts from two separate sources, the runtime heap and the memory objects, so that growth in
// either one shows by itself.
struct MemoryUse {
    size_t cBlocks = 0, cbHeap = 0;
    ULONG cObjects = 0, cbObjects = 0;
    static MemoryUse Now() {
        MemoryUse m;
        RtHeapStats(&m.cBlocks, &m.cbHeap);
        CpQueryMemObjects(&m.cObjects, &m.cbObjects);
        return m;
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateProgramWindows(testHab, ProgramPath().c_str(), &pgw));
        PARMS parms;
        BuildDefaultSettings(&parms);
        // The default settings go in before the window is shown, so each test starts from the same
        // ones. The message carries the address of a local variable, which is valid because a sent
        // message is handled before the call returns.
        WinSendMsg(pgw.hwndClient, UM_SETDATA, &parms, nullptr);
        WinSetWindowPos(pgw.hwndFrame, HWND_TOP, 100, 100, 640, 480, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        pw = WinDataOf(pgw.hwndClient);
        ASSERT_NE(pw, nullptr);
    }
    void TearDown() override { DestroyProgramWindows(&pgw); }

    // ST_LOADED is masked out because it stays set while a picture is open. Status ST_LOADED alone
    // is idle, ST_LOADED with ST_SAVING is busy, and a pending display request is busy too. With
    // no picture at all the window is also idle.
    bool Idle() { return (pw->fsStatus & ~static_cast<ULONG>(ST_LOADED)) == 0 && pw->preqDisplay == nullptr; }
    // True means that the window has settled, not that a picture was loaded: a failed load also
    // ends idle. Tests that need the picture check cEdits or fsStatus as well.
    bool Open(const std::string& name) {
        WinSendMsg(pgw.hwndClient, UM_OPENFILE, MPFROMP(name.c_str()), nullptr);
        return PumpUntil([&] { return Idle(); });
    }
    void Command(USHORT id) { WinSendMsg(pgw.hwndClient, WM_COMMAND, MPFROMSHORT(id), nullptr); }
    // The message box that the next steps bring up.
    SeenBox BoxOf(const std::function<void()>& steps) {
        SeenBox seen;
        // The answer is set up before the steps run, since the box can come up while they are
        // still running.
        AnswerNextMessageBox(&seen);
        steps();
        // A title is the sign that a box was seen. If none comes in time, seen stays empty and the
        // caller's comparisons fail.
        PumpUntil([&] { return !seen.title.empty(); });
        return seen;
    }

    PROGRAMWINDOWS pgw{};
    PWINDATA pw = nullptr;
};
}  // namespace

TEST_F(MainWindowTest, EveryLoadFailureHasItsMessageAndLeavesNoPicture) {
    std::string folder = ::testing::TempDir();
    // The name ends in .gif but the content is plain text, so the expected message depends on the
    // content being examined.
    std::string text = folder + "/lumivane-notes.gif";
    FILE* pf = std::fopen(text.c_str(), "w");
    ASSERT_NE(pf, nullptr);
    std::fputs("not a picture\n", pf);
    std::fclose(pf);
    struct Case {
        std::string file;
        const char* title;
        const char* text;
    } cases[] = {
        {"Q:\\NOWHERE\\X.GIF", "Lumivane", "Invalid file name or file not found."},
        {folder + "/lumivane-missing.gif", "Lumivane - Error", "Error reading image."},
        {text, "Lumivane - Error", "Unrecognized bitmap format."},
        {kCorpus + "/bmp/bmpsuite-via-pillow/hopper_rle8_grayscale.bmp", "Lumivane - Error", "Unsupported bitmap."},
        {kCorpus + "/bmp/bmpsuite-via-pillow/hopper_rle8_row_overflow.bmp", "Lumivane - Error",
         "Bitmap data integrity error."},
    };
    // Each also as the file named at start, read before the window is there.
    for (bool fAtStart : {false, true}) {
        for (const Case& c : cases) {
            if (fAtStart) StartEarlyRead(c.file.c_str());
            SeenBox seen = BoxOf([&] { Open(c.file); });
            EXPECT_EQ(seen.title, c.title) << c.file;
            // rfind from position 0 can match only at the start, so the box may show more text
            // after the expected words.
            EXPECT_EQ(seen.text.rfind(c.text, 0), 0u) << c.file << " showed: " << seen.text;
            // An edit count of -1 means no picture, while 0 is a picture without edits. The status
            // must be 0 as well, so not even ST_LOADED may remain.
            EXPECT_EQ(pw->cEdits, -1) << c.file;
            EXPECT_EQ(pw->fsStatus, 0u) << c.file;
        }
    }
    std::remove(text.c_str());
}

// The picture named at start, read by the time its open is asked for, is in the window when
// the open returns: the first paint shows it. Opened while still being read, it comes when the
// read ends.
TEST_F(MainWindowTest, ThePictureReadAtStartIsShownWhenItsOpenReturns) {
    StartEarlyRead(kHopper.c_str());
    // The test pumps no events between this wait and the checks, so the picture has to be in place
    // through the open message alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WinSendMsg(pgw.hwndClient, UM_OPENFILE, MPFROMP(kHopper.c_str()), nullptr);
    EXPECT_EQ(pw->fsStatus, static_cast<ULONG>(ST_LOADED));
    EXPECT_NE(pw->hbmDisplay, 0u);
    EXPECT_EQ(pw->preqDisplay, nullptr);
    WinSendMsg(pgw.hwndClient, UM_CLOSEDOC, nullptr, nullptr);

    StartEarlyRead(kHopper.c_str());
    // There is no wait this time, so the open can arrive while the read is still going on; Open
    // then pumps until the window is idle.
    ASSERT_TRUE(Open(kHopper));
    EXPECT_EQ(pw->fsStatus, static_cast<ULONG>(ST_LOADED));
    EXPECT_NE(pw->hbmDisplay, 0u);
}

TEST_F(MainWindowTest, AFailedSaveSaysSoAndKeepsTheHistoryCollapsed) {
    ASSERT_TRUE(Open(kHopper));
    Command(IDM_MIRROR);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    ASSERT_EQ(pw->cModified, 1);
    // A folder where the picture's file should be: the save must fail and leave it alone.
    std::string blocked = ::testing::TempDir() + "/lumivane-blocked.bmp";
    std::filesystem::create_directory(blocked);
    // Writing the name and format straight into the window's data makes IDM_SAVE aim at the folder
    // without a file dialog.
    CpDrivePath(blocked.c_str(), pw->szFile, sizeof pw->szFile);
    pw->idFormat = FMT_WINBMP;
    SeenBox seen = BoxOf([&] { Command(IDM_SAVE); });
    EXPECT_EQ(seen.title, "Lumivane - Error");
    EXPECT_EQ(seen.text.rfind("Error saving file.", 0), 0u) << seen.text;
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // The mirror had made level 1; the count is back at 0 although nothing was written.
    EXPECT_EQ(pw->cEdits, 0);
    EXPECT_NE(pw->cModified, 0) << "the picture still differs from its file";
    CHAR szTitle[CCHMAXPATH + 32];
    WinQueryWindowText(pw->hwndFrame, sizeof szTitle, szTitle);
    EXPECT_STREQ(szTitle, "Lumivane - lumivane-blocked.bmp*");
    // The save has to be over before the folder is removed and the fixture destroys the window.
    EXPECT_TRUE(PumpUntil([&] { return pw->cSaves == 0 && !(pw->fsStatus & ST_SAVING); }));
    std::filesystem::remove(blocked);
}

TEST_F(MainWindowTest, SaveWritesWhatTheConversionModeShowsAndTheMasterStaysUnconverted) {
    std::string copy = ::testing::TempDir() + "/lumivane-convert-save.bmp";
    // The test saves over its file, so it works on a copy and leaves the corpus as it is.
    std::filesystem::copy_file(kHopper, copy, std::filesystem::copy_options::overwrite_existing);
    // copy_file carries the permissions along, and a read-only original would otherwise make the
    // save fail.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(Open(copy));
    auto saveAndRead = [&](PBITMAPDATAHEADER* ppbmd) {
        Command(IDM_SAVE);
        ASSERT_TRUE(PumpUntil([&] { return pw->cSaves == 0 && Idle(); }));
        ULONG idFormat = 0;
        ASSERT_EQ(IMPORTBITMAP(copy.c_str(), ppbmd, &idFormat), 0);
    };
    Command(IDM_COLOR);   // 16 colours, nearest
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    PBITMAPDATAHEADER pbmdShown = nullptr, pbmdOriginal = nullptr;
    saveAndRead(&pbmdShown);
    EXPECT_LE(pbmdShown->bmp2.cclrUsed, 16u) << "the 16-colour version was written";
    EXPECT_GT(CurrentBlock(pw)->bmp2.cclrUsed, 16u) << "the master keeps its colours";
    Command(IDM_ORIGINAL);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    saveAndRead(&pbmdOriginal);
    // Colours dropped from the master by the first save could not come back here, so this second
    // save also shows that the first left it alone.
    EXPECT_GT(pbmdOriginal->bmp2.cclrUsed, 16u) << "mode 0 writes the picture's own colours";
    DosFreeMem(pbmdShown);
    DosFreeMem(pbmdOriginal);
    std::remove(copy.c_str());
}

TEST_F(MainWindowTest, APaletteChangeConfirmedInItsDialogBecomesANewLevel) {
    ASSERT_TRUE(Open(kHopper));
    PBITMAPDATAHEADER pbmdBefore = CurrentBlock(pw);
    // A copy of the colour, not a pointer into the block, is kept for the comparison after the
    // undo.
    RGB2 rgbBefore = pbmdBefore->argbColor[0];
    // The steps for the dialog are handed over before IDM_PALETTE is sent, because they act on the
    // dialog which that command opens.
    WhenRunning([&] {
        HWND hwndDlg = pw->ahwndDlg[DLGI_PALETTE];
        PALETTEDATA pd;
        WinSendMsg(hwndDlg, UM_QUERYDATA, &pd, nullptr);   // what the dialog was given
        // The value splits into red 0x12, green 0x34 and blue 0x56, the three bytes checked below.
        pd.aulColors[0] = 0x123456;                         // the user picks a new first colour
        WinSendMsg(hwndDlg, UM_SETDATA, &pd, nullptr);
        PostCommand(hwndDlg, DID_OK);
    });
    Command(IDM_PALETTE);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    ASSERT_EQ(pw->cEdits, 1);
    const RGB2& rgb = CurrentBlock(pw)->argbColor[0];
    EXPECT_EQ(rgb.bRed, 0x12);
    EXPECT_EQ(rgb.bGreen, 0x34);
    EXPECT_EQ(rgb.bBlue, 0x56);
    // A palette change may touch only the colour table, so the pixels of the new level equal those
    // of the old one byte for byte.
    EXPECT_EQ(std::memcmp(BlockPixels(CurrentBlock(pw)), BlockPixels(pbmdBefore), pbmdBefore->bmp2.cbImage), 0);
    Command(IDM_UNDO);
    EXPECT_EQ(std::memcmp(&CurrentBlock(pw)->argbColor[0], &rgbBefore, sizeof rgbBefore), 0);
}

TEST_F(MainWindowTest, NoMemoryIsLeftAfterAHundredOpenEditUndoCloseCycles) {
    auto cycle = [&] {
        ASSERT_TRUE(Open(kHopper));
        ASSERT_EQ(pw->cEdits, 0);
        Command(IDM_MIRROR);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
        ASSERT_EQ(pw->cEdits, 1);
        Command(IDM_UNDO);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
        WinSendMsg(pgw.hwndClient, UM_CLOSEDOC, nullptr, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
        ASSERT_EQ(pw->cEdits, -1);
    };
    cycle();   // the first run sets up what lives as long as the window
    MemoryUse before = MemoryUse::Now();
    // An ASSERT inside the lambda leaves only the lambda, so the loop itself asks for a fatal
    // failure and stops.
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) cycle();
    MemoryUse after = MemoryUse::Now();
    // The counts must match exactly: a single object left behind per cycle would show here as 100
    // more.
    EXPECT_EQ(after.cObjects, before.cObjects) << "memory objects";
    EXPECT_EQ(after.cbObjects, before.cbObjects);
    EXPECT_EQ(after.cBlocks, before.cBlocks) << "blocks of the runtime heap";
    EXPECT_EQ(after.cbHeap, before.cbHeap);
}
