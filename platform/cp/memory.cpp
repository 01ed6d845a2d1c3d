// Memory objects: each object is its own anonymous mapping. Reserved or decommitted pages are
// PROT_NONE, committed pages carry the protection asked for, so a write to a read-only page or
// a touch of a decommitted gap really faults. A table maps each base address to its object.
#include "platform/cp/cp.h"

#include <sys/mman.h>

#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr ULONG kAccessBits = PAG_READ | PAG_WRITE | PAG_EXECUTE;
constexpr ULONG kAllocBits = kAccessBits | PAG_GUARD | PAG_COMMIT | OBJ_TILE;
constexpr ULONG kSetBits = kAccessBits | PAG_GUARD | PAG_COMMIT | PAG_DECOMMIT | PAG_DEFAULT;

struct MemObject {
    ULONG cbObject;                 // whole pages
    ULONG flAlloc;                  // access bits given at allocation
    std::vector<ULONG> aflPage;     // per page: 0 when not committed, else access bits
    std::string name;               // shared memory name, empty when unnamed
    ULONG cRefs = 1;                // frees still needed: one per allocation or get
};

struct MemTable {
    std::mutex lock;
    std::map<uintptr_t, MemObject> objects;   // by base address
};

// Never destroyed: modules free their objects from their own destructors.
MemTable& Table() {
    static MemTable* pTable = new MemTable;
    return *pTable;
}

int ProtectionOf(ULONG fl) {
    if (fl == 0) return PROT_NONE;
    int prot = 0;
    if (fl & PAG_READ) prot |= PROT_READ;
    if (fl & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
    // Pictures and file images are data: execute access is granted as read access only.
    if (fl & PAG_EXECUTE) prot |= PROT_READ;
    return prot;
}

// Rounds cb up to whole pages; false when the result does not fit in 32 bits.
bool RoundToPages(ULONG cb, ULONG* pcbRounded) {
    uint64_t cbRounded = (uint64_t(cb) + PAG_SIZE - 1) & ~uint64_t(PAG_SIZE - 1);
    if (cbRounded > 0xFFFFFFFFull) return false;
    *pcbRounded = ULONG(cbRounded);
    return true;
}

// The object that holds the address, or the end of the table.
std::map<uintptr_t, MemObject>::iterator FindContaining(uintptr_t addr) {
    auto it = Table().objects.upper_bound(addr);
    if (it == Table().objects.begin()) return Table().objects.end();
    --it;
    if (addr - it->first >= it->second.cbObject) return Table().objects.end();
    return it;
}

// Applies the page states [iFirst, iEnd) of an object to its mapping, merging equal runs.
bool ApplyProtection(uintptr_t base, const MemObject& obj, size_t iFirst, size_t iEnd) {
    size_t i = iFirst;
    while (i < iEnd) {
        size_t j = i + 1;
        while (j < iEnd && obj.aflPage[j] == obj.aflPage[i]) ++j;
        void* p = reinterpret_cast<void*>(base + i * PAG_SIZE);
        if (mprotect(p, (j - i) * PAG_SIZE, ProtectionOf(obj.aflPage[i])) != 0) return false;
        i = j;
    }
    return true;
}

// Objects committed whole at allocation and at least this large (pictures, file images) are
// used whole: 2 MB pages take one fault and one clear per 2 MB instead of one per 4 KB page.
// Such an object starts 64 KB before a 2 MB boundary, where a picture block's pixels begin
// after its header page and decommitted gap, so that pages of mixed states do not keep the
// first 2 MB of pixels on small pages.
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kPixelOffset = 65536;

void* MapLarge(size_t cb, int prot) {
    const size_t cbMapped = cb + kLargePage;
    void* p = mmap(nullptr, cbMapped, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return p;
    const uintptr_t addr = reinterpret_cast<uintptr_t>(p);
    const uintptr_t base = ((addr + kPixelOffset + kLargePage - 1) & ~uintptr_t(kLargePage - 1)) - kPixelOffset;
    if (base > addr) munmap(p, base - addr);
    const uintptr_t end = base + cb, mappedEnd = addr + cbMapped;
    if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    // Only advice: without large pages the object works the same with small ones.
    madvise(reinterpret_cast<void*>(base), cb, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(base);
}

void* MapObject(size_t cb, bool fCommit, ULONG flAccess) {
    const int prot = fCommit ? ProtectionOf(flAccess) : PROT_NONE;
    void* p = fCommit && cb >= kLargePage ? MapLarge(cb, prot) : MAP_FAILED;
    // Where the room to align is not to be had, the object is mapped as it comes.
    if (p == MAP_FAILED) p = mmap(nullptr, cb, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p;
}

APIRET CheckSetFlags(ULONG flag) {
    if (flag & ~kSetBits) return ERROR_INVALID_PARAMETER;
    if ((flag & PAG_COMMIT) && (flag & PAG_DECOMMIT)) return ERROR_INVALID_PARAMETER;
    if ((flag & PAG_DECOMMIT) && (flag & (kAccessBits | PAG_DEFAULT))) return ERROR_INVALID_PARAMETER;
    if (!(flag & PAG_DECOMMIT) && !(flag & (kAccessBits | PAG_DEFAULT))) return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

APIRET Decommit(uintptr_t base, MemObject& obj, size_t iFirst, size_t iEnd) {
    for (size_t i = iFirst; i < iEnd; ++i)
        if (obj.aflPage[i] == 0) return ERROR_ACCESS_DENIED;
    void* p = reinterpret_cast<void*>(base + iFirst * PAG_SIZE);
    size_t cb = (iEnd - iFirst) * PAG_SIZE;
    // Give the pages back; they read as zero when committed again.
    if (mprotect(p, cb, PROT_NONE) != 0 || madvise(p, cb, MADV_DONTNEED) != 0)
        return ERROR_ACCESS_DENIED;
    for (size_t i = iFirst; i < iEnd; ++i) obj.aflPage[i] = 0;
    return NO_ERROR;
}

APIRET Commit(uintptr_t base, MemObject& obj, size_t iFirst, size_t iEnd, ULONG flAccess) {
    for (size_t i = iFirst; i < iEnd; ++i)
        if (obj.aflPage[i] != 0) return ERROR_ACCESS_DENIED;
    for (size_t i = iFirst; i < iEnd; ++i) obj.aflPage[i] = flAccess;
    return ApplyProtection(base, obj, iFirst, iEnd) ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

// Changes the protection of the committed pages only; pages of a decommitted gap inside the
// range stay inaccessible, so a whole block with its gap can be made read-only in one call.
APIRET Protect(uintptr_t base, MemObject& obj, size_t iFirst, size_t iEnd, ULONG flAccess) {
    for (size_t i = iFirst; i < iEnd; ++i)
        if (obj.aflPage[i] != 0) obj.aflPage[i] = flAccess;
    return ApplyProtection(base, obj, iFirst, iEnd) ? NO_ERROR : ERROR_ACCESS_DENIED;
}

}  // namespace

extern "C" {

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
    if (ppb == nullptr || cb == 0) return ERROR_INVALID_PARAMETER;
    if ((flag & ~kAllocBits) || !(flag & kAccessBits)) return ERROR_INVALID_PARAMETER;
    ULONG cbObject;
    if (!RoundToPages(cb, &cbObject)) return ERROR_NOT_ENOUGH_MEMORY;
    ULONG flAccess = flag & kAccessBits;
    bool fCommit = (flag & PAG_COMMIT) != 0;
    void* p = MapObject(cbObject, fCommit, flAccess);
    if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
    try {
        MemObject obj;
        obj.cbObject = cbObject;
        obj.flAlloc = flAccess;
        obj.aflPage.assign(cbObject / PAG_SIZE, fCommit ? flAccess : 0);
        std::lock_guard<std::mutex> guard(Table().lock);
        Table().objects.emplace(reinterpret_cast<uintptr_t>(p), std::move(obj));
    } catch (...) {
        munmap(p, cbObject);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *ppb = p;
    return NO_ERROR;
}

APIRET DosSetMem(PVOID pb, ULONG cb, ULONG flag) {
    if (cb == 0) return ERROR_INVALID_PARAMETER;
    APIRET rc = CheckSetFlags(flag);
    if (rc != NO_ERROR) return rc;
    uintptr_t addr = reinterpret_cast<uintptr_t>(pb);
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = FindContaining(addr);
    if (it == Table().objects.end()) return ERROR_INVALID_ADDRESS;
    uintptr_t base = it->first;
    MemObject& obj = it->second;
    uint64_t offEnd = uint64_t(addr - base) + cb;
    if (offEnd > obj.cbObject) return ERROR_INVALID_ADDRESS;
    size_t iFirst = (addr - base) / PAG_SIZE;
    size_t iEnd = size_t((offEnd + PAG_SIZE - 1) / PAG_SIZE);
    ULONG flAccess = (flag & PAG_DEFAULT) ? obj.flAlloc : (flag & kAccessBits);
    if (flag & PAG_DECOMMIT) return Decommit(base, obj, iFirst, iEnd);
    if (flag & PAG_COMMIT) return Commit(base, obj, iFirst, iEnd, flAccess);
    return Protect(base, obj, iFirst, iEnd, flAccess);
}

// The unmapping, which stops every thread of the process for a flush, runs outside the table's
// lock; the range stays mapped until then, so no other object can be given it meanwhile.
APIRET DosFreeMem(PVOID pb) {
    uintptr_t addr = reinterpret_cast<uintptr_t>(pb);
    ULONG cbObject = 0;
    {
        std::lock_guard<std::mutex> guard(Table().lock);
        auto it = Table().objects.find(addr);
        if (it == Table().objects.end()) return ERROR_INVALID_ADDRESS;
        if (--it->second.cRefs != 0) return NO_ERROR;
        cbObject = it->second.cbObject;
        Table().objects.erase(it);
    }
    munmap(pb, cbObject);
    return NO_ERROR;
}

// Shared memory stays within the process: an object like any other, which may carry a name
// ("\SHAREMEM\...") to be found again; each get needs its own DosFreeMem.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
    if (ppb == nullptr) return ERROR_INVALID_PARAMETER;
    bool fNamed = pszName != nullptr && pszName[0] != '\0';
    if (fNamed && (strncasecmp(pszName, "\\SHAREMEM\\", 10) != 0 || pszName[10] == '\0'))
        return ERROR_INVALID_NAME;
    if (fNamed && (flag & (OBJ_GIVEABLE | OBJ_GETTABLE))) return ERROR_INVALID_PARAMETER;
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, cb, flag & ~ULONG(OBJ_GIVEABLE | OBJ_GETTABLE));
    if (rc != NO_ERROR) return rc;
    if (fNamed) {
        std::lock_guard<std::mutex> guard(Table().lock);
        for (const auto& entry : Table().objects)
            if (strcasecmp(entry.second.name.c_str(), pszName) == 0) {
                munmap(pv, Table().objects[reinterpret_cast<uintptr_t>(pv)].cbObject);
                Table().objects.erase(reinterpret_cast<uintptr_t>(pv));
                return ERROR_ALREADY_EXISTS;
            }
        Table().objects[reinterpret_cast<uintptr_t>(pv)].name = pszName;
    }
    *ppb = pv;
    return NO_ERROR;
}

APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag) {
    if (ppb == nullptr || pszName == nullptr || (flag & ~kAccessBits)) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Table().lock);
    for (auto& entry : Table().objects)
        if (!entry.second.name.empty() && strcasecmp(entry.second.name.c_str(), pszName) == 0) {
            ++entry.second.cRefs;
            *ppb = reinterpret_cast<PVOID>(entry.first);
            return NO_ERROR;
        }
    return ERROR_FILE_NOT_FOUND;
}

APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
    if (pcb == nullptr || pFlag == nullptr) return ERROR_INVALID_PARAMETER;
    uintptr_t addr = reinterpret_cast<uintptr_t>(pb) & ~uintptr_t(PAG_SIZE - 1);
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = FindContaining(addr);
    if (it == Table().objects.end()) return ERROR_INVALID_ADDRESS;
    const MemObject& obj = it->second;
    size_t iFirst = (addr - it->first) / PAG_SIZE;
    size_t iEnd = iFirst + 1;
    uint64_t cbWanted = *pcb == 0 ? obj.cbObject : *pcb;
    while (iEnd < obj.aflPage.size() && obj.aflPage[iEnd] == obj.aflPage[iFirst] &&
           (iEnd - iFirst) * uint64_t(PAG_SIZE) < cbWanted)
        ++iEnd;
    ULONG fl = obj.aflPage[iFirst] != 0 ? (obj.aflPage[iFirst] | PAG_COMMIT) : obj.flAlloc;
    if (iFirst == 0) fl |= PAG_BASE;
    *pcb = ULONG((iEnd - iFirst) * PAG_SIZE);
    *pFlag = fl;
    return NO_ERROR;
}

APIRET CpQueryMemObjects(PULONG pcObjects, PULONG pcbTotal) {
    std::lock_guard<std::mutex> guard(Table().lock);
    uint64_t cb = 0;
    for (const auto& entry : Table().objects) cb += entry.second.cbObject;
    if (pcObjects) *pcObjects = ULONG(Table().objects.size());
    if (pcbTotal) *pcbTotal = cb > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(cb);
    return NO_ERROR;
}

}  // extern "C"
