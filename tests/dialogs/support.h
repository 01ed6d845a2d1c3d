// Helpers of the dialog tests: an owner like the main window, the Qt widget of a window,
// running a loaded dialog, and answering message boxes.
#pragma once
#include <QWidget>
#include <functional>
#include <string>

#include "app/dialogs/dialogs.h"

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

std::string ProgramPath();   // drive form of the program's path in the build tree
extern HAB testHab;   // the interface thread's anchor block
