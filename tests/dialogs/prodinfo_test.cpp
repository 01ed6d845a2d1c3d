// The product information dialog: created for each use, centred on the desktop.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/pm/pmcore.h"
#include "resources/ids.h"
#include "support.h"

TEST(ProductInformation, CentredOnTheDesktopAndClosedWithOk) {
    MainWindow main;
    RECTL desktop{};
    WinQueryWindowRect(HWND_DESKTOP, &desktop);
    SWP swp{};
    std::string texts;
    // Queued before WinDlgBox because that call returns only once the dialog is dismissed, and the
    // dialog window is then gone; its position and texts have to be read from inside its loop.
    WhenRunning([&] {
        pm::Window* w = pm::WindowOfWidget(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        WinQueryWindowPos(w->handle, &swp);
        // The bar after each text lets the checks below match where a text ends.
        for (pm::Window* k : w->children) texts += k->text + "|";
        PostCommand(w->handle, DID_OK);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, main.client, ProdInfoDlgProc, 0, DLG_PRODINFO, nullptr), static_cast<ULONG>(DID_OK));
    EXPECT_EQ(swp.x, (desktop.xRight - swp.cx) / 2);
    EXPECT_EQ(swp.y, (desktop.yTop - swp.cy) / 2);
    EXPECT_NE(texts.find("Lumivane|"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Version  1.0|"), std::string::npos) << texts;
}
