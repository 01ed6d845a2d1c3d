// Pieces of the main window shared by its own files.
#pragma once
#include "app/mainwnd.h"

// The application dialogs, loaded once and destroyed with the window. They are loaded after
// the start-up picture is on the screen, since they cost as much time as showing it; a dialog
// asked for before loads them at once.
void LoadAppDialogs(HWND hwnd, PWINDATA pw);
BOOL AppDialogsLoaded(const WINDATA* pw);
void DestroyAppDialogs(PWINDATA pw);

// Clipboard exchange, crop and merge (commands 21 to 25) and their results.
void ClipboardCommand(HWND hwnd, PWINDATA pw, USHORT idCmd);
MRESULT ClipboardCopyDone(HWND hwnd, PWINDATA pw, PREQUEST preq);
MRESULT ClipboardRead(HWND hwnd, PWINDATA pw, PREQUEST preq);
