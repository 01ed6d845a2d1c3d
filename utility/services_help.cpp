// The help instance of the program: the help library beside the program, the help table
// from the program's resources, associated with the program's frame.
#include <cstring>

#include "platform/cp/cp.h"
#include "utility/services.h"

namespace {
constexpr size_t kPathMax = 260;

// The program's path with everything from its last "." replaced by ".HLP"; a path without
// an extension gets ".HLP" appended. Cut to the 260-byte buffer.
std::string WithHelpExtension(PCSZ pszProgramPath) {
    std::string path(pszProgramPath, strnlen(pszProgramPath, kPathMax - 1));
    size_t dot = path.rfind('.');
    size_t slash = path.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
    path += ".HLP";
    return path.size() < kPathMax ? path : path.substr(0, kPathMax - 1);
}

bool FileExists(const std::string& path) {
    FILESTATUS3 fs;
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR;
}
}  // namespace

std::string HelpLibraryName(PCSZ pszProgramPath) {
    std::string path = WithHelpExtension(pszProgramPath ? pszProgramPath : "");
    if (FileExists(path)) return path;
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

extern "C" HWND INITHELP(HAB hab, PCSZ pszProgramPath, PCSZ pszTitle, HWND hwndFrame) {
    char szLibrary[kPathMax];
    std::strcpy(szLibrary, HelpLibraryName(pszProgramPath).c_str());
    char szTitle[kPathMax] = "";
    if (pszTitle) std::strncat(szTitle, pszTitle, sizeof szTitle - 1);
    HELPINIT hi{};
    hi.cb = sizeof hi;
    hi.ulReturnCode = 0;
    hi.pszTutorialName = nullptr;
    hi.phtHelpTable = HELPTABLE_FROM_RESOURCE(1);
    hi.hmodHelpTableModule = 0;
    hi.hmodAccelActionBarModule = 0;
    hi.idAccelTable = 0;
    hi.idActionBar = 0;
    hi.pszHelpWindowTitle = szTitle;
    hi.fShowPanelId = CMIC_HIDE_PANEL_ID;
    hi.pszHelpLibraryName = szLibrary;
    HWND hwndHelp = WinCreateHelpInstance(hab, &hi);
    if (hwndHelp != 0 && hi.ulReturnCode == 0) WinAssociateHelpInstance(hwndHelp, hwndFrame);
    return hi.ulReturnCode == 0 ? hwndHelp : 0;
}

extern "C" BOOL DESTROYHELP(HWND hwndHelp) { return hwndHelp ? WinDestroyHelpInstance(hwndHelp) : FALSE; }
