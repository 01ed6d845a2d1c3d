// Directory searches. A search reads its folder once when it starts and hands the matching
// entries out in name order as the caller asks for them; the system handle (1) is one search
// per process. A search for names only instead reads the folder as the entries are asked for
// and hands them out in its own order without asking for their status, for callers that sort
// for themselves and want the first of many thousand entries at once.
#include "platform/cp/cp.h"
#include "platform/cp/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr ULONG kMayHaveMask = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
constexpr ULONG kEntryFixed = offsetof(FILEFINDBUF3, achName);

struct FoundEntry {
    std::string name;
    FILESTATUS3 fs;
    bool fKnown;   // fs is filled; otherwise the entry's status is asked for when it is handed out
};

// Entries read from a folder at a time by a search for names only.
constexpr size_t kStreamChunk = 64;

// The folder stays open while the search lasts: a search for names only reads on from it, and
// an entry's status is asked for relative to it, without resolving the whole path again.
struct Search {
    DIR* pdir = nullptr;
    bool fRoot = false;     // the host's root, whose "." and ".." are left out
    bool fNamesOnly = false;
    bool fAtEnd = false;    // the folder is read to its end
    std::string mask;
    ULONG flAttribute = 0;
    std::vector<FoundEntry> entries;
    size_t iNext = 0;

    Search() = default;
    Search(Search&& other) noexcept { *this = std::move(other); }
    Search& operator=(Search&& other) noexcept {
        std::swap(pdir, other.pdir);
        fRoot = other.fRoot;
        fNamesOnly = other.fNamesOnly;
        fAtEnd = other.fAtEnd;
        mask = std::move(other.mask);
        flAttribute = other.flAttribute;
        entries = std::move(other.entries);
        iNext = other.iNext;
        return *this;
    }
    ~Search() {
        if (pdir) closedir(pdir);
    }
};

struct SearchTable {
    std::mutex lock;
    std::map<HDIR, Search> searches;
    HDIR hdirNext = 2;
};

SearchTable& Searches() {
    static SearchTable* pTable = new SearchTable;
    return *pTable;
}

bool SameLetter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool Glob(const char* pszMask, const char* pszName) {
    const char* pStar = nullptr;
    const char* pAfterStar = nullptr;
    while (*pszName) {
        if (*pszMask == '*') {
            pStar = pszMask++;
            pAfterStar = pszName;
        } else if (*pszMask == '?' || (*pszMask && SameLetter(*pszMask, *pszName))) {
            ++pszMask;
            ++pszName;
        } else if (pStar) {
            pszMask = pStar + 1;
            pszName = ++pAfterStar;
        } else {
            return false;
        }
    }
    while (*pszMask == '*') ++pszMask;
    return *pszMask == '\0';
}

// "*" and "?" without regard to case; a mask ending in ".*" also takes names without a dot,
// so "*.*" matches every name as the system's callers expect.
bool MaskMatches(const std::string& mask, const std::string& name) {
    if (Glob(mask.c_str(), name.c_str())) return true;
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return Glob(mask.substr(0, mask.size() - 2).c_str(), name.c_str());
    return false;
}

bool AttributesFit(ULONG attrFile, ULONG flAttribute) {
    ULONG flMayHave = flAttribute & 0xFF;
    ULONG flMustHave = (flAttribute >> 8) & 0xFF;
    if (attrFile & kMayHaveMask & ~flMayHave) return false;
    return (attrFile & flMustHave) == flMustHave;
}

// What the folder entry's type alone tells: a folder where none may be, or a plain file where
// only folders are asked for, is left out without asking for its status (a folder of many
// thousand files is searched for its subfolders when a dialog lists it).
bool MayFit(unsigned char dType, ULONG flAttribute) {
    if (dType == DT_DIR) return (flAttribute & FILE_DIRECTORY) != 0;
    if (dType == DT_REG) return ((flAttribute >> 8) & FILE_DIRECTORY) == 0;
    return true;   // unknown, a link or a device: its status decides
}

// Splits "C:\DIR\*.BMP" into the folder's host path and the mask.
APIRET SplitPattern(PCSZ pszPattern, std::string* pFolder, std::string* pMask) {
    if (pszPattern == nullptr || pszPattern[0] == '\0') return ERROR_INVALID_NAME;
    std::string pattern = pszPattern;
    size_t cut = pattern.find_last_of("\\/");
    std::string folder;
    if (cut != std::string::npos) {
        folder = pattern.substr(0, cut + 1);
        *pMask = pattern.substr(cut + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        folder = pattern.substr(0, 2);
        *pMask = pattern.substr(2);
    } else {
        folder = ".";
        *pMask = pattern;
    }
    if (pMask->empty()) return ERROR_INVALID_NAME;
    return CpResolveOnDisk(folder.c_str(), pFolder);
}

ULONG HiddenBit(const std::string& name) { return name[0] == '.' && name != "." && name != ".." ? FILE_HIDDEN : 0; }

void FillEntry(const struct stat& st, FoundEntry* pEntry) {
    CpFillStandard(st, &pEntry->fs);
    pEntry->fs.attrFile |= HiddenBit(pEntry->name);
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) pEntry->fs.attrFile |= FILE_SYSTEM;
    pEntry->fKnown = true;
}

// A plain file or a folder fits or not by its type and name alone unless the search insists on
// read-only, archived or system entries. Its status is then asked for only when it is handed
// out, so a search of a folder of many thousand files returns its first entry quickly.
bool TypeDecides(unsigned char dType, ULONG flAttribute) {
    ULONG flMustHave = (flAttribute >> 8) & 0xFF;
    return (dType == DT_REG || dType == DT_DIR) && (flMustHave & ~(FILE_DIRECTORY | FILE_HIDDEN)) == 0;
}

// The status of an entry read by its type alone; false when it is gone meanwhile.
bool CompleteEntry(int fdFolder, FoundEntry* pEntry) {
    if (pEntry->fKnown) return true;
    struct stat st;
    if (fstatat(fdFolder, pEntry->name.c_str(), &st, 0) != 0) return false;
    FillEntry(st, pEntry);
    return true;
}

// Reads on until cMax more entries match or the folder ends.
void ReadEntries(Search* pSearch, size_t cMax) {
    size_t cWanted = pSearch->entries.size() + cMax;
    while (pSearch->entries.size() < cWanted) {
        struct dirent* pent = readdir(pSearch->pdir);
        if (pent == nullptr) {
            pSearch->fAtEnd = true;
            return;
        }
        if (!MayFit(pent->d_type, pSearch->flAttribute)) continue;
        std::string name = pent->d_name;
        if (pSearch->fRoot && (name == "." || name == "..")) continue;
        if (name.size() >= CCHMAXPATHCOMP || !MaskMatches(pSearch->mask, name)) continue;
        FoundEntry entry{name, {}, false};
        if (TypeDecides(pent->d_type, pSearch->flAttribute)) {
            entry.fs.attrFile = (pent->d_type == DT_DIR ? FILE_DIRECTORY : 0) | HiddenBit(name);
        } else {
            struct stat st;
            if (fstatat(dirfd(pSearch->pdir), pent->d_name, &st, 0) != 0) continue;   // a dangling link or a file just removed
            FillEntry(st, &entry);
        }
        if (AttributesFit(entry.fs.attrFile, pSearch->flAttribute)) pSearch->entries.push_back(std::move(entry));
    }
}

// Opens the folder; a full search reads it whole at once and sorts it by name.
APIRET OpenSearch(const std::string& folder, Search* pSearch) {
    pSearch->pdir = opendir(folder.c_str());
    if (pSearch->pdir == nullptr) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : CpPathError(errno, folder);
    pSearch->fRoot = folder == "/";
    if (pSearch->fNamesOnly) return NO_ERROR;
    ReadEntries(pSearch, SIZE_MAX);
    std::sort(pSearch->entries.begin(), pSearch->entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return NO_ERROR;
}

// Whether an entry is left to hand out, reading on in a search for names only.
bool HasNext(Search* pSearch) {
    if (pSearch->iNext < pSearch->entries.size()) return true;
    if (pSearch->fAtEnd) return false;
    pSearch->entries.clear();
    pSearch->iNext = 0;
    ReadEntries(pSearch, kStreamChunk);
    return !pSearch->entries.empty();
}

// Copies as many entries as are asked for and fit; none fitting is a buffer overflow.
APIRET Deliver(Search& search, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames) {
    if (!HasNext(&search)) return ERROR_NO_MORE_FILES;
    BYTE* pb = static_cast<BYTE*>(pfindbuf);
    ULONG off = 0, cDone = 0;
    FILEFINDBUF3* pLast = nullptr;
    while (cDone < *pcFileNames && HasNext(&search)) {
        FoundEntry& entry = search.entries[search.iNext];
        if (!search.fNamesOnly && !CompleteEntry(dirfd(search.pdir), &entry)) {
            ++search.iNext;
            continue;
        }
        ULONG cbEntry = (kEntryFixed + ULONG(entry.name.size()) + 1 + 3) & ~3u;
        if (cbEntry > cbBuf - off) break;
        auto* pbuf = reinterpret_cast<FILEFINDBUF3*>(pb + off);
        std::memcpy(&pbuf->fdateCreation, &entry.fs, sizeof entry.fs);
        pbuf->oNextEntryOffset = 0;
        pbuf->cchName = BYTE(entry.name.size());
        std::memcpy(pbuf->achName, entry.name.c_str(), entry.name.size() + 1);
        if (pLast) pLast->oNextEntryOffset = ULONG(reinterpret_cast<BYTE*>(pbuf) - reinterpret_cast<BYTE*>(pLast));
        pLast = pbuf;
        off += cbEntry;
        ++cDone;
        ++search.iNext;
    }
    if (cDone == 0) return HasNext(&search) ? ERROR_BUFFER_OVERFLOW : ERROR_NO_MORE_FILES;
    *pcFileNames = cDone;
    return NO_ERROR;
}

APIRET FindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                 ULONG ulInfoLevel, bool fNamesOnly) {
    if (phdir == nullptr || pfindbuf == nullptr || pcFileNames == nullptr || *pcFileNames == 0)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (*phdir != HDIR_SYSTEM && *phdir != HDIR_CREATE) return ERROR_INVALID_HANDLE;
    std::string folder, mask;
    APIRET rc = SplitPattern(pszFileSpec, &folder, &mask);
    Search search;
    search.fNamesOnly = fNamesOnly;
    search.mask = mask;
    search.flAttribute = flAttribute;
    if (rc == NO_ERROR) rc = OpenSearch(folder, &search);
    if (rc == NO_ERROR) rc = Deliver(search, pfindbuf, cbBuf, pcFileNames);
    SearchTable& table = Searches();
    std::lock_guard<std::mutex> guard(table.lock);
    if (*phdir == HDIR_SYSTEM) table.searches.erase(HDIR_SYSTEM);
    if (rc != NO_ERROR) return rc;
    HDIR hdir = *phdir == HDIR_SYSTEM ? HDIR_SYSTEM : table.hdirNext++;
    table.searches[hdir] = std::move(search);
    *phdir = hdir;
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel) {
    return FindFirst(pszFileSpec, phdir, flAttribute, pfindbuf, cbBuf, pcFileNames, ulInfoLevel, false);
}

APIRET CpFindNamesFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                        PULONG pcFileNames, ULONG ulInfoLevel) {
    return FindFirst(pszFileSpec, phdir, flAttribute, pfindbuf, cbBuf, pcFileNames, ulInfoLevel, true);
}

APIRET DosFindNext(HDIR hdir, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames) {
    if (pfindbuf == nullptr || pcFileNames == nullptr || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
    SearchTable& table = Searches();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.searches.find(hdir);
    if (it == table.searches.end()) return ERROR_INVALID_HANDLE;
    return Deliver(it->second, pfindbuf, cbBuf, pcFileNames);
}

APIRET DosFindClose(HDIR hdir) {
    SearchTable& table = Searches();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.searches.erase(hdir) != 0 ? NO_ERROR : ERROR_INVALID_HANDLE;
}

}  // extern "C"
