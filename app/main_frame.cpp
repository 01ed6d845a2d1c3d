// The program's windows as start-up builds them: the window classes, the frame with the main
// window, help and the status line; and their end.
#include "app/dialogs/dialogs.h"
#include "app/main.h"
#include "app/mainwnd.h"
#include "app/status.h"
#include "resources/resources.h"

namespace {
// Start-up goes in a fixed order: resources and window classes, then the frame with its client,
// then help and the status line, which both need the frame. The client therefore exists before its
// help and status handles and receives them by message at the end.
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                              FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_TASKLIST | FCF_ICON |
                              FCF_ACCELTABLE;
// The first eight flags make 0xFF; task list, icon and accelerator table add 0xC800. A changed set
// stops the build.
static_assert(kFrameFlags == 0xC8FF, "frame creation flags");

struct CLASSDEF {
    PCSZ pszName;
    PFNWP pfnWndProc;
    ULONG flStyle;
};

const CLASSDEF aClasses[] = {
    {"MAIN", MainWndProc, CS_SIZEREDRAW | CS_SYNCPAINT},
    {"STATUS", StatusWndProc, CS_SIZEREDRAW | CS_SYNCPAINT},
    {"MASTER", MasterWndProc, 0},
};

BOOL RegisterClasses(HAB hab) {
    for (const CLASSDEF& cd : aClasses)
        if (!WinRegisterClass(hab, cd.pszName, cd.pfnWndProc, cd.flStyle, 4)) return FALSE;
    return RegisterDialogControls(hab);   // "BITMAP" and "FREQUENCY" of the dialogs
}

// Subclassing replaces the frame's procedure, so the former one is kept in the frame's QWL_USER.
HWND CreateStatusLine(HWND hwndFrame) {
    auto pfnFrame = WinSubclassWindow(hwndFrame, StatusFrameProc);
    WinSetWindowPtr(hwndFrame, QWL_USER, reinterpret_cast<PVOID>(pfnFrame));
    return WinCreateWindow(hwndFrame, "STATUS", nullptr, WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, hwndFrame,
                           HWND_BOTTOM, ID_STATUS, nullptr, nullptr);
}
}  // namespace

// The handles are cleared first, so after an early FALSE those not yet created are 0.
BOOL CreateProgramWindows(HAB hab, PCSZ pszProgramPath, PROGRAMWINDOWS* ppgw) {
    *ppgw = PROGRAMWINDOWS{};
    RegisterProgramResources();
    if (!RegisterClasses(hab)) return FALSE;
    ULONG flCreate = kFrameFlags;
    ppgw->hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, "MAIN", nullptr, 0, 0, ID_RESOURCES,
                                         &ppgw->hwndClient);
    if (ppgw->hwndFrame == 0 || ppgw->hwndClient == 0) return FALSE;
    WinSetWindowText(ppgw->hwndFrame, "Lumivane");
    ppgw->hwndHelp = INITHELP(hab, pszProgramPath, "Help for Lumivane", ppgw->hwndFrame);
    ppgw->hwndStatus = CreateStatusLine(ppgw->hwndFrame);
    // Until this message the main window's hwndHelp is 0, which UsingHelp checks for.
    WinSendMsg(ppgw->hwndClient, UM_SETHANDLES, MPFROMHWND(ppgw->hwndHelp), MPFROMHWND(ppgw->hwndStatus));
    return TRUE;
}

// Help ends while its frame still exists. Destroying the frame takes the client with it, whose
// WM_DESTROY releases the program's data.
void DestroyProgramWindows(PROGRAMWINDOWS* ppgw) {
    DESTROYHELP(ppgw->hwndHelp);
    WinDestroyWindow(ppgw->hwndFrame);
    *ppgw = PROGRAMWINDOWS{};
}
