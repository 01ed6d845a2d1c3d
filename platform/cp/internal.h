// Helpers shared by the files of the control-program layer; not part of its interface.
#pragma once
#include "platform/cp/cpdefs.h"

#include <string>

struct stat;

// The OS/2 code for an errno value, from one table.
APIRET CpErrorFromErrno(int err);

// As CpErrorFromErrno, but a missing name is told apart from a missing folder on the way to
// it (ERROR_FILE_NOT_FOUND against ERROR_PATH_NOT_FOUND), as the system's callers expect.
APIRET CpPathError(int err, const std::string& host);

// The folder part of a host path ("/" for names in the root).
std::string CpFolderOf(const std::string& host);

// Any accepted name form to a normalised absolute host path, spelled exactly as given.
APIRET CpResolveHost(PCSZ pszName, std::string* pHost);
// As CpResolveHost, but a path that does not exist as written takes the spelling of a file or
// folder on disk whose name differs only in case (the first by byte order when several do).
// Every name that means a file which may exist goes through this: opens, saves, queries,
// searches, deletes and the source of a move.
APIRET CpResolveOnDisk(PCSZ pszName, std::string* pHost);

// The drive form ("C:\DIR\FILE.BMP") of a normalised absolute host path.
APIRET CpDriveFormOf(const std::string& host, std::string* pDrive);

// Standard information (dates, sizes, attributes) of a file from its host status.
void CpFillStandard(const struct stat& st, FILESTATUS3* pfs);
