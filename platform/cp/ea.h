// Extended attributes of files kept as user attributes of the host file system.
#pragma once
#include "platform/cp/cpdefs.h"

// Checks the shape of an FEA2 list before anything is created; sets oError on a bad entry.
APIRET CpCheckEaList(const EAOP2* peaop2);

// Attaches every entry of the list to the open file; silently nothing where unsupported.
APIRET CpWriteEaList(int fd, const EAOP2* peaop2);

// The raw value of one attribute (0 bytes when absent or unsupported).
APIRET CpReadEa(const char* pszHost, const char* pszName, void* pValue, ULONG cbValue,
                PULONG pcbActual);
