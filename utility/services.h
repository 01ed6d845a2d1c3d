// Internal routines of the utility library's services, shared by its files and its tests.
#pragma once
#include <string>

#include "utility/morlane1.h"

// The module handle kept by the load routine.
HMODULE Morlane1Module();

// The text SETERRORMESSAGE shows, composed into pszMessage (CCHMAXERRORMESSAGE bytes, cut
// to fit). perrinfo is only read.
void ComposeErrorMessage(PSZ pszMessage, PCSZ pszText, ULONG ulError, const ERRINFO* perrinfo);

// The operating-system error text of a code, "" when the code is not in the table.
PCSZ SystemErrorText(ULONG ulError);

// The help library name for the running program's path: the path with its extension
// replaced by ".HLP" when that file exists, otherwise the file name part alone.
std::string HelpLibraryName(PCSZ pszProgramPath);

// Where centring puts a window of size cx, cy: on an owner rectangle (x, y, cx, cy in
// desktop coordinates), kept within the desktop's right and top edges.
struct PLACEMENT {
    LONG x, y;
};
PLACEMENT CentreOnDesktop(LONG cxDesktop, LONG cyDesktop, LONG cx, LONG cy);
PLACEMENT CentreOnRect(const SWP& owner, LONG cxDesktop, LONG cyDesktop, LONG cx, LONG cy);
