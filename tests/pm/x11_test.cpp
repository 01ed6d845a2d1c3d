// A frame, a dialog and a message box as real windows on an X server (run by the test
// command under Xvfb; skipped on the offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "support.h"

using namespace pmtest;

namespace {
// Runs a frame, a dialog and a message box in turn, with the frame's client as owner of the other
// two. The modal calls block until they are dismissed, so the keystrokes are scheduled through
// WhenModal before each call and act from inside its loop. The same dialog window is processed
// twice, ended first with OK and then with Escape, and is destroyed only after that.
const DLGTITEM kItems[] = {
    {WC_FRAME, "Preferences", FS_DLGBORDER, 0, 0, 160, 60, 350, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_ENTRYFIELD, nullptr, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 8, 30, 140, 10, 10, 0, nullptr},
    {WC_BUTTON, "~OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 6, 40, 14, DID_OK, 0, nullptr},
    {WC_BUTTON, "~Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 56, 6, 40, 14, DID_CANCEL, 0, nullptr},
};
// The count of 4 includes the frame entry as well as the three controls, so it has to change
// together with kItems.
const DLGTEMPLATE kTemplate = {4, kItems};

// True once hwnd renders to a bitmap and some visible top-level widget has an exposed native
// window.
bool Exposed(HWND hwnd) {
    HBITMAP hbm = PmRenderWindow(hwnd);
    bool ok = hbm != 0;
    GpiDeleteBitmap(hbm);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) return ok;
    return false;
}
}  // namespace

TEST(X11, FrameDialogAndMessageBoxRunAsRealWindows) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_HORZSCROLL;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, RecordingClass(), "Lumivane", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    Log().clear();
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 480, 360, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    // Exposure alone is not enough: a WM_PAINT must also have been logged since the log was
    // cleared, just before the frame was shown.
    ASSERT_TRUE(PumpUntil([&] { return Exposed(frame) && !LogOf(WM_PAINT).empty(); }, 5000)) << "the client is painted";
    std::string dir = PM_SCREENSHOT_DIR;
    PmSaveWindowImage(frame, (dir + "/x11_frame.png").c_str());

    HWND dlg = WinCreateDlg(HWND_DESKTOP, client, nullptr, &kTemplate, nullptr);
    // The text goes to whichever control has the focus, expected to be the entry field with id 10;
    // Return then triggers the default button, which ends the dialog with DID_OK.
    WhenModal([](QWidget* w) {
        QTest::keyClicks(w->focusWidget(), "PICTURE");
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
    char text[32];
    // The dialog window outlives WinProcessDlg, so its fields can still be read and it can be run
    // again.
    WinQueryDlgItemText(dlg, 10, sizeof text, text);
    EXPECT_STREQ(text, "PICTURE");

    // Run again, as the program runs its loaded dialogs.
    WinSetWindowUShort(dlg, QWS_FLAGS, static_cast<USHORT>(WinQueryWindowUShort(dlg, QWS_FLAGS) & ~0x0030));
    bool exposedAgain = false;
    WhenModal([&](QWidget* w) {
        // Waits for exposure before Escape is sent, since the key ends the dialog and would take
        // the window away.
        exposedAgain = PumpUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }, 2000);
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
    });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
    EXPECT_TRUE(exposedAgain);
    WinDestroyWindow(dlg);

    WhenModal([](QWidget* w) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return); });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client, "No printer queue installed.", "Lumivane", 0, MB_OK | MB_ICONEXCLAMATION),
              static_cast<ULONG>(MBID_OK));
    WinDestroyWindow(frame);
}
