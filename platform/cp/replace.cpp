// Safe saves. The new contents go into a file beside the old one that has no name until it is
// complete (O_TMPFILE); it then gets a short unpredictable name and is renamed over the old
// file, so a save either fully happens or leaves the old file as it was, and a save killed half
// way leaves nothing that stands in the way of the next one. Where the file system has no
// unnamed files, the temporary file is made under an unpredictable name with O_EXCL.
//
// When a file is replaced, its successor's data reach the disk before the rename, so that even a
// power loss leaves the old file or the new one, whole. That wait is the save's main cost, and
// it buys nothing where no file is replaced (there is no good file to lose), nor does flushing
// the folder after the rename (it makes the new name durable sooner, not the save atomic): a
// new file, and the name of a replacing one, reach the disk with the system's next writeback.
//
// The replacement has the old file's permissions (and, where the process may give it, its
// owner) before its first byte is written. A link keeps pointing at its file, which is replaced
// beside itself; a device or pipe takes the bytes in place.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/cp/cp.h"
#include "platform/cp/ea.h"
#include "platform/cp/internal.h"

namespace {

const int cNameTries = 64;
// A save that will be flushed hands the disk its bytes in pieces of this size as they are
// written, so that the flush at the end waits for the last piece more than for the whole file.
const uint64_t cbWritebackPiece = uint64_t(2) << 20;

struct PendingSave {
    std::string host;     // the file replaced, links followed
    std::string folder;   // the folder that holds it
    std::string temp;     // the temporary file's name while it has one
    bool fInPlace = false;
    bool fReplaces = false;   // a file of that name is there, and is replaced
};

struct PendingTable {
    std::mutex lock;
    std::map<int, PendingSave> saves;   // by descriptor
};

PendingTable& Pending() {
    static PendingTable* pTable = new PendingTable;   // never destroyed: used from destructors too
    return *pTable;
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// ".lv" and 12 random letters and digits: short, so that a target name of any length the file
// system allows still leaves room for it, and not guessable by others sharing the folder.
std::string RandomName() {
    static const char achDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char ab[12];
    if (getrandom(ab, sizeof ab, 0) != ssize_t(sizeof ab)) {
        for (unsigned char& b : ab) b = (unsigned char)std::rand();
    }
    std::string name = ".lv";
    for (unsigned char b : ab) name += achDigits[b % 36];
    return name + ".tmp";
}

bool IsDeviceOrPipe(const struct stat& st) {
    return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode);
}

// The file a name stands for once links are followed; a link to nothing is refused.
APIRET FollowLinks(std::string* pHost) {
    struct stat st;
    if (lstat(pHost->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return NO_ERROR;
    char* pszReal = realpath(pHost->c_str(), nullptr);
    if (pszReal == nullptr) return CpPathError(errno, *pHost);
    *pHost = pszReal;
    std::free(pszReal);
    return NO_ERROR;
}

// A folder, or a file that no one may write, is not replaced.
APIRET CheckReplaceable(const std::string& host, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return ERROR_ACCESS_DENIED;
    if (access(host.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) return CpErrorFromErrno(errno);
    return NO_ERROR;
}

// The unnamed file in the folder, or -1 with errno; EOPNOTSUPP where there are none.
int OpenUnnamed(const std::string& folder, mode_t mode) {
    static const bool fProcFds = access("/proc/self/fd", X_OK) == 0;   // linkat needs them
    if (!fProcFds) return errno = EOPNOTSUPP, -1;
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;   // older kernels
    return fd;
}

int OpenNamed(const std::string& folder, mode_t mode, std::string* pTemp) {
    for (int iTry = 0; iTry < cNameTries; iTry++) {
        std::string temp = Join(folder, RandomName());
        int fd = open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            *pTemp = temp;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return errno = EEXIST, -1;
}

// Gives the new file the old one's owner where allowed, then its permissions.
APIRET TakeOwnerAndMode(int fd, const struct stat& stOld) {
    if (fchown(fd, stOld.st_uid, stOld.st_gid) != 0) fchown(fd, (uid_t)-1, stOld.st_gid);   // best effort
    if (fchmod(fd, stOld.st_mode & 07777) != 0) return CpErrorFromErrno(errno);
    return NO_ERROR;
}

// Reserves the blocks, so that a full disk shows before the old file is touched.
APIRET Reserve(int fd, ULONG cbFile) {
    if (cbFile == 0) return NO_ERROR;
    int err = posix_fallocate(fd, 0, off_t(cbFile));
    if (err == EOPNOTSUPP || err == EINVAL) err = 0;
    return CpErrorFromErrno(err);
}

// Creates the temporary file for pending's target; *pfd is the new descriptor.
APIRET CreateTemporary(PendingSave* ppending, const struct stat* pstOld, int* pfd) {
    mode_t mode = pstOld != nullptr ? 0600 : 0666;   // a new file: as the umask says
    int fd = OpenUnnamed(ppending->folder, mode);
    if (fd < 0 && errno == EOPNOTSUPP) fd = OpenNamed(ppending->folder, mode, &ppending->temp);
    if (fd < 0) return CpPathError(errno, ppending->host);
    APIRET rc = pstOld != nullptr ? TakeOwnerAndMode(fd, *pstOld) : NO_ERROR;
    if (rc != NO_ERROR) {
        close(fd);
        if (!ppending->temp.empty()) unlink(ppending->temp.c_str());
        return rc;
    }
    *pfd = fd;
    return NO_ERROR;
}

// A device or pipe takes the bytes in place; the open never waits for a reader.
APIRET OpenInPlace(const std::string& host, int* pfd) {
    int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENXIO ? ERROR_NOT_READY : CpPathError(errno, host);
    int ofl = fcntl(fd, F_GETFL);
    if (ofl != -1) fcntl(fd, F_SETFL, ofl & ~O_NONBLOCK);
    *pfd = fd;
    return NO_ERROR;
}

// Gives the unnamed file the name; fails with EEXIST where something has it already.
int LinkUnder(int fd, const std::string& path) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

// Gives the unnamed file a name beside its target; the name is the temporary name then.
APIRET LinkUnnamed(int fd, PendingSave* ppending) {
    for (int iTry = 0; iTry < cNameTries; iTry++) {
        std::string temp = Join(ppending->folder, RandomName());
        if (LinkUnder(fd, temp) == 0) {
            ppending->temp = temp;
            return NO_ERROR;
        }
        if (errno != EEXIST) return CpErrorFromErrno(errno);
    }
    return ERROR_FILE_EXISTS;
}

// The old file's cached pages go once it is replaced, and letting them go takes the processor
// a while: done while the disk still writes the new file, that time is not added to the save's.
// The old file's contents are untouched; only their copy in memory is dropped.
void DropCachedPages(const std::string& host) {
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// Renames the file over the target, its data flushed first when it replaces one; the
// descriptor stays open. A complete unnamed file that replaces nothing takes the target's name
// in one step instead, which spares the folder a second change (many saves into one folder
// queue on it); should a file have appeared under the name since, it is replaced as any other.
APIRET PutInPlace(int fd, PendingSave* ppending) {
    if (!ppending->fReplaces && ppending->temp.empty()) {
        if (LinkUnder(fd, ppending->host) == 0) return NO_ERROR;
        if (errno != EEXIST) return CpPathError(errno, ppending->host);
        ppending->fReplaces = true;
    }
    if (ppending->fReplaces) DropCachedPages(ppending->host);
    if (ppending->fReplaces && fdatasync(fd) != 0 && errno != EINVAL) return CpErrorFromErrno(errno);
    APIRET rc = ppending->temp.empty() ? LinkUnnamed(fd, ppending) : NO_ERROR;
    if (rc != NO_ERROR) return rc;
    if (rename(ppending->temp.c_str(), ppending->host.c_str()) != 0) return CpPathError(errno, ppending->host);
    ppending->temp.clear();
    return NO_ERROR;
}

bool TakePending(int fd, PendingSave* ppending) {
    PendingTable& table = Pending();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.saves.find(fd);
    if (it == table.saves.end()) return false;
    *ppending = std::move(it->second);
    table.saves.erase(it);
    return true;
}

APIRET OpenSave(PCSZ pszName, ULONG cbFile, PEAOP2 peaop2, int* pfd) {
    PendingSave pending;
    APIRET rc = CpResolveOnDisk(pszName, &pending.host);
    if (rc == NO_ERROR) rc = CpCheckEaList(peaop2);
    if (rc != NO_ERROR) return rc;
    struct stat st;
    bool fExists = stat(pending.host.c_str(), &st) == 0;
    int fd = -1;
    if (fExists && IsDeviceOrPipe(st)) {
        rc = OpenInPlace(pending.host, &fd);
        pending.fInPlace = true;
    } else {
        rc = FollowLinks(&pending.host);
        if (rc == NO_ERROR && fExists) rc = CheckReplaceable(pending.host, st);
        pending.folder = CpFolderOf(pending.host);
        pending.fReplaces = fExists;
        if (rc == NO_ERROR) rc = CreateTemporary(&pending, fExists ? &st : nullptr, &fd);
        if (rc == NO_ERROR) rc = Reserve(fd, cbFile);
        if (rc == NO_ERROR) rc = CpWriteEaList(fd, peaop2);
        if (rc != NO_ERROR && fd >= 0) {
            close(fd);
            if (!pending.temp.empty()) unlink(pending.temp.c_str());
        }
    }
    if (rc != NO_ERROR) return rc;
    PendingTable& table = Pending();
    std::lock_guard<std::mutex> guard(table.lock);
    table.saves[fd] = std::move(pending);
    *pfd = fd;
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET CpOpenSave(PCSZ pszName, ULONG cbFile, PEAOP2 peaop2, PHFILE phf) {
    if (phf == nullptr) return ERROR_INVALID_PARAMETER;
    int fd = -1;
    APIRET rc = OpenSave(pszName, cbFile, peaop2, &fd);
    if (rc == NO_ERROR) *phf = HFILE(fd);
    return rc;
}

APIRET CpCommitSave(HFILE hf) {
    PendingSave pending;
    if (!TakePending(int(hf), &pending)) return ERROR_INVALID_HANDLE;
    APIRET rc = pending.fInPlace ? NO_ERROR : PutInPlace(int(hf), &pending);
    if (close(int(hf)) != 0 && errno != EINTR && rc == NO_ERROR) rc = CpErrorFromErrno(errno);
    if (!pending.temp.empty()) unlink(pending.temp.c_str());
    return rc;
}

APIRET CpAbandonSave(HFILE hf) {
    PendingSave pending;
    if (!TakePending(int(hf), &pending)) return ERROR_INVALID_HANDLE;
    close(int(hf));
    if (!pending.temp.empty()) unlink(pending.temp.c_str());
    return NO_ERROR;
}

APIRET CpWriteSave(HFILE hf, const void* pv, ULONG cb) {
    bool fFlushed = false;
    {
        PendingTable& table = Pending();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.saves.find(int(hf));
        if (it == table.saves.end()) return ERROR_INVALID_HANDLE;
        fFlushed = it->second.fReplaces;
    }
    const off_t offStart = fFlushed ? lseek(int(hf), 0, SEEK_CUR) : 0;
    for (uint64_t off = 0; off < cb; off += cbWritebackPiece) {
        const ULONG cbPiece = ULONG(std::min<uint64_t>(cbWritebackPiece, cb - off));
        ULONG cbWritten = 0;
        APIRET rc = DosWrite(hf, static_cast<const BYTE*>(pv) + off, cbPiece, &cbWritten);
        if (rc == NO_ERROR && cbWritten != cbPiece) rc = ERROR_DISK_FULL;
        if (rc != NO_ERROR) return rc;
        if (fFlushed && offStart >= 0) sync_file_range(int(hf), offStart + off_t(off), cbPiece, SYNC_FILE_RANGE_WRITE);
    }
    return NO_ERROR;
}

APIRET CpSaveFile(PCSZ pszName, const void* pv, ULONG cb, PEAOP2 peaop2) {
    HFILE hf = 0;
    APIRET rc = CpOpenSave(pszName, cb, peaop2, &hf);
    if (rc != NO_ERROR) return rc;
    rc = CpWriteSave(hf, pv, cb);
    if (rc != NO_ERROR) {
        CpAbandonSave(hf);
        return rc;
    }
    return CpCommitSave(hf);
}

}  // extern "C"
