// Helpers of the dialog tests: an owner like the main window, the Qt widget of a window,
// running a loaded dialog, and answering message boxes.
#pragma once
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "imagelib/morlane2.h"

// A visible frame with resource id 1 and a client window, as the program's main window.
struct MainWindow {
    HWND frame = 0;
    HWND client = 0;
    MainWindow();
    ~MainWindow();
};

QWidget* WidgetOf(HWND hwnd);
void Pump();   // handles what is posted and pending
// Clears the dismissed and owner-disabled bits and runs the dialog, as the main window does.
ULONG RunDialog(HWND hwndDlg);
void PostCommand(HWND hwndDlg, USHORT id);

struct SeenBox {
    std::string title, text;
    int icon = -1;   // QMessageBox::Icon
};
// The next message box is recorded and closed with its default button; after() runs once the
// code that showed the box has gone on.
void AnswerNextMessageBox(SeenBox* seen, std::function<void()> after = {});
// Runs f on the interface thread as soon as the next event loop (a dialog's) runs.
void WhenRunning(std::function<void()> f);
// The control that has the focus in the dialog's window (the one that gets the keyboard
// whenever the dialog is active).
HWND WindowFocus(HWND hwndDlg);

// A dialog loaded once over a main window for all tests of a suite, as the main window keeps
// its dialogs.
template <PFNWP pfnDlgProc, ULONG idDlg>
struct LoadedDialog : ::testing::Test {
    static inline MainWindow* main = nullptr;
    static inline HWND dlg = 0;
    static void SetUpTestSuite() {
        main = new MainWindow;
        dlg = WinLoadDlg(HWND_DESKTOP, main->client, pfnDlgProc, 0, idDlg, nullptr);
    }
    static void TearDownTestSuite() {
        WinDestroyWindow(dlg);
        delete main;
    }
    void SetUp() override { ASSERT_NE(dlg, 0u); }
};

// A picture of cx x cy with the palette aulColors (0x00RRGGBB) whose pixel (x, y), counted
// from the bottom row, is index(x, y); the caller frees it with DosFreeMem.
PBITMAPDATAHEADER MakePicture(ULONG cx, ULONG cy, const std::vector<ULONG>& aulColors,
                              const std::function<BYTE(ULONG x, ULONG y)>& index);
// The palette editor's record of a picture: its palette and GETPALETTESTATISTICS.
PALETTEDATA PaletteRecordOf(PBITMAPDATAHEADER pbmd);

std::string ProgramPath();   // drive form of the program's path in the build tree
extern HAB testHab;   // the interface thread's anchor block
