// Dialog procedures of the program's dialogs and the window procedures of the two controls
// they contain. Each dialog takes its record with UM_SETDATA and returns it with
// UM_QUERYDATA (app/messages.h).
#pragma once
#include "app/messages.h"
#include "resources/ids.h"   // WC_BITMAPPREVIEW, WC_FREQUENCY

extern "C" {
MRESULT SaveAsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PreferencesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ProdInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PrintDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PeekDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ResizeDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PaletteDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FileNewDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT BackgroundDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The preview control of the peek dialog (class "BITMAP") and the pixel-count graph of the
// palette editor (class "FREQUENCY").
MRESULT BitmapWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FrequencyWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Registers both classes on the anchor block; FALSE when either fails.
BOOL RegisterDialogControls(HAB hab);
}
