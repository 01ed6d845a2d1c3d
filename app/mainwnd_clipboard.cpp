// Clipboard exchange, crop and merge are not part of this build yet: their commands say so
// instead of doing nothing.
#include "app/mainwnd_internal.h"

void ClipboardCommand(HWND hwnd, PWINDATA, USHORT idCmd) {
    NotAvailable(hwnd, idCmd == IDM_CROP ? "Crop" : "Clipboard exchange");
}

MRESULT ClipboardCopyDone(HWND, PWINDATA, PREQUEST preq) {
    FreeRequest(preq);
    return nullptr;
}

MRESULT ClipboardRead(HWND, PWINDATA, PREQUEST) { return nullptr; }
