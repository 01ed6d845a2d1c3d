// The three dialogs and a message box as real windows under the X server named by DISPLAY.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <cstdlib>

#include "platform/pm/pmcore.h"
#include "resources/ids.h"
#include "support.h"
#include "utility/morlane1.h"

namespace {
bool OnX() { return getenv("DISPLAY") != nullptr && QGuiApplication::platformName() == "xcb"; }

// Runs the dialog; while it runs, checks that it is a real, exposed window and closes it.
void RunExposed(HWND dlg, const char* name, bool* exposed) {
    WhenRunning([=] {
        QWidget* w = WidgetOf(dlg);
        *exposed = w && QTest::qWaitForWindowExposed(w, 3000) && w->windowHandle()->isExposed();
        QDir().mkpath(SCREENSHOT_DIR);
        if (w) w->grab().save(QString(SCREENSHOT_DIR) + "/x-" + name + ".png");
        PostCommand(dlg, DID_CANCEL);
    });
    RunDialog(dlg);
}
}  // namespace

TEST(XServer, DialogsAndAMessageBoxAreRealWindows) {
    if (!OnX()) GTEST_SKIP() << "no X server answers (DISPLAY unset or not reachable)";
    MainWindow main;
    struct Case {
        PFNWP proc;
        ULONG id;
        const char* name;
    } cases[] = {{SaveAsDlgProc, DLG_SAVEAS, "saveas"},
                 {PreferencesDlgProc, DLG_PREFERENCES, "preferences"},
                 {ProdInfoDlgProc, DLG_PRODINFO, "prodinfo"}};
    for (const Case& c : cases) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, c.proc, 0, c.id, nullptr);
        ASSERT_NE(dlg, 0u);
        if (c.id == DLG_SAVEAS) {
            SAVEASDATA sd{5, "C:\\PICS\\CAT.GIF"};
            WinSendMsg(dlg, UM_SETDATA, &sd, nullptr);
        }
        bool exposed = false;
        RunExposed(dlg, c.name, &exposed);
        EXPECT_TRUE(exposed) << c.name;
        WinDestroyWindow(dlg);
    }
    bool exposed = false;
    SeenBox seen;
    // The box is answered only after its exposure was seen: a click before that hides it.
    WhenRunning([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                exposed = QTest::qWaitForWindowExposed(box, 3000);
                break;
            }
        AnswerNextMessageBox(&seen);
    });
    EXPECT_EQ(SETERRORMESSAGE(main.client, "Lumivane - Error", "Cannot save the file.", 112, nullptr),
              static_cast<ULONG>(MBID_OK));
    EXPECT_EQ(seen.text, "Cannot save the file.\n\nError code:  112\nError info:  Disk full");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(exposed);
}
