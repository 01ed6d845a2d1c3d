// The dialogs and a message box as real windows under the X server named by DISPLAY, and a
// dialog driven by real keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
                 {ProdInfoDlgProc, DLG_PRODINFO, "prodinfo"},
                 {PrintDlgProc, DLG_PRINT, "print"},
                 {PeekDlgProc, DLG_PEEK, "peek"},
                 {ResizeDlgProc, DLG_RESIZE, "resize"},
                 {PaletteDlgProc, DLG_PALETTE, "palette"},
                 {FileNewDlgProc, DLG_FILENEW, "filenew"},
                 {BackgroundDlgProc, DLG_BACKGROUND, "background"}};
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

namespace {
// One step of a user at the keyboard: when ready() holds, xdotool gets the arguments.
struct KeyStep {
    std::function<bool()> ready;
    std::string xdotool;
};

// Runs the steps one after the other while a dialog runs; a step that does not get ready within
// five seconds fails the test and cancels the dialog.
void PlaySteps(HWND dlg, std::vector<KeyStep> steps, int* pDone) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=]() mutable {
        if (*pDone == static_cast<int>(steps.size()) || ++*waited > 250) {
            timer->stop();
            timer->deleteLater();
            if (*pDone < static_cast<int>(steps.size())) PostCommand(dlg, DID_CANCEL);
            return;
        }
        if (!steps[static_cast<size_t>(*pDone)].ready()) return;
        std::string command = "timeout 10 xdotool " + steps[static_cast<size_t>(*pDone)].xdotool;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        ++*pDone;
        *waited = 0;
    });
    timer->start();
}

QMessageBox* VisibleMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}
}  // namespace

// A user types a size that is too large, is told so, corrects the width that comes back
// selected, and accepts with Enter.
TEST(XServer, EnlargeReduceFromTheKeyboard) {
    if (!OnX()) GTEST_SKIP() << "no X server answers (DISPLAY unset or not reachable)";
    MainWindow main;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, ResizeDlgProc, 0, DLG_RESIZE, nullptr);
    ASSERT_NE(dlg, 0u);
    SIZEDATA sd{640, 480};
    WinSendMsg(dlg, UM_SETDATA, &sd, nullptr);
    HWND width = WinWindowFromID(dlg, IDC_RESIZE_WIDTH);
    auto selectedWidth = [&] {
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(width));
        return edit ? edit->selectedText().toStdString() : std::string();
    };
    std::string boxText;
    int done = 0;
    std::vector<KeyStep> steps = {
        {[&] {   // shown, active, the focus on OK: back over the slider and the height to the width
             QWidget* w = WidgetOf(dlg);
             return w && w->windowHandle() && w->windowHandle()->isExposed() && QApplication::activeWindow() == w &&
                    WindowFocus(dlg) == WinWindowFromID(dlg, DID_OK);
         },
         "key --delay 40 shift+Tab shift+Tab shift+Tab"},
        {[&] { return WindowFocus(dlg) == width && selectedWidth() == "640"; }, "type --delay 40 5000"},
        {[] { return true; }, "key --delay 40 Tab"},
        {[&] { return WindowFocus(dlg) == WinWindowFromID(dlg, IDC_RESIZE_HEIGHT); }, "type --delay 40 300"},
        {[] { return true; }, "key Return"},
        {[&] {
             QMessageBox* box = VisibleMessageBox();
             if (box && QTest::qWaitForWindowActive(box, 0)) boxText = box->text().toStdString();
             return box != nullptr && QApplication::activeWindow() == box;
         },
         "key Return"},
        {[&] { return VisibleMessageBox() == nullptr && WindowFocus(dlg) == width && selectedWidth() == "5000"; },
         "type --delay 40 800"},
        {[] { return true; }, "key Return"},
    };
    PlaySteps(dlg, steps, &done);
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(TRUE));
    EXPECT_EQ(done, static_cast<int>(steps.size()));
    EXPECT_EQ(boxText, "Invalid dimension, must be integer <= 4096.");
    SIZEDATA out{};
    WinSendMsg(dlg, UM_QUERYDATA, &out, nullptr);
    EXPECT_EQ(out.cx, 800);
    EXPECT_EQ(out.cy, 300);
    WinDestroyWindow(dlg);
}

// A user moves the red bias to its end with the keyboard, which takes green and blue to 0, then
// checks Color, which turns the bias off, and prints with Enter.
TEST(XServer, PrintOptionsFromTheKeyboard) {
    if (!OnX()) GTEST_SKIP() << "no X server answers (DISPLAY unset or not reachable)";
    MainWindow main;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, PrintDlgProc, 0, DLG_PRINT, nullptr);
    ASSERT_NE(dlg, 0u);
    PRINTJOB pj{};
    pj.lArea = 100;
    pj.lRed = 30;
    pj.lGreen = 59;
    pj.lBlue = 11;
    pj.lBrightness = 50;
    WinSendMsg(dlg, UM_SETDATA, &pj, nullptr);
    HWND red = WinWindowFromID(dlg, IDC_PRINT_RED), color = WinWindowFromID(dlg, IDC_PRINT_COLOR);
    int done = 0;
    std::vector<KeyStep> steps = {
        {[&] {   // shown and active with the focus on Print: back over brightness, blue and green
             QWidget* w = WidgetOf(dlg);
             return w && w->windowHandle() && w->windowHandle()->isExposed() && QApplication::activeWindow() == w &&
                    WindowFocus(dlg) == WinWindowFromID(dlg, DID_OK);
         },
         "key --delay 40 shift+Tab shift+Tab shift+Tab shift+Tab"},
        {[&] { return WindowFocus(dlg) == red; }, "key End"},
        {[&] { return WinQueryButtonCheckstate(dlg, IDC_PRINT_COLOR) == 0; }, "key shift+Tab"},
        {[&] { return WindowFocus(dlg) == color; }, "key space"},
        {[&] { return !WinIsWindowEnabled(red); }, "key Return"},
    };
    PlaySteps(dlg, steps, &done);
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(TRUE));
    EXPECT_EQ(done, static_cast<int>(steps.size()));
    PRINTJOB out{};
    WinSendMsg(dlg, UM_QUERYDATA, &out, nullptr);
    EXPECT_EQ(out.lRed, 100);
    EXPECT_EQ(out.lGreen, 0);
    EXPECT_EQ(out.lBlue, 0);
    EXPECT_EQ(out.fColor, 1);
    WinDestroyWindow(dlg);
}
