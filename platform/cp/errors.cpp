// The mapping from errno values to the codes the system's callers test.
#include "platform/cp/internal.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// Turns a failed host call's errno into an APIRET by scanning a fixed table. ENOENT alone is
// ambiguous, so the path variant looks at the disk again to tell a missing file from a missing
// folder, and hands every other value to the plain lookup.
struct ErrnoCode {
    int err;
    APIRET rc;
};

// The scan takes the first match, so a second row for the same errno would have no effect.
constexpr ErrnoCode kErrnoCodes[] = {
    {0, NO_ERROR},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ENOTEMPTY, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENXIO, ERROR_NOT_READY},
    {ENODEV, ERROR_NOT_READY},
    {ENOMEDIUM, ERROR_NOT_READY},
    {EIO, ERROR_GEN_FAILURE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {EWOULDBLOCK, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EDEADLK, ERROR_LOCK_VIOLATION},
    {ENOLCK, ERROR_LOCK_VIOLATION},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EINTR, ERROR_INTERRUPT},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EOVERFLOW, ERROR_BUFFER_OVERFLOW},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EILSEQ, ERROR_INVALID_NAME},
};

}  // namespace

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string CpFolderOf(const std::string& host) {
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

APIRET CpErrorFromErrno(int err) {
    for (const ErrnoCode& entry : kErrnoCodes)
        if (entry.err == err) return entry.rc;
    // An unlisted errno still comes back as a failure, the same code as EIO.
    return ERROR_GEN_FAILURE;
}

APIRET CpPathError(int err, const std::string& host) {
    if (err != ENOENT) return CpErrorFromErrno(err);
    struct stat st;
    // A stat that fails for whatever reason counts as no folder; OpenOrCreate then stops before
    // trying to create the file.
    bool fFolderThere = stat(CpFolderOf(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return fFolderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}
