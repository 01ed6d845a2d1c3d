// Extended attributes: each FEA2 entry becomes a user extended attribute named "user." plus
// its name, holding the entry's value bytes unchanged (type word, length, data). Best effort:
// where the file system keeps no such attributes, they are silently dropped.
#include "platform/cp/ea.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Carries extended attributes between packed FEA2 lists and the host file's attributes.
// CpCheckEaList and CpWriteEaList share one list walk, the first with a visitor that does nothing,
// the second with one that sets or removes attributes. A malformed FEA2 list is reported by the
// check alone, and the walk visits the entries ahead of a bad one, so the check belongs before the
// write. CpQueryEaList goes the other way: it reads a value for each name in a GEA2 list and
// appends it to the caller's FEA2 buffer.
constexpr ULONG kFea2Fixed = offsetof(FEA2, szName);

struct EaEntry {
    std::string name;
    // Points into the caller's list, so it is valid only as long as that list; the name is a copy.
    const BYTE* pbValue;
    USHORT cbValue;
};

// Walks the list; false (and the offset of the bad entry) when an entry runs past cbList.
template <typename Visit>
bool WalkList(const FEA2LIST* pfea, ULONG* poError, Visit visit) {
    const BYTE* pbList = reinterpret_cast<const BYTE*>(pfea);
    ULONG cbList = pfea->cbList;
    // 64 bits wide, so that adding a 32-bit entry offset cannot wrap round to an earlier entry.
    uint64_t off = offsetof(FEA2LIST, list);
    if (cbList < off) return *poError = 0, false;
    while (off < cbList) {
        if (cbList - off < kFea2Fixed) return *poError = ULONG(off), false;
        FEA2 fea;
        std::memcpy(&fea, pbList + off, kFea2Fixed);
        // Fixed part, name, its terminating zero, value: a 3-letter name with 4 value bytes takes
        // 8 + 3 + 1 + 4 = 16.
        uint64_t cbEntry = uint64_t(kFea2Fixed) + fea.cbName + 1 + fea.cbValue;
        if (cbEntry > cbList - off || fea.cbName == 0) return *poError = ULONG(off), false;
        const char* pszName = reinterpret_cast<const char*>(pbList + off + kFea2Fixed);
        // The name must end exactly at cbName, since it is later passed on as a C string and an
        // inner zero would cut it short.
        if (pszName[fea.cbName] != '\0' || std::memchr(pszName, 0, fea.cbName) != nullptr)
            return *poError = ULONG(off), false;
        visit(EaEntry{std::string(pszName, fea.cbName),
                      pbList + off + kFea2Fixed + fea.cbName + 1, fea.cbValue});
        if (fea.oNextEntryOffset == 0) break;
        // The next entry may lie further on, leaving padding, but must not overlap this one.
        if (fea.oNextEntryOffset < cbEntry) return *poError = ULONG(off), false;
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
        // An empty value deletes the attribute; ENODATA below then means that there was none to
        // delete, which is no error.
        int r = ea.cbValue == 0 ? fremovexattr(fd, name.c_str())
                                : fsetxattr(fd, name.c_str(), ea.pbValue, ea.cbValue, 0);
        // Only the first real failure is kept, and the remaining entries are still attempted.
        if (r != 0 && !Unsupported(errno) && errno != ENODATA && rc == NO_ERROR)
            rc = errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_EA_LIST_INCONSISTENT;
    });
    return rc;
}

namespace {

constexpr ULONG kGea2Fixed = offsetof(GEA2, szName);

ssize_t ReadValue(int fd, const char* pszHost, const std::string& name, BYTE* pb, size_t cb) {
    std::string full = "user." + name;
    // A negative fd selects the path, and getxattr follows a symbolic link to its target.
    return fd >= 0 ? fgetxattr(fd, full.c_str(), pb, cb) : getxattr(pszHost, full.c_str(), pb, cb);
}

// Appends one FEA2 entry at *poff; false when it does not fit.
bool AppendEntry(BYTE* pbList, ULONG cbRoom, ULONG* poff, FEA2** ppLast, const std::string& name,
                 const BYTE* pbValue, USHORT cbValue) {
    // Rounded up to 4 bytes so that the next entry starts aligned: 8 + 3 + 1 + 5 = 17 becomes 20.
    ULONG cbEntry = (kFea2Fixed + ULONG(name.size()) + 1 + cbValue + 3) & ~3u;
    // *poff never exceeds cbRoom, so the subtraction cannot wrap.
    if (cbEntry > cbRoom - *poff) return false;
    auto* pfea = reinterpret_cast<FEA2*>(pbList + *poff);
    pfea->oNextEntryOffset = 0;
    pfea->fEA = 0;
    pfea->cbName = BYTE(name.size());
    pfea->cbValue = cbValue;
    std::memcpy(pfea->szName, name.c_str(), name.size() + 1);
    std::memcpy(pfea->szName + name.size() + 1, pbValue, cbValue);
    // The previous entry is linked only once a successor exists, which leaves 0 in the last one.
    if (*ppLast) (*ppLast)->oNextEntryOffset = ULONG(reinterpret_cast<BYTE*>(pfea) - reinterpret_cast<BYTE*>(*ppLast));
    *ppLast = pfea;
    *poff += cbEntry;
    return true;
}

}  // namespace

APIRET CpQueryEaList(int fd, const char* pszHost, EAOP2* peaop2) {
    if (peaop2 == nullptr || peaop2->fpGEA2List == nullptr || peaop2->fpFEA2List == nullptr)
        return ERROR_INVALID_PARAMETER;
    const BYTE* pbGea = reinterpret_cast<const BYTE*>(peaop2->fpGEA2List);
    ULONG cbGea = peaop2->fpGEA2List->cbList;
    BYTE* pbFea = reinterpret_cast<BYTE*>(peaop2->fpFEA2List);
    // On entry cbList is the room in the buffer; on success it becomes the bytes used, and on
    // failure it stays unchanged.
    ULONG cbRoom = peaop2->fpFEA2List->cbList;
    ULONG offFea = offsetof(FEA2LIST, list);
    if (cbRoom < offFea) return ERROR_BUFFER_OVERFLOW;
    FEA2* pLast = nullptr;
    uint64_t off = offsetof(GEA2LIST, list);
    // The largest size a USHORT cbValue can hold; a longer attribute fails to read and comes back
    // empty.
    std::vector<BYTE> value(65535);
    while (off < cbGea) {
        if (cbGea - off < kGea2Fixed + 1) return peaop2->oError = ULONG(off), ERROR_EA_LIST_INCONSISTENT;
        GEA2 gea;
        std::memcpy(&gea, pbGea + off, kGea2Fixed);
        ULONG cbEntry = kGea2Fixed + gea.cbName + 1u;
        bool fBadNext = gea.oNextEntryOffset != 0 && gea.oNextEntryOffset < cbEntry;
        if (gea.cbName == 0 || cbEntry > cbGea - off || fBadNext)
            return peaop2->oError = ULONG(off), ERROR_EA_LIST_INCONSISTENT;
        std::string name(reinterpret_cast<const char*>(pbGea + off + kGea2Fixed), gea.cbName);
        ssize_t cb = ReadValue(fd, pszHost, name, value.data(), value.size());
        // The name still gets an entry, with an empty value.
        if (cb < 0) cb = 0;   // absent, or no attributes on this file system
        if (!AppendEntry(pbFea, cbRoom, &offFea, &pLast, name, value.data(), USHORT(cb)))
            return ERROR_BUFFER_OVERFLOW;
        if (gea.oNextEntryOffset == 0) break;
        off += gea.oNextEntryOffset;
    }
    peaop2->fpFEA2List->cbList = offFea;
    return NO_ERROR;
}
