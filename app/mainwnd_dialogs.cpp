// The application dialogs: loaded once when the main window is created and run again for
// every use with their records.
#include <cstring>

#include "app/dialogs/dialogs.h"
#include "app/mainwnd.h"
#include "runtime/runtime.h"

namespace {
struct APPDIALOG {
    ULONG idDlg;
    PFNWP pfnDlgProc;   // nullptr: the dialog is not part of this build yet
    PCSZ pszName;       // for the message when it is missing
};

// In the order of the DLGI_ indices.
const APPDIALOG aDialogs[CDIALOGS] = {
    {DLG_FILENEW, FileNewDlgProc, "File new"},
    {DLG_SAVEAS, SaveAsDlgProc, "Save as"},
    {DLG_PRINT, PrintDlgProc, "Print options"},
    {DLG_PEEK, PeekDlgProc, "Peek"},
    {DLG_RESIZE, ResizeDlgProc, "Enlarge/reduce"},
    {DLG_PALETTE, PaletteDlgProc, "Palette"},
    {DLG_BACKGROUND, BackgroundDlgProc, "Window background"},
    {DLG_PREFERENCES, PreferencesDlgProc, "Preferences"},
};
}  // namespace

BOOL AppDialogsLoaded(const WINDATA* pw) { return pw->ahwndDlg[DLGI_SAVEAS] != 0; }

void LoadAppDialogs(HWND hwnd, PWINDATA pw) {
    if (AppDialogsLoaded(pw)) return;
    for (int i = 0; i < CDIALOGS; ++i) {
        const APPDIALOG& ad = aDialogs[i];
        pw->ahwndDlg[i] = ad.pfnDlgProc ? WinLoadDlg(HWND_DESKTOP, hwnd, ad.pfnDlgProc, 0, ad.idDlg, nullptr) : 0;
    }
}

void DestroyAppDialogs(PWINDATA pw) {
    for (HWND& hwndDlg : pw->ahwndDlg) {
        if (hwndDlg) WinDestroyWindow(hwndDlg);
        hwndDlg = 0;
    }
}

ULONG RunAppDialog(HWND hwnd, PWINDATA pw, int iDlg, PVOID pRecord, BOOL fQueryUnlessCancel) {
    LoadAppDialogs(hwnd, pw);
    HWND hwndDlg = pw->ahwndDlg[iDlg];
    if (hwndDlg == 0) {
        NotAvailable(hwnd, aDialogs[iDlg].pszName);
        return DID_CANCEL;
    }
    WinSetWindowBits(hwndDlg, QWS_FLAGS, 0, FF_DLGDISMISSED | FF_OWNERDISABLED);
    WinSendMsg(hwndDlg, UM_SETDATA, MPFROMP(pRecord), nullptr);
    ULONG ulResult = WinProcessDlg(hwndDlg);
    bool fQuery = fQueryUnlessCancel ? ulResult != DID_CANCEL : ulResult == DID_OK;
    if (fQuery) WinSendMsg(hwndDlg, UM_QUERYDATA, MPFROMP(pRecord), nullptr);
    return ulResult;
}

void NotAvailable(HWND hwnd, PCSZ pszWhat) {
    CHAR szText[200];
    RtSnprintf(szText, sizeof szText, "%s is not available in this version of Lumivane.", pszWhat);
    SETINFOMESSAGE(hwnd, "Lumivane", szText);
}
