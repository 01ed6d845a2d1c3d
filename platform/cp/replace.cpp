// What a save needs to replace a file in place of the user's: the file a name finally stands
// for (through symbolic links), the old file's permissions carried to its replacement, and
// whether a name is a device or pipe, which is written in place rather than replaced.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp/cp.h"
#include "platform/cp/internal.h"

namespace {

APIRET CopyOut(const std::string& text, char* psz, ULONG cb) {
    if (text.size() + 1 > cb) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(psz, text.c_str(), text.size() + 1);
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET CpResolveLinks(PCSZ pszName, char* pszResolved, ULONG cbResolved) {
    std::string host;
    APIRET rc = CpResolveHost(pszName, &host);
    if (rc != NO_ERROR) return rc;
    struct stat st;
    if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* pszReal = realpath(host.c_str(), nullptr);
        if (pszReal == nullptr) return CpPathError(errno, host);   // a dangling link
        host = pszReal;
        std::free(pszReal);
    }
    std::string drive;
    rc = CpDriveFormOf(host, &drive);
    if (rc != NO_ERROR) return rc;
    return CopyOut(drive, pszResolved, cbResolved);
}

BOOL CpIsDeviceOrPipe(PCSZ pszName) {
    std::string host;
    struct stat st;
    if (CpResolveHost(pszName, &host) != NO_ERROR || stat(host.c_str(), &st) != 0) return FALSE;
    return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode);
}

APIRET CpCopyFileMode(PCSZ pszFrom, PCSZ pszTo) {
    std::string hostFrom, hostTo;
    APIRET rc = CpResolveHost(pszFrom, &hostFrom);
    if (rc == NO_ERROR) rc = CpResolveHost(pszTo, &hostTo);
    if (rc != NO_ERROR) return rc;
    struct stat st;
    if (stat(hostFrom.c_str(), &st) != 0) return NO_ERROR;   // nothing to carry over
    if (chmod(hostTo.c_str(), st.st_mode & 07777) != 0) return CpPathError(errno, hostTo);
    // Only a privileged process can give the file away; others keep their own ownership.
    if (geteuid() == 0 && chown(hostTo.c_str(), st.st_uid, st.st_gid) != 0) return CpPathError(errno, hostTo);
    return NO_ERROR;
}

}  // extern "C"
