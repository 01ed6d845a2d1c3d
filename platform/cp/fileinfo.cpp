// Standard file information and full names.
#include "platform/cp/cp.h"
#include "platform/cp/ea.h"
#include "platform/cp/internal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Local date and time in the packed form; times before 1980 show as 1 January 1980.
void PackTime(time_t t, FDATE* pdate, FTIME* ptime) {
    struct tm tmLocal;
    if (localtime_r(&t, &tmLocal) == nullptr || tmLocal.tm_year < 80) {
        *pdate = FDATE{1, 1, 0};
        *ptime = FTIME{0, 0, 0};
        return;
    }
    int year = tmLocal.tm_year - 80;
    if (year > 127) year = 127;
    pdate->day = USHORT(tmLocal.tm_mday);
    pdate->month = USHORT(tmLocal.tm_mon + 1);
    pdate->year = USHORT(year);
    ptime->twosecs = USHORT(tmLocal.tm_sec / 2);
    ptime->minutes = USHORT(tmLocal.tm_min);
    ptime->hours = USHORT(tmLocal.tm_hour);
}

// Sizes beyond 32 bits show as the largest value, so that a caller sizing a buffer from them
// fails its allocation instead of reading a wrapped, too small size.
ULONG Clamp32(uint64_t cb) { return cb > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(cb); }

}  // namespace

void CpFillStandard(const struct stat& st, FILESTATUS3* pfs) {
    std::memset(pfs, 0, sizeof *pfs);
    PackTime(st.st_mtime, &pfs->fdateCreation, &pfs->ftimeCreation);
    PackTime(st.st_atime, &pfs->fdateLastAccess, &pfs->ftimeLastAccess);
    PackTime(st.st_mtime, &pfs->fdateLastWrite, &pfs->ftimeLastWrite);
    if (S_ISDIR(st.st_mode)) {
        pfs->attrFile = FILE_DIRECTORY;
    } else {
        uint64_t cb = uint64_t(st.st_size);
        pfs->cbFile = Clamp32(cb);
        pfs->cbFileAlloc = Clamp32((cb + PAG_SIZE - 1) & ~uint64_t(PAG_SIZE - 1));
    }
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) pfs->attrFile |= FILE_READONLY;
}

namespace {

APIRET StandardInfo(const struct stat& st, PVOID pInfo, ULONG cbInfo) {
    if (pInfo == nullptr) return ERROR_INVALID_PARAMETER;
    if (cbInfo < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    CpFillStandard(st, static_cast<FILESTATUS3*>(pInfo));
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo) {
    if (ulInfoLevel == FIL_QUERYEASFROMLIST) {
        if (cbInfo < sizeof(EAOP2)) return ERROR_BUFFER_OVERFLOW;
        return CpQueryEaList(int(hf), nullptr, static_cast<EAOP2*>(pInfo));
    }
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    struct stat st;
    if (fstat(int(hf), &st) != 0) return errno == EBADF ? ERROR_INVALID_HANDLE : CpErrorFromErrno(errno);
    return StandardInfo(st, pInfo, cbInfo);
}

// The full name is formed whether the file exists or not, as the system's callers expect.
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo) {
    if (ulInfoLevel == FIL_QUERYFULLNAME)
        return CpDrivePath(pszPathName, static_cast<char*>(pInfo), cbInfo);
    if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYEASFROMLIST) return ERROR_INVALID_LEVEL;
    if (pszPathName != nullptr && std::strpbrk(pszPathName, "*?") != nullptr) return ERROR_INVALID_NAME;
    std::string host;
    APIRET rc = CpResolveOnDisk(pszPathName, &host);
    if (rc != NO_ERROR) return rc;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return CpPathError(errno, host);
    if (ulInfoLevel == FIL_QUERYEASFROMLIST) {
        if (cbInfo < sizeof(EAOP2)) return ERROR_BUFFER_OVERFLOW;
        return CpQueryEaList(-1, host.c_str(), static_cast<EAOP2*>(pInfo));
    }
    return StandardInfo(st, pInfo, cbInfo);
}

}  // extern "C"
