// Dialog 100, Product information: created for each use and placed on the desktop; the
// platform's default processing closes it with OK or Escape.
#include "app/dialogs/dialogs.h"
#include "utility/morlane1.h"

extern "C" MRESULT ProdInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) CENTREWINDOWONDESKTOP(hwnd);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
