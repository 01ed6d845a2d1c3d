// The extensions dialog: adding, changing and deleting entries in place, and the record
// changing only when the list is accepted.
#include <gtest/gtest.h>

#include <cstring>

#include "filedlg_support.h"

namespace {
using Strings = std::vector<std::string>;

// Each test gets a fresh fixture and so its own fp. The three entries are not in alphabetical
// order, which lets a test tell the stored order from the sorted one.
struct ExtensionsDialog : ::testing::Test {
    FILEPARMS fp = MakeParms("C:\\*", {{"GIF", "GIF picture"}, {"BMP", "Bitmap"}, {"PCX", "PC Paintbrush"}});
    static void Type(const LoadedDialog& dlg, const char* ext, const char* description) {
        WinSetWindowText(dlg.Item(IDC_EXT_EXT), ext);
        WinSetWindowText(dlg.Item(IDC_EXT_DESC), description);
    }
    // The search starts at LIT_FIRST, so the answer is the index of the first selected item, or
    // the negative LIT_NONE when nothing is selected.
    static LONG Selected(const LoadedDialog& dlg) {
        return LONGFROMMR(WinSendMsg(dlg.Item(IDC_EXT_LIST), LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
    }
    // The dialog has one window for both modes, so the tests read the mode from the visibility of
    // the extension field.
    static bool Editing(const LoadedDialog& dlg) { return WinIsWindowVisible(dlg.Item(IDC_EXT_EXT)) != FALSE; }
};
}  // namespace

TEST_F(ExtensionsDialog, AddingStoresUpperCaseInSortedPlace) {
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    EXPECT_EQ(dlg.Items(IDC_EXT_LIST), (Strings{"GIF\tGIF picture", "BMP\tBitmap", "PCX\tPC Paintbrush"}))
        << "stored order until something changes";
    EXPECT_EQ(Selected(dlg), 0);
    dlg.Command(DID_ADD);
    EXPECT_TRUE(Editing(dlg));
    EXPECT_FALSE(WinIsWindowVisible(dlg.Item(DID_ADD)));
    Type(dlg, "tif", "TIFF");
    // While an entry is being edited, DID_OK ends the editing and puts the entry into the list.
    // Only a DID_OK outside editing accepts the list, as the last one in this test does.
    dlg.Command(DID_OK);
    EXPECT_FALSE(Editing(dlg));
    EXPECT_EQ(dlg.Items(IDC_EXT_LIST)[3], "TIF\tTIFF") << "no item sorts after TIF";
    EXPECT_EQ(Selected(dlg), 3);
    dlg.Command(DID_ADD);
    Type(dlg, "aaa", "first");
    dlg.Command(DID_OK);
    EXPECT_EQ(dlg.Items(IDC_EXT_LIST)[0], "AAA\tfirst") << "before GIF, the first greater item";
    dlg.Command(DID_OK);
    // Three stored entries and two added ones make five. TIF stood at index 3 until AAA went in at
    // 0 and moved it to 4.
    ASSERT_EQ(fp.cExtensions, 5);
    EXPECT_STREQ(fp.aExtensions[4].szExt, "TIF");
    EXPECT_STREQ(fp.aExtensions[4].szDescription, "TIFF");
    EXPECT_STREQ(fp.aExtensions[0].szExt, "AAA");
}

TEST_F(ExtensionsDialog, AnEmptyExtensionIsRefusedAndEditingGoesOn) {
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    dlg.Command(DID_ADD);
    Type(dlg, "", "nothing");
    std::string seen;
    // The answer must be armed before the command, because the message box runs inside that call
    // and would otherwise wait for a user.
    AnswerNextMessageBox(&seen);
    dlg.Command(DID_OK);
    EXPECT_EQ(seen, "No extension specified.");
    EXPECT_TRUE(Editing(dlg));
    // Cancel during editing drops only the entry being typed; the dialog stays open with its three
    // items.
    dlg.Command(DID_CANCEL);
    EXPECT_FALSE(Editing(dlg));
    EXPECT_EQ(dlg.Items(IDC_EXT_LIST).size(), 3u);
}

TEST_F(ExtensionsDialog, ChangingMovesTheEntryToItsSortedPlace) {
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    dlg.Select(IDC_EXT_LIST, 0);
    dlg.Command(DID_CHANGE);
    char sz[CCHMAXPATH];
    WinQueryWindowText(dlg.Item(IDC_EXT_EXT), sizeof sz, sz);
    EXPECT_STREQ(sz, "GIF");
    WinQueryWindowText(dlg.Item(IDC_EXT_DESC), sizeof sz, sz);
    EXPECT_STREQ(sz, "GIF picture");
    Type(dlg, "zz", "");
    dlg.Command(DID_OK);
    // GIF at index 0 became ZZ, which sorts after BMP and PCX and so moves to the end. An empty
    // description still leaves the tab in the item text.
    EXPECT_EQ(dlg.Items(IDC_EXT_LIST), (Strings{"BMP\tBitmap", "PCX\tPC Paintbrush", "ZZ\t"}));
}

TEST_F(ExtensionsDialog, DeletingSelectsTheSuccessorOrTheFirstAndEmptiesDisableTheButtons) {
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    dlg.Select(IDC_EXT_LIST, 0);
    dlg.Command(DID_DELETE);
    // With GIF gone, BMP moves up from index 1 to 0, so the successor has the index of the deleted
    // item.
    EXPECT_EQ(Selected(dlg), 0);
    EXPECT_EQ(dlg.Items(IDC_EXT_LIST)[0], "BMP\tBitmap");
    dlg.Select(IDC_EXT_LIST, 1);
    dlg.Command(DID_DELETE);
    EXPECT_EQ(Selected(dlg), 0) << "the last item deleted: the first is selected";
    // This deletes PCX, the only item left, so there is nothing to change or delete until an entry
    // is added.
    dlg.Command(DID_DELETE);
    EXPECT_FALSE(dlg.Enabled(DID_CHANGE));
    EXPECT_FALSE(dlg.Enabled(DID_DELETE));
    dlg.Command(DID_ADD);
    Type(dlg, "img", "GEM");
    dlg.Command(DID_OK);
    EXPECT_TRUE(dlg.Enabled(DID_CHANGE));
    EXPECT_TRUE(dlg.Enabled(DID_DELETE));
}

TEST_F(ExtensionsDialog, CancelLeavesTheRecordAsItWas) {
    FILEPARMS before = fp;
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    for (const char* ext : {"aaa", "bbb"}) {
        dlg.Command(DID_ADD);
        Type(dlg, ext, "x");
        dlg.Command(DID_OK);
    }
    dlg.Command(DID_CANCEL);
    // The comparison covers the whole structure, so an entry written beyond cExtensions would show
    // as well as a changed count.
    EXPECT_EQ(std::memcmp(&before, &fp, sizeof fp), 0);
}

TEST_F(ExtensionsDialog, TheListHoldsAtMostTwentyFive) {
    fp = MakeParms("C:\\*", {});
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    for (int i = 0; i < CMAXEXTENSIONS; ++i) {
        dlg.Command(DID_ADD);
        // The texts run from 100 to 124, all different and already in sorted order, so each new
        // entry goes to the end.
        Type(dlg, std::to_string(100 + i).c_str(), "");
        dlg.Command(DID_OK);
    }
    std::string seen;
    AnswerNextMessageBox(&seen);
    // The limit is checked when Add is pressed, before the fields appear, so the 26th entry cannot
    // even be typed.
    dlg.Command(DID_ADD);
    EXPECT_EQ(seen, "The list holds no more than 25 extensions.");
    EXPECT_FALSE(Editing(dlg));
    dlg.Command(DID_OK);
    EXPECT_EQ(fp.cExtensions, CMAXEXTENSIONS);
}
