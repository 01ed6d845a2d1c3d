// The utility library: module version line, help, window placement, print-queue queries and
// the two message boxes. The file dialogs join it later.
#pragma once
#include "platform/pm/pm.h"

// Buffer sizes the print-queue queries write into, zero included.
#define CCHMAXQUEUENAME 13     // the queue field of a print job
#define CCHMAXDRIVERNAME 12    // a driver name of at most 11 characters
#define CCHMAXDEVICEMODEL 64   // a device model, cut to fit

#define CCHMAXERRORMESSAGE 200 // the text that SETERRORMESSAGE shows, zero included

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

}  // extern "C"
