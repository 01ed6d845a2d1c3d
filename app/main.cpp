// The program's entry: reads the command line, optionally opens the diagnostic log, builds
// the frame with the main window, help and the status line, restores the window's place,
// runs the message loop, and on the way out stores the settings and the window position.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main.h"
#include "app/mainwnd.h"
#include "app/settings.h"

namespace {
constexpr char kApp[] = "LUMIVANE";
constexpr char kViewKey[] = "VIEW";

// A name given as "~/..." that the shell did not expand.
std::string ExpandHome(PCSZ pszName) {
    const char* pszHome = getenv("HOME");
    if (pszName[0] == '~' && pszName[1] == '/' && pszHome) return std::string(pszHome) + (pszName + 1);
    return pszName;
}

void PlaceFrame(HWND hwndFrame) {
    if (WinRestoreWindowPos(kApp, kViewKey, hwndFrame)) return;
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(hwndFrame, 0, cx / 4, cy / 4, cx / 2, cy / 2, SWP_MOVE | SWP_SIZE);
}

int Run(const CMDLINE& cl, const std::string& programPath, const std::string& fileName) {
    PmSetApplication("lumivane", "lumivane");   // the window system's name for us, and the profile's folder
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    PROGRAMWINDOWS pgw;
    if (!CreateProgramWindows(hab, programPath.c_str(), &pgw)) {
        std::fprintf(stderr, "lumivane: cannot create the main window\n");
        return 1;
    }
    HWND hwndFrame = pgw.hwndFrame, hwndClient = pgw.hwndClient;
    PARMS parms;
    ReadSettings(&parms);
    WinSendMsg(hwndClient, UM_SETDATA, MPFROMP(&parms), nullptr);
    PlaceFrame(hwndFrame);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    if (cl.fPaste) WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDM_PASTE), nullptr);
    if (cl.pszFile) WinSendMsg(hwndClient, UM_OPENFILE, MPFROMP(fileName.c_str()), nullptr);

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

    WinSendMsg(hwndClient, UM_QUERYDATA, MPFROMP(&parms), nullptr);
    WriteSettings(&parms);
    WinStoreWindowPos(kApp, kViewKey, hwndFrame);
    DestroyProgramWindows(&pgw);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (AnswerInformationOption(argc, argv)) return 0;
    PmPrepareStart();
    CMDLINE cl;
    ParseCommandLine(argc, argv, &cl);
    std::string programPath = ProgramPath(argv[0]);
    std::string fileName = cl.pszFile ? ExpandHome(cl.pszFile) : std::string();
    if (!fileName.empty()) StartEarlyRead(fileName.c_str());
    if (cl.fLog) OpenDiagnosticLog(programPath);
    std::string why;
    if (!DisplayReachable(&why)) {
        std::fprintf(stderr, "lumivane: %s; start it on an X11 desktop\n", why.c_str());
        return 1;
    }
    return Run(cl, programPath, fileName);
}
