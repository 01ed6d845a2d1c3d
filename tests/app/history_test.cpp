// The master registry and the edit history: levels, locks, identifiers and read-only blocks.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "app/history.h"
#include "platform/cp/cp.h"

namespace {
// Swallows messages from WM_USER up, so what the history code may send to its main window has no
// effect here.
MRESULT QuietWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER) return nullptr;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The count covers the whole process, so the tests compare it with a value taken earlier, never
// with a fixed number.
ULONG MemObjects() {
    ULONG c = 0, cb = 0;
    CpQueryMemObjects(&c, &cb);
    return c;
}

struct HistoryTest : ::testing::Test {
    // One WINDATA serves all the tests, which is why SetUp clears it before each.
    static WINDATA w;
    HWND hwndMain = 0;

    void SetUp() override {
        HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        ASSERT_TRUE(WinRegisterClass(hab, "MASTER", MasterWndProc, 0, 4));
        ASSERT_TRUE(WinRegisterClass(hab, "HISTORYTEST", QuietWndProc, 0, 4));
        std::memset(&w, 0, sizeof w);
        // -1 stands for no picture yet: the first Edit makes level 0, the base, and later ones are
        // the edits proper.
        w.cEdits = -1;
        w.cUndoLevels = 3;
        hwndMain = WinCreateWindow(HWND_OBJECT, "HISTORYTEST", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        w.hwndMaster = WinCreateWindow(HWND_OBJECT, "MASTER", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        ASSERT_NE(w.hwndMaster, 0u);
    }
    void TearDown() override {
        // The history is closed first, while the master window that w refers to still exists.
        HistoryClose(&w);
        WinDestroyWindow(w.hwndMaster);
        WinDestroyWindow(hwndMain);
    }
    // A new 4 x 4 picture whose one colour tells it apart.
    static PBITMAPDATAHEADER Picture(BYTE bTag) {
        PBITMAPDATAHEADER pbmd = nullptr;
        // The tag is passed as the colour, so it ends up in the blue byte of palette entry 0,
        // where Current and Level read it back.
        EXPECT_EQ(CREATEBITMAP(&pbmd, 4, 4, bTag), 0);
        return pbmd;
    }
    void Edit(BYTE bTag) { HistoryNewBitmap(hwndMain, &w, Picture(bTag)); }
    BYTE Current() { return CurrentBlock(&w)->argbColor[0].bBlue; }
    BYTE Level(LONG i) { return MasterGet(&w, w.aidLevel[i])->argbColor[0].bBlue; }
};
WINDATA HistoryTest::w;
}  // namespace

TEST_F(HistoryTest, AFullHistoryDropsTheOldestEditAndUndoReturnsToTheBase) {
    ULONG cBefore = MemObjects();
    Edit(0);   // opened
    for (BYTE e = 1; e <= 4; ++e) Edit(e);
    // Three levels hold the base and three edits. The fourth edit pushes out level 1, not the
    // base, so 0 1 2 3 becomes 0 2 3 4.
    EXPECT_EQ(w.cEdits, 3);
    // Four edits less the dropped one, so that three undos bring the count to 0.
    EXPECT_EQ(w.cModified, 3);
    EXPECT_EQ(Level(0), 0);
    EXPECT_EQ(Level(1), 2);
    EXPECT_EQ(Level(2), 3);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(MemObjects(), cBefore + 4) << "e1 was freed";
    for (int i = 0; i < 3; ++i) HistoryUndo(hwndMain, &w);
    EXPECT_EQ(w.cEdits, 0);
    EXPECT_EQ(w.cModified, 0) << "back at the picture as opened";
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(MemObjects(), cBefore + 1);
    HistoryUndo(hwndMain, &w);   // nothing left to undo
    EXPECT_EQ(w.cEdits, 0);
}

TEST_F(HistoryTest, NineLevelsKeepTheBaseAndTheNineNewestEdits) {
    w.cUndoLevels = 9;
    ULONG cBefore = MemObjects();
    Edit(0);
    for (BYTE e = 1; e <= 12; ++e) Edit(e);
    EXPECT_EQ(w.cEdits, 9);
    EXPECT_EQ(Level(0), 0);
    // Edits 1 to 3 were dropped, so level 1 holds edit 4 and level 9, the current one, edit 12.
    for (LONG i = 1; i <= 9; ++i) EXPECT_EQ(Level(i), i + 3) << "level " << i;
    EXPECT_EQ(MemObjects(), cBefore + 10);
    HistoryUndoAll(hwndMain, &w);
    EXPECT_EQ(w.cEdits, 0);
    EXPECT_EQ(w.cModified, 0);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(MemObjects(), cBefore + 1);
}

TEST_F(HistoryTest, WithoutUndoLevelsEveryEditReplacesThePicture) {
    w.cUndoLevels = 0;
    ULONG cBefore = MemObjects();
    Edit(0);
    for (BYTE e = 1; e <= 3; ++e) Edit(e);
    EXPECT_EQ(w.cEdits, 0);
    // Every edit takes the place of level 0, so cEdits stays 0 and only cModified tells that the
    // picture has changed.
    EXPECT_EQ(w.cModified, 3);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(MemObjects(), cBefore + 1);
}

TEST_F(HistoryTest, LoweringTheLevelsKeepsTheBaseAndTheNewest) {
    w.cUndoLevels = 5;
    Edit(0);
    for (BYTE e = 1; e <= 4; ++e) Edit(e);
    // Levels 0 1 2 3 4 shrink to 0 3 4. cModified stays at 4, unlike when a new edit pushes out an
    // old one.
    HistorySetLevels(&w, 2);
    EXPECT_EQ(w.cEdits, 2);
    EXPECT_EQ(w.cModified, 4);
    EXPECT_EQ(Level(0), 0);
    EXPECT_EQ(Level(1), 3);
    EXPECT_EQ(Current(), 4);
    // With no levels left even the base goes, and the current picture becomes level 0.
    HistorySetLevels(&w, 0);
    EXPECT_EQ(w.cEdits, 0);
    EXPECT_EQ(Current(), 4);
}

TEST_F(HistoryTest, UndoAllAndCollapse) {
    Edit(0);
    Edit(1);
    Edit(2);
    HistoryUndoAll(hwndMain, &w);
    EXPECT_EQ(w.cEdits, 0);
    EXPECT_EQ(w.cModified, 0);
    EXPECT_EQ(Current(), 0);
    Edit(5);
    Edit(6);
    // Ends with the same counts as undoing all, but keeps the newest picture, 6, as the new base
    // instead of going back to 0.
    HistoryCollapse(&w);
    EXPECT_EQ(w.cEdits, 0);
    EXPECT_EQ(w.cModified, 0);
    EXPECT_EQ(Current(), 6);
}

TEST_F(HistoryTest, ALockKeepsAnUndoneLevelAliveUntilItsLastRelease) {
    Edit(0);
    Edit(1);
    ULONG id = w.aidLevel[1];
    PBITMAPDATAHEADER pbmd = MasterLock(&w, id);   // a save of the current level starts
    // Counted after the lock, so the undo gives up the history's hold while the lock's remains;
    // the block goes with the second release.
    ULONG cBefore = MemObjects();
    HistoryUndo(hwndMain, &w);
    EXPECT_EQ(MemObjects(), cBefore) << "the save still holds the block";
    EXPECT_EQ(pbmd->argbColor[0].bBlue, 1);
    MasterRelease(&w, id);                          // the save reports back
    EXPECT_EQ(MemObjects(), cBefore - 1);
}

TEST_F(HistoryTest, IdentifiersSkipSlotsThatAreStillInUse) {
    Edit(0);
    ULONG idFirst = w.aidLevel[0];
    // 255 registrations later the identifiers come round to the first one's slot again.
    for (int i = 0; i < 255; ++i) {
        // A new block starts with a single hold, so one release frees it and its slot, while the
        // first picture keeps its own slot throughout.
        ULONG id = MasterAdd(&w, Picture(9));
        MasterRelease(&w, id);
    }
    // The loop used up idFirst + 1 to idFirst + 255. The next, idFirst + 256, falls on the slot
    // the base still holds, so it is passed over.
    ULONG idNext = MasterAdd(&w, Picture(9));
    EXPECT_EQ(idNext, idFirst + 257) << "slot of " << idFirst + 256 << " is taken";
    MasterRelease(&w, idNext);
}

TEST_F(HistoryTest, ARegisteredBlockIsReadOnly) {
    PBITMAPDATAHEADER pbmd = Picture(7);
    BlockPixels(pbmd)[0] = 1;   // still the library's: writable
    MasterAdd(&w, pbmd);
    // The write is tried in a child process, which must die of it; reaching exit(0) would fail the
    // test. The volatile access keeps the compiler from dropping the store.
    EXPECT_EXIT(
        {
            static_cast<volatile BYTE*>(BlockPixels(pbmd))[0] = 2;
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(BlockPixels(pbmd)[0], 1);
}

TEST_F(HistoryTest, AStaleIdentifierIsAProgramError) {
    Edit(0);
    ULONG id = w.aidLevel[0];
    // id + 1 has not been given out yet. The text is matched against the dying process's error
    // output, so it must follow the wording of the check.
    EXPECT_DEATH(MasterGet(&w, id + 1), "pMaster->id == id");
}
