// Extended attributes: each FEA2 entry becomes a user extended attribute named "user." plus
// its name, holding the entry's value bytes unchanged (type word, length, data). Best effort:
// where the file system keeps no such attributes, they are silently dropped.
#include "platform/cp/ea.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr ULONG kFea2Fixed = offsetof(FEA2, szName);

struct EaEntry {
    std::string name;
    const BYTE* pbValue;
    USHORT cbValue;
};

// Walks the list; false (and the offset of the bad entry) when an entry runs past cbList.
template <typename Visit>
bool WalkList(const FEA2LIST* pfea, ULONG* poError, Visit visit) {
    const BYTE* pbList = reinterpret_cast<const BYTE*>(pfea);
    ULONG cbList = pfea->cbList;
    ULONG off = offsetof(FEA2LIST, list);
    if (cbList < off) return *poError = 0, false;
    while (off < cbList) {
        if (cbList - off < kFea2Fixed) return *poError = off, false;
        FEA2 fea;
        std::memcpy(&fea, pbList + off, kFea2Fixed);
        uint64_t cbEntry = uint64_t(kFea2Fixed) + fea.cbName + 1 + fea.cbValue;
        if (cbEntry > cbList - off || fea.cbName == 0) return *poError = off, false;
        const char* pszName = reinterpret_cast<const char*>(pbList + off + kFea2Fixed);
        if (pszName[fea.cbName] != '\0' || std::memchr(pszName, 0, fea.cbName) != nullptr)
            return *poError = off, false;
        visit(EaEntry{std::string(pszName, fea.cbName),
                      pbList + off + kFea2Fixed + fea.cbName + 1, fea.cbValue});
        if (fea.oNextEntryOffset == 0) break;
        if (fea.oNextEntryOffset < cbEntry) return *poError = off, false;
        off += fea.oNextEntryOffset;
    }
    return true;
}

bool Unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == EPERM; }

}  // namespace

APIRET CpCheckEaList(const EAOP2* peaop2) {
    if (peaop2 == nullptr || peaop2->fpFEA2List == nullptr) return NO_ERROR;
    ULONG oError = 0;
    bool fOk = WalkList(peaop2->fpFEA2List, &oError, [](const EaEntry&) {});
    if (!fOk) {
        const_cast<EAOP2*>(peaop2)->oError = oError;
        return ERROR_EA_LIST_INCONSISTENT;
    }
    return NO_ERROR;
}

APIRET CpWriteEaList(int fd, const EAOP2* peaop2) {
    if (peaop2 == nullptr || peaop2->fpFEA2List == nullptr) return NO_ERROR;
    ULONG oError = 0;
    APIRET rc = NO_ERROR;
    WalkList(peaop2->fpFEA2List, &oError, [fd, &rc](const EaEntry& ea) {
        std::string name = "user." + ea.name;
        int r = ea.cbValue == 0 ? fremovexattr(fd, name.c_str())
                                : fsetxattr(fd, name.c_str(), ea.pbValue, ea.cbValue, 0);
        if (r != 0 && !Unsupported(errno) && errno != ENODATA && rc == NO_ERROR)
            rc = errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_EA_LIST_INCONSISTENT;
    });
    return rc;
}

APIRET CpReadEa(const char* pszHost, const char* pszName, void* pValue, ULONG cbValue,
                PULONG pcbActual) {
    std::string name = std::string("user.") + pszName;
    ssize_t cb = getxattr(pszHost, name.c_str(), pValue, cbValue);
    if (cb < 0) {
        if (errno == ENODATA || Unsupported(errno)) {
            *pcbActual = 0;
            return NO_ERROR;
        }
        return errno == ERANGE ? ERROR_BUFFER_OVERFLOW : ERROR_ACCESS_DENIED;
    }
    *pcbActual = ULONG(cb);
    return NO_ERROR;
}
