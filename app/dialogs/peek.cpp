// Dialog 400, Edit peek: the clipboard's picture in a preview, to paste as a new picture, to
// merge into the open one, or to leave. The preview keeps a bitmap of its own, so the caller
// may release the block as soon as UM_SETDATA returns.
#include "app/dialogs/dlgcommon.h"
#include "resources/ids.h"

namespace {
void LoadFields(HWND hwnd, const PEEKDATA* ppd) {
    WinEnableControl(hwnd, DID_MERGE, ppd->fPicture != 0);
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CTLDATA;
    wp.pCtlData = ppd->pbmd;
    WinSendDlgItemMsg(hwnd, IDC_PEEK_PREVIEW, WM_SETWINDOWPARAMS, &wp, nullptr);
}

MRESULT Command(HWND hwnd, USHORT id) {
    if (id == DID_PASTE || id == DID_MERGE || id == DID_CANCEL) WinDismissDlg(hwnd, id);
    return nullptr;
}
}  // namespace

extern "C" MRESULT PeekDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_SETDATA: LoadFields(hwnd, static_cast<const PEEKDATA*>(mp1)); return nullptr;
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, DID_PASTE));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
