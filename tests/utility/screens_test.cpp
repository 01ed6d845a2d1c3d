// The file dialogs' templates as the real widgets lay them out: each dialog, in each of its
// states, has every text fit its control, no two controls overlapping and everything inside the
// dialog's client area (below the title bar). The pictures go to the build tree's screenshots
// folder. Run at the default scale and with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include "filedlg_support.h"
#include "platform/pm/pmcore.h"
#include "tests/common/layout_check.h"

namespace {
struct Screens : ::testing::Test {
    ScratchDrive drive{'S'};
    FILEPARMS fp = MakeParms("S:\\pictures\\*");
    void SetUp() override {
        drive.File("pictures/holiday.bmp");
        drive.File("pictures/summer/beach.gif");
    }
    static void Shoot(const LoadedDialog& dlg, const char* name) {
        SCOPED_TRACE(name);
        Pump();
        pm::Window* w = pm::FindWindow(dlg.hwnd);
        ASSERT_TRUE(w && w->widget);
        layout_check::CheckAndShoot(w->widget.data(), SCREENSHOT_DIR, name);
    }
};
}  // namespace

TEST_F(Screens, FileOpen) {
    LoadedDialog dlg(FileDlgProc, DLG_FILEOPEN, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    Shoot(dlg, "utility-file-open");
}

TEST_F(Screens, FileSave) {
    LoadedDialog dlg(FileDlgProc, DLG_FILESAVE, &fp);
    ASSERT_TRUE(PumpUntil([&] { return ListingDone(dlg); }));
    Shoot(dlg, "utility-file-save");
}

TEST_F(Screens, FileSearchIdleAndSearching) {
    LoadedDialog dlg(SearchDlgProc, DLG_FILESEARCH, &fp);
    Shoot(dlg, "utility-file-search");
    // While a search runs the "Searching:" row takes the place of the mask row, as the dialog
    // swaps them; a search of the scratch drive ends too soon to be caught in that state.
    for (ULONG id : {IDC_SEARCH_MASKLABEL, IDC_SEARCH_MASK}) WinShowWindow(dlg.Item(id), FALSE);
    for (ULONG id : {IDC_SEARCH_LABEL, IDC_SEARCH_PATH}) WinShowWindow(dlg.Item(id), TRUE);
    WinSetWindowText(dlg.Item(IDC_SEARCH_PATH), "S:\\pictures\\summer");
    Shoot(dlg, "utility-file-search-searching");
}

TEST_F(Screens, FileExtensionsListAndEditing) {
    LoadedDialog dlg(ExtensionsDlgProc, DLG_EXTENSIONS, &fp);
    Shoot(dlg, "utility-file-extensions");
    dlg.Command(DID_ADD);
    ASSERT_TRUE(WinIsWindowVisible(dlg.Item(IDC_EXT_DESC)));
    Shoot(dlg, "utility-file-extensions-editing");
}
