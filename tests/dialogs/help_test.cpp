// Help through the help table: the dialogs' help buttons and F1 show the dialog's panel,
// the frame's help commands the index and the extended help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTextBrowser>

#include "platform/pm/help.h"
#include "resources/ids.h"
#include "support.h"
#include "utility/morlane1.h"

namespace {
// The help instance is tied to the frame of main, so TearDown destroys it while that window still
// exists; members are destroyed only later.
struct Help : ::testing::Test {
    MainWindow main;
    HWND help = 0;
    void SetUp() override {
        help = INITHELP(testHab, ProgramPath().c_str(), "Help for Lumivane", main.frame);
        ASSERT_NE(help, 0u) << ProgramPath();
    }
    void TearDown() override { EXPECT_TRUE(DESTROYHELP(help)); }
    // The text the help window shows.
    std::string HelpText() {
        auto* window = static_cast<QWidget*>(PmQueryHelpWidget(help));
        auto* browser = window ? window->findChild<QTextBrowser*>() : nullptr;
        // A missing window, a missing browser and a hidden window all give an empty text. Text
        // left over from a dismissed panel therefore cannot satisfy a test.
        return browser && window->isVisible() ? browser->toPlainText().toStdString() : "";
    }
};
}  // namespace

TEST_F(Help, HelpButtonsShowTheDialogsPanels) {
    // Each row pairs a dialog with the panel number its help button must select and the words that
    // panel's text must begin with.
    struct Case {
        PFNWP proc;
        ULONG id;
        USHORT panel;
        const char* title;
    } cases[] = {{SaveAsDlgProc, DLG_SAVEAS, 800, "File save as"},
                 {PreferencesDlgProc, DLG_PREFERENCES, 350, "Preferences"},
                 {PrintDlgProc, DLG_PRINT, 300, "Print options"},
                 {PeekDlgProc, DLG_PEEK, 400, "Edit peek"},
                 {ResizeDlgProc, DLG_RESIZE, 500, "Edit enlarge/reduce"},
                 {PaletteDlgProc, DLG_PALETTE, 550, "Edit palette"},
                 {FileNewDlgProc, DLG_FILENEW, 600, "File new"},
                 {BackgroundDlgProc, DLG_BACKGROUND, 700, "Window background"}};
    for (const Case& c : cases) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, c.proc, 0, c.id, nullptr);
        ASSERT_NE(dlg, 0u);
        // Hides the panel of the previous round, so that visible text must come from the click
        // that follows.
        WinSendMsg(help, HM_DISMISS_WINDOW, nullptr, nullptr);
        WinSendMsg(WinWindowFromID(dlg, DID_HELP), BM_CLICK, MPFROMSHORT(FALSE), nullptr);
        Pump();
        EXPECT_EQ(PmQueryHelpPanel(help), c.panel);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the text begins with the title.
        EXPECT_EQ(HelpText().rfind(c.title, 0), 0u) << HelpText();
        if (c.id == DLG_SAVEAS) {   // a picture of the help window for a person to look at
            QDir().mkpath(SCREENSHOT_DIR);
            static_cast<QWidget*>(PmQueryHelpWidget(help))->grab().save(SCREENSHOT_DIR "/help.png");
        }
        WinDestroyWindow(dlg);
    }
}

TEST_F(Help, F1InTheProductInformationShowsPanel200) {
    USHORT panel = 0;
    // WinDlgBox does not return until the dialog ends, so the key presses have to come from a
    // callback that runs inside its message loop. The panel number is carried out through the
    // captured variable.
    WhenRunning([&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The key goes to the widget with the focus, as a real key press would, and to the dialog
        // itself if none has it.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : modal, Qt::Key_F1);
        Pump();
        // Read while the panel is up; the dismissal comes next.
        panel = PmQueryHelpPanel(help);
        WinSendMsg(help, HM_DISMISS_WINDOW, nullptr, nullptr);
        // The focus is asked for again because opening and dismissing the help window may have
        // moved it. Escape ends the dialog and lets WinDlgBox return.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_Escape);
    });
    WinDlgBox(HWND_DESKTOP, main.client, ProdInfoDlgProc, 0, DLG_PRODINFO, nullptr);
    EXPECT_EQ(panel, HELP_PANEL_PRODINFO);
}

TEST_F(Help, FrameCommandsAndDirectRequests) {
    // mp1 holds the system command for WM_SYSCOMMAND and the id of the item for WM_HELP.
    struct Case {
        ULONG msg;
        MPARAM mp1, mp2;
        USHORT panel;
    } cases[] = {
        {WM_SYSCOMMAND, MPFROMSHORT(SC_HELPINDEX), nullptr, HM_PANEL_INDEX},
        {WM_SYSCOMMAND, MPFROMSHORT(SC_HELPEXTENDED), nullptr, 1},
        {WM_HELP, MPFROMSHORT(15), nullptr, 10},   // a File menu item, by the main subtable
        {WM_HELP, MPFROMSHORT(63), nullptr, 20},
        {WM_HELP, MPFROMSHORT(999), nullptr, 1},   // not in the subtable: the extended panel
    };
    for (const Case& c : cases) {
        // The frame gets each request with the help window dismissed, so that no round depends on
        // the panel left open by the one before.
        WinSendMsg(help, HM_DISMISS_WINDOW, nullptr, nullptr);
        WinSendMsg(main.frame, c.msg, c.mp1, c.mp2);
        Pump();
        EXPECT_EQ(PmQueryHelpPanel(help), c.panel) << c.msg << " " << SHORT1FROMMP(c.mp1);
    }
    // A null result means success; an error comes back as a nonzero code, as the request for panel
    // 4321 at the end shows.
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(350), MPFROMSHORT(HM_RESOURCEID)), nullptr);
    EXPECT_EQ(PmQueryHelpPanel(help), 350);
    // With no panel named, the request shows the help about using help.
    EXPECT_EQ(WinSendMsg(help, HM_DISPLAY_HELP, nullptr, nullptr), nullptr);
    EXPECT_EQ(PmQueryHelpPanel(help), HM_PANEL_USING_HELP);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(4321), MPFROMSHORT(HM_RESOURCEID))), HMERR_NO_PANEL);
}

TEST(HelpLibraryMissing, NoInstanceAndDestroyingNothingDoesNothing) {
    MainWindow main;
    // No program exists at this path, so no instance is made and the handle is 0.
    EXPECT_EQ(INITHELP(testHab, "C:\\NOWHERE\\NOPROGRAM.EXE", "Help", main.frame), 0u);
    EXPECT_FALSE(DESTROYHELP(0));
}
