// Start-up pieces that need no window system: the command line and the diagnostic log.
#pragma once
#include <string>

#include "platform/pm/pm.h"

struct CMDLINE {
    BOOL fLog;            // option letter D
    BOOL fPaste;          // option letter P
    PCSZ pszFile;         // the first argument that is not an option, or NULL
};

// Option groups start with '-', or with '/' when letters alone follow and no such file exists
// (so that host paths stay names); their letters are folded to upper case by clearing bit 5.
// Later non-option arguments are ignored.
void ParseCommandLine(int argc, char** argv, CMDLINE* pcl);
// "--help" or "--version" as the only argument: the answer goes to standard output and the
// program starts nothing (read as option groups, the 'p' of "help" would ask for a paste).
BOOL AnswerInformationOption(int argc, char** argv);

// The log file for the program path: its extension (in the last component) replaced by
// ".LOG", or ".LOG" appended when it has none.
std::string LogFileName(const std::string& programPath);
// Where the log goes: beside the program when that folder can be written, else in the user's
// state folder ($XDG_STATE_HOME/lumivane, by default ~/.local/state/lumivane).
std::string LogFilePath(const std::string& programPath);
// Opens the log, writes the module version lines and sends standard error to it. Says on
// standard error where the log is when it is not beside the program. FALSE when the log
// cannot be opened; the program then goes on without it.
BOOL OpenDiagnosticLog(const std::string& programPath);

// The program's own version line, as in the log.
int ProgramVersion(char* pszBuffer);
// The running program's full host path (argv[0] when it cannot be found).
std::string ProgramPath(PCSZ pszArgv0);
// TRUE when a window system can be reached; otherwise pszWhy says why.
BOOL DisplayReachable(std::string* pszWhy);

// The program's windows, built as start-up builds them (window classes, frame with the main
// window, help, status line) before the settings are handed over.
struct PROGRAMWINDOWS {
    HWND hwndFrame, hwndClient, hwndHelp, hwndStatus;
};
BOOL CreateProgramWindows(HAB hab, PCSZ pszProgramPath, PROGRAMWINDOWS* ppgw);
// Ends help and destroys the frame, which stops the background threads.
void DestroyProgramWindows(PROGRAMWINDOWS* ppgw);
