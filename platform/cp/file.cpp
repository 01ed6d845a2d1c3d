// Files: handles are the host's descriptors. Sharing modes are advisory whole-file locks
// (flock), so a second open that the first one denies fails with the sharing-violation code,
// between threads and between processes alike.
#include "platform/cp/cp.h"
#include "platform/cp/ea.h"
#include "platform/cp/internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr ULONG kAccessMask = 0x0007;
constexpr ULONG kShareMask = 0x0070;
constexpr ULONG kKnownModeBits = kAccessMask | kShareMask | OPEN_FLAGS_NOINHERIT |
                                 OPEN_FLAGS_SEQUENTIAL | OPEN_FLAGS_RANDOM | 0x0400 /* random-sequential */ |
                                 OPEN_FLAGS_NO_CACHE | OPEN_FLAGS_FAIL_ON_ERROR | OPEN_FLAGS_WRITE_THROUGH;

struct OpenRequest {
    std::string host;
    int oflAccess = O_RDONLY;
    bool fWrite = false;
    ULONG ulShare = 0;
    ULONG ulIfExists = 0;   // 0 fail, 1 open, 2 replace
    bool fCreate = false;
    mode_t mode = 0666;
    bool fSync = false;
};

APIRET ParseOpen(PCSZ pszName, ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode,
                 OpenRequest* preq) {
    if (fsOpenMode & ~kKnownModeBits) return ERROR_INVALID_PARAMETER;
    switch (fsOpenMode & kAccessMask) {
        case OPEN_ACCESS_READONLY: preq->oflAccess = O_RDONLY; break;
        case OPEN_ACCESS_WRITEONLY: preq->oflAccess = O_WRONLY; preq->fWrite = true; break;
        case OPEN_ACCESS_READWRITE: preq->oflAccess = O_RDWR; preq->fWrite = true; break;
        default: return ERROR_INVALID_ACCESS;
    }
    preq->ulShare = fsOpenMode & kShareMask;
    if (preq->ulShare < OPEN_SHARE_DENYREADWRITE || preq->ulShare > OPEN_SHARE_DENYNONE)
        return ERROR_INVALID_ACCESS;
    preq->ulIfExists = fsOpenFlags & 0x0F;
    ULONG ulIfNew = fsOpenFlags & 0xF0;
    if ((fsOpenFlags & ~0xFFu) || preq->ulIfExists > 2 || (ulIfNew != 0 && ulIfNew != 0x10) ||
        fsOpenFlags == 0)
        return ERROR_INVALID_PARAMETER;
    preq->fCreate = ulIfNew == OPEN_ACTION_CREATE_IF_NEW;
    if (preq->ulIfExists == OPEN_ACTION_REPLACE_IF_EXISTS && !preq->fWrite) return ERROR_INVALID_PARAMETER;
    if (ulAttribute & FILE_READONLY) preq->mode = 0444;
    preq->fSync = (fsOpenMode & OPEN_FLAGS_WRITE_THROUGH) != 0;
    return CpResolveOnDisk(pszName, &preq->host);
}

// A writer that denies anything, or a reader that denies everything, takes the file alone;
// every other open shares it. So an exclusive open refuses and is refused by any other, while
// readers (and deny-none writers) share. A file system without these locks shares everything.
APIRET TakeShareLock(int fd, const OpenRequest& req) {
    bool fAlone = (req.fWrite && req.ulShare != OPEN_SHARE_DENYNONE) ||
                  req.ulShare == OPEN_SHARE_DENYREADWRITE;
    if (flock(fd, (fAlone ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return NO_ERROR;
    return errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : NO_ERROR;
}

// Opens an existing file or creates a new one as the action flags allow; *pfCreated tells.
// The open itself never blocks (a named pipe without a partner would wait for ever); the
// handle blocks as usual once it is open.
APIRET OpenOrCreate(const OpenRequest& req, int* pfd, bool* pfCreated) {
    int oflBase = req.oflAccess | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (req.fSync ? O_DSYNC : 0);
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = open(req.host.c_str(), oflBase);
        if (fd >= 0) {
            if (req.ulIfExists == 0) {
                close(fd);
                return ERROR_OPEN_FAILED;
            }
            *pfd = fd;
            *pfCreated = false;
            return NO_ERROR;
        }
        if (errno == EISDIR) return ERROR_ACCESS_DENIED;
        if (errno != ENOENT) return CpPathError(errno, req.host);
        APIRET rcMissing = CpPathError(ENOENT, req.host);
        if (rcMissing == ERROR_PATH_NOT_FOUND) return rcMissing;
        if (!req.fCreate) return ERROR_OPEN_FAILED;
        fd = open(req.host.c_str(), oflBase | O_CREAT | O_EXCL, req.mode);
        if (fd >= 0) {
            *pfd = fd;
            *pfCreated = true;
            return NO_ERROR;
        }
        if (errno != EEXIST) return CpPathError(errno, req.host);
        // Someone made the file in between: go round and open it.
    }
    return ERROR_OPEN_FAILED;
}

// Sizes a new or replaced file to cbFile, reserving its blocks so that a full disk shows
// here rather than as a short write later, and attaches the attributes.
APIRET PrepareNewContent(int fd, bool fTruncate, bool fWrite, ULONG cbFile, const EAOP2* peaop2) {
    if (fTruncate && ftruncate(fd, 0) != 0) return CpErrorFromErrno(errno);
    if (fWrite && cbFile != 0) {
        int err = posix_fallocate(fd, 0, off_t(cbFile));
        if (err == EOPNOTSUPP || err == EINVAL) err = ftruncate(fd, off_t(cbFile)) == 0 ? 0 : errno;
        if (err != 0) return CpErrorFromErrno(err);
    }
    return CpWriteEaList(fd, peaop2);
}

APIRET FinishOpen(int fd, bool fCreated, const OpenRequest& req, ULONG cbFile, const EAOP2* peaop2,
                  ULONG* pulAction) {
    struct stat st;
    if (fstat(fd, &st) != 0) return CpErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    int ofl = fcntl(fd, F_GETFL);
    if (ofl == -1 || fcntl(fd, F_SETFL, ofl & ~O_NONBLOCK) == -1) return CpErrorFromErrno(errno);
    APIRET rc = TakeShareLock(fd, req);
    if (rc != NO_ERROR) return rc;
    bool fReplace = !fCreated && req.ulIfExists == OPEN_ACTION_REPLACE_IF_EXISTS && S_ISREG(st.st_mode);
    if (fCreated || fReplace) {
        rc = PrepareNewContent(fd, fReplace, req.fWrite, cbFile, peaop2);
        if (rc != NO_ERROR) return rc;
    }
    *pulAction = fCreated ? FILE_CREATED : fReplace ? FILE_TRUNCATED : FILE_EXISTED;
    return NO_ERROR;
}

// Moves cbWanted bytes with transfer(offset, count), which returns what read or write does,
// until all are moved or the file ends. A failure after some bytes ends with the short count;
// one before any is the error (EIO as rcFault).
template <typename Transfer>
APIRET TransferAll(ULONG cbWanted, APIRET rcFault, PULONG pcbActual, Transfer transfer) {
    ULONG cbDone = 0;
    while (cbDone < cbWanted) {
        ssize_t cb = transfer(cbDone, cbWanted - cbDone);
        if (cb < 0 && errno == EINTR) continue;
        if (cb < 0) {
            if (cbDone > 0) break;
            return errno == EIO ? rcFault : CpErrorFromErrno(errno);
        }
        if (cb == 0) break;
        cbDone += ULONG(cb);
    }
    *pcbActual = cbDone;
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
    if (phf == nullptr || pulAction == nullptr) return ERROR_INVALID_PARAMETER;
    OpenRequest req;
    APIRET rc = ParseOpen(pszFileName, ulAttribute, fsOpenFlags, fsOpenMode, &req);
    if (rc == NO_ERROR) rc = CpCheckEaList(peaop2);
    if (rc != NO_ERROR) return rc;
    int fd = -1;
    bool fCreated = false;
    rc = OpenOrCreate(req, &fd, &fCreated);
    if (rc != NO_ERROR) return rc;
    ULONG ulAction = 0;
    rc = FinishOpen(fd, fCreated, req, cbFile, peaop2, &ulAction);
    if (rc != NO_ERROR) {
        if (fCreated) unlink(req.host.c_str());
        close(fd);
        return rc;
    }
    *phf = HFILE(fd);
    *pulAction = ulAction;
    return NO_ERROR;
}

// Reads until the count is reached or the file ends; fewer bytes mean the end of the file.
APIRET DosRead(HFILE hf, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    if (pcbActual == nullptr || (pBuffer == nullptr && cbRead != 0)) return ERROR_INVALID_PARAMETER;
    return TransferAll(cbRead, ERROR_READ_FAULT, pcbActual, [&](ULONG off, ULONG cb) {
        return read(int(hf), static_cast<BYTE*>(pBuffer) + off, cb);
    });
}

// A write that stops part way (a full disk, a file size limit) succeeds with the short count;
// one that can store nothing at all fails with the reason.
APIRET DosWrite(HFILE hf, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (pcbActual == nullptr || (pBuffer == nullptr && cbWrite != 0)) return ERROR_INVALID_PARAMETER;
    return TransferAll(cbWrite, ERROR_WRITE_FAULT, pcbActual, [&](ULONG off, ULONG cb) {
        return write(int(hf), static_cast<const BYTE*>(pBuffer) + off, cb);
    });
}

APIRET DosClose(HFILE hf) {
    if (close(int(hf)) != 0 && errno != EINTR) return CpErrorFromErrno(errno);
    return NO_ERROR;
}

// Handles that cannot be synchronised (pipes, terminals) have nothing to flush.
APIRET DosResetBuffer(HFILE hf) {
    if (hf == 0xFFFF) {
        sync();
        return NO_ERROR;
    }
    if (fsync(int(hf)) == 0 || errno == EINVAL || errno == EROFS) return NO_ERROR;
    return CpErrorFromErrno(errno);
}

// *phfNew of 0xFFFFFFFF asks for a new handle; any other value is the handle to replace.
APIRET DosDupHandle(HFILE hf, PHFILE phfNew) {
    if (phfNew == nullptr) return ERROR_INVALID_PARAMETER;
    int fd = *phfNew == 0xFFFFFFFFu ? fcntl(int(hf), F_DUPFD_CLOEXEC, 0)
                                    : dup2(int(hf), int(*phfNew));
    if (fd < 0) return errno == EBADF ? ERROR_INVALID_HANDLE : CpErrorFromErrno(errno);
    *phfNew = HFILE(fd);
    return NO_ERROR;
}

namespace {
// A new name's folders are found as any name's are; its last part keeps the spelling given, so
// that a move can change only the case of a name.
APIRET ResolveNewName(PCSZ pszName, std::string* pHost) {
    std::string exact, onDisk;
    APIRET rc = CpResolveHost(pszName, &exact);
    if (rc == NO_ERROR) rc = CpResolveOnDisk(pszName, &onDisk);
    if (rc != NO_ERROR) return rc;
    std::string folder = CpFolderOf(onDisk);
    *pHost = (folder == "/" ? "" : folder) + exact.substr(exact.find_last_of('/'));
    return NO_ERROR;
}
}  // namespace

APIRET DosMove(PCSZ pszOld, PCSZ pszNew) {
    std::string hostOld, hostNew;
    APIRET rc = CpResolveOnDisk(pszOld, &hostOld);
    if (rc == NO_ERROR) rc = ResolveNewName(pszNew, &hostNew);
    if (rc != NO_ERROR) return rc;
    if (rename(hostOld.c_str(), hostNew.c_str()) == 0) return NO_ERROR;
    int err = errno;
    struct stat st;
    if (err == ENOENT && lstat(hostOld.c_str(), &st) != 0) return CpPathError(err, hostOld);
    return CpPathError(err, hostNew);
}

APIRET DosDelete(PCSZ pszFileName) {
    std::string host;
    APIRET rc = CpResolveOnDisk(pszFileName, &host);
    if (rc != NO_ERROR) return rc;
    if (unlink(host.c_str()) == 0) return NO_ERROR;
    return CpPathError(errno, host);
}

}  // extern "C"
