// The utility library: module version line, help, window placement, print-queue queries, the
// two message boxes and the file open, save, search and extensions dialogs.
#pragma once
#include "platform/cp/cpdefs.h"
#include "platform/pm/pm.h"

// Buffer sizes the print-queue queries write into, zero included.
#define CCHMAXQUEUENAME 13     // the queue field of a print job
#define CCHMAXDRIVERNAME 12    // a driver name of at most 11 characters
#define CCHMAXDEVICEMODEL 64   // a device model, cut to fit

#define CCHMAXERRORMESSAGE 200 // the text that SETERRORMESSAGE shows, zero included

// The file dialogs' parameter record. The caller owns it and keeps it as long as the directory,
// the name history and the extension list should be remembered between dialogs.
#define CCHMAXMASK 256         // a name or mask, and one history entry, zero included
#define CMAXHISTORY 10
#define CMAXEXTENSIONS 25
#define CCHMAXEXT 4            // an extension of up to 3 characters, zero included
#define CCHMAXEXTDESC 31       // a description of up to 30 characters, zero included

#pragma pack(push, 1)
// One known file extension; the same 35 bytes as the settings record's extension entries.
struct FILEEXT {
    CHAR szExt[CCHMAXEXT];              // upper case
    CHAR szDescription[CCHMAXEXTDESC];
};
typedef FILEEXT* PFILEEXT;

struct FILEPARMS {
    PCSZ pszTitle;                      // caption of the dialogs' message boxes
    ULONG ulDrives;                     // drives of the file search, bit 0 = A:
    BOOL fMustExist;                    // the chosen file must exist (open, not save)
    CHAR szFileName[CCHMAXPATH];        // 260 bytes; in: directory and mask; out: the chosen file
    LONG cHistory;                      // 0 to CMAXHISTORY
    CHAR aszHistory[CMAXHISTORY][CCHMAXMASK];  // most recent first
    LONG cExtensions;                   // 0 to CMAXEXTENSIONS
    FILEEXT aExtensions[CMAXEXTENSIONS];
};
typedef FILEPARMS* PFILEPARMS;
#pragma pack(pop)

static_assert(sizeof(FILEEXT) == 35, "FILEEXT is 35 bytes");
static_assert(sizeof(FILEPARMS) == sizeof(PCSZ) + 4 + 4 + 260 + 4 + 10 * 256 + 4 + 25 * 35,
              "FILEPARMS has no gaps");

extern "C" {

// Load and unload routine: ulFlag 0 stores the module handle, 1 clears it; both return 1,
// any other flag returns 0.
ULONG MORLANE1INITTERM(HMODULE hmod, ULONG ulFlag);

// One line "MORLANE1  1.00    Sep 22 1992    @ <address>\r\n"; returns its length.
ULONG GETVERSIONMORLANE1(PSZ pszBuffer);

HWND INITHELP(HAB hab, PCSZ pszProgramPath, PCSZ pszTitle, HWND hwndFrame);
BOOL DESTROYHELP(HWND hwndHelp);

BOOL CENTREWINDOWONDESKTOP(HWND hwnd);
BOOL CENTREWINDOWONOWNER(HWND hwnd);

// pszQueue: a buffer of CCHMAXQUEUENAME bytes, written only when TRUE is returned.
BOOL GETPRINTQUEUEDEFAULT(PSZ pszQueue);
// pszDriver: CCHMAXDRIVERNAME bytes or NULL; pszModel: CCHMAXDEVICEMODEL bytes or NULL;
// ppdd: NULL, or receives driver data that the caller releases with RTFREE.
BOOL GETPRINTQUEUEDETAILS(PCSZ pszQueue, PSZ pszDriver, PSZ pszModel, PDRIVDATA* ppdd);

// Both show a message box owned by hwndOwner and return its result. SETERRORMESSAGE releases
// perrinfo, which the caller must not use afterwards.
ULONG SETERRORMESSAGE(HWND hwndOwner, PCSZ pszCaption, PCSZ pszText, ULONG ulError, PERRINFO perrinfo);
ULONG SETINFOMESSAGE(HWND hwndOwner, PCSZ pszCaption, PCSZ pszText);

// The file dialogs, shown modally and owned by hwndOwner. TRUE when the user accepted a file,
// whose full path is then in pfp->szFileName; FALSE when cancelled. The history (and, for the
// search, ulDrives) are updated in both cases. FILEOPENDLG and FILESAVEDLG need a full path
// with a drive in szFileName.
BOOL FILEOPENDLG(HWND hwndOwner, PFILEPARMS pfp);
BOOL FILESAVEDLG(HWND hwndOwner, PFILEPARMS pfp);
BOOL FILESEARCHDLG(HWND hwndOwner, PFILEPARMS pfp);

}  // extern "C"
