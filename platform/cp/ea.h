// Extended attributes of files kept as user attributes of the host file system.
#pragma once
#include "platform/cp/cpdefs.h"

// Checks the shape of an FEA2 list before anything is created; sets oError on a bad entry.
APIRET CpCheckEaList(const EAOP2* peaop2);

// Attaches every entry of the list to the open file; silently nothing where unsupported.
APIRET CpWriteEaList(int fd, const EAOP2* peaop2);

// Fills peaop2->fpFEA2List (its cbList is the room on entry, the bytes used on return) with
// the attributes that peaop2->fpGEA2List names; an absent attribute gives an empty value.
// Reads the open file fd, or the file host when fd is -1.
APIRET CpQueryEaList(int fd, const char* pszHost, EAOP2* peaop2);
