// The preferences record both ways, through one dialog reused for every run.
#include <gtest/gtest.h>

#include "resources/ids.h"
#include "support.h"

namespace {
struct Preferences : ::testing::Test {
    MainWindow main;
    HWND dlg = 0;
    void SetUp() override {
        dlg = WinLoadDlg(HWND_DESKTOP, main.client, PreferencesDlgProc, 0, DLG_PREFERENCES, nullptr);
        ASSERT_NE(dlg, 0u);
    }
    void TearDown() override { WinDestroyWindow(dlg); }
    // Collects the checked buttons in the fixed order of this list; expected lists must use the
    // same order because the vectors are compared element by element.
    std::vector<ULONG> Checked() {
        std::vector<ULONG> ids;
        for (ULONG id : {IDC_PREF_STANDARD, IDC_PREF_ALTERNATIVE, IDC_PREF_NONAME, IDC_PREF_FULLPATH, IDC_PREF_FILENAME})
            if (WinQueryButtonCheckstate(dlg, id)) ids.push_back(id);
        return ids;
    }
};
}  // namespace

TEST_F(Preferences, RecordToButtonsAndBack) {
    // in is sent, checked is what the buttons show and out is what must be read back. The two can
    // differ: {7, 1, 1} comes back as {1, 1, 0}, since any nonzero flag becomes 1 and the full
    // path excludes no name. The last row repeats the first to show that earlier runs leave
    // nothing behind.
    struct Case {
        PREFSDATA in;
        std::vector<ULONG> checked;
        PREFSDATA out;
    } cases[] = {
        {{0, 0, 0}, {IDC_PREF_STANDARD, IDC_PREF_FILENAME}, {0, 0, 0}},
        {{1, 1, 0}, {IDC_PREF_ALTERNATIVE, IDC_PREF_FULLPATH}, {1, 1, 0}},
        {{0, 0, 1}, {IDC_PREF_STANDARD, IDC_PREF_NONAME}, {0, 0, 1}},
        {{7, 1, 1}, {IDC_PREF_ALTERNATIVE, IDC_PREF_FULLPATH}, {1, 1, 0}},   // the full path wins
        {{0, 0, 0}, {IDC_PREF_STANDARD, IDC_PREF_FILENAME}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        PREFSDATA in = c.in;
        WinSendMsg(dlg, UM_SETDATA, &in, nullptr);
        EXPECT_EQ(Checked(), c.checked);
        // No expected result is -1, so a field the dialog fails to write shows up.
        PREFSDATA out{-1, -1, -1};
        WinSendMsg(dlg, UM_QUERYDATA, &out, nullptr);
        EXPECT_EQ(out.fAltDialogs, c.out.fAltDialogs);
        EXPECT_EQ(out.fFullPath, c.out.fFullPath);
        EXPECT_EQ(out.fNoName, c.out.fNoName);
    }
}

TEST_F(Preferences, AUserClickMovesTheCheckWithinItsGroup) {
    PREFSDATA in{0, 1, 0};
    WinSendMsg(dlg, UM_SETDATA, &in, nullptr);
    // The full path is checked at this point; the click must clear it without touching the other
    // group.
    WinSendMsg(WinWindowFromID(dlg, IDC_PREF_NONAME), BM_CLICK, MPFROMSHORT(FALSE), nullptr);
    Pump();
    EXPECT_EQ(Checked(), (std::vector<ULONG>{IDC_PREF_STANDARD, IDC_PREF_NONAME}));
    PREFSDATA out{};
    WinSendMsg(dlg, UM_QUERYDATA, &out, nullptr);
    EXPECT_EQ(out.fFullPath, 0);
    EXPECT_EQ(out.fNoName, 1);
}

TEST_F(Preferences, EndsWithTrueForOkAndFalseForCancel) {
    HWND focus = 0;
    WhenRunning([&] {
        // The opening messages are handled first, so that the focus read next is the one the
        // dialog has settled on.
        Pump();
        focus = WindowFocus(dlg);
        PostCommand(dlg, DID_OK);
    });
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(TRUE));
    EXPECT_EQ(focus, WinWindowFromID(dlg, DID_OK));
    // Posted before the dialog runs, so the command waits in the queue and ends the second run of
    // the same dialog.
    PostCommand(dlg, DID_CANCEL);
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(FALSE));
}
