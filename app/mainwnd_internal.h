// Pieces of the main window shared by its own files.
#pragma once
#include "app/mainwnd.h"

// The application dialogs, loaded once at creation and destroyed with the window.
void LoadAppDialogs(HWND hwnd, PWINDATA pw);
void DestroyAppDialogs(PWINDATA pw);

// Clipboard exchange, crop and merge (commands 21 to 25) and their results.
void ClipboardCommand(HWND hwnd, PWINDATA pw, USHORT idCmd);
MRESULT ClipboardCopyDone(HWND hwnd, PWINDATA pw, PREQUEST preq);
MRESULT ClipboardRead(HWND hwnd, PWINDATA pw, PREQUEST preq);
