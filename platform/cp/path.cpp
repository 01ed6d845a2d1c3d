// Drive-letter names over the host file system. Each drive is mapped to a host folder; by
// default only C: exists and it is "/". Names come in drive form ("C:\DIR\FILE.BMP", either
// slash), relative to the current directory ("FILE.BMP", "..\X"), or as host paths
// ("/home/a/x.gif"); every name the system keeps is in full drive form. As on the system's own
// file systems, case is kept but not told apart: when no file of the exact name exists, a name
// means the file or folder whose name differs only in case (CpResolveOnDisk), for reading and
// writing alike, so a picture opened as PORSCHE.PCX is saved back into porsche.PCX. A new file
// keeps the spelling given.
#include "platform/cp/cp.h"
#include "platform/cp/internal.h"

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kDrives = 26;

std::atomic<bool> fHostNames{false};

struct DriveTable {
    std::mutex lock;
    std::string aRoot[kDrives];   // empty: drive not present
    DriveTable() { aRoot['C' - 'A'] = "/"; }
};

DriveTable& Drives() {
    static DriveTable* pTable = new DriveTable;   // never destroyed: used from destructors too
    return *pTable;
}

bool IsDriveLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
int DriveIndex(char ch) { return (ch & ~0x20) - 'A'; }
bool HasDrive(PCSZ psz) { return IsDriveLetter(psz[0]) && psz[1] == ':'; }

std::string RootOf(int iDrive) {
    DriveTable& table = Drives();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.aRoot[iDrive];
}

bool CurrentDirectory(std::string* pDir) {
    char ach[PATH_MAX];
    if (getcwd(ach, sizeof ach) == nullptr) return false;
    *pDir = ach;
    return true;
}

// The folder that names relative to the current drive start from. When the current directory
// has been removed behind the process's back, the root stands in for it, so that drive-form and
// absolute names keep working.
std::string CurrentOrRoot() {
    std::string cwd;
    return CurrentDirectory(&cwd) ? cwd : "/";
}

// Joins base and rest and resolves ".", ".." and repeated separators (either slash) without
// ever climbing above base's root "/".
std::string Normalise(const std::string& base, const std::string& rest) {
    std::vector<std::string> parts;
    auto split = [&parts](const std::string& s) {
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = s.find_first_of("/\\", i);
            if (j == std::string::npos) j = s.size();
            std::string part = s.substr(i, j - i);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            i = j + 1;
        }
    };
    split(base);
    split(rest);
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// A drive name: the path inside the drive, resolved against the drive's root, never above it.
APIRET ResolveDriveName(PCSZ pszName, std::string* pHost) {
    int iDrive = DriveIndex(pszName[0]);
    std::string root = RootOf(iDrive);
    if (root.empty()) return ERROR_INVALID_DRIVE;
    std::string inDrive = pszName + 2;
    bool fAbsolute = !inDrive.empty() && (inDrive[0] == '\\' || inDrive[0] == '/');
    if (!fAbsolute) {
        // Relative to the current directory when it lies on that drive, else to its root.
        std::string cwd, cwdDrive;
        if (CurrentDirectory(&cwd) && CpDriveFormOf(cwd, &cwdDrive) == NO_ERROR &&
            DriveIndex(cwdDrive[0]) == iDrive)
            inDrive = cwdDrive.substr(2) + "\\" + inDrive;
    }
    std::string inside = Normalise("/", inDrive);
    *pHost = root == "/" ? inside : (inside == "/" ? root : root + inside);
    return NO_ERROR;
}

// The entry of folder whose name equals part but for case, or "" (the first by byte order).
std::string EntryIgnoringCase(const std::string& folder, const std::string& part) {
    DIR* pdir = opendir(folder.c_str());
    if (pdir == nullptr) return "";
    std::string best;
    while (struct dirent* pent = readdir(pdir))
        if (strcasecmp(pent->d_name, part.c_str()) == 0 && (best.empty() || best > pent->d_name))
            best = pent->d_name;
    closedir(pdir);
    return best;
}

// When the path does not exist as written, each missing component takes the spelling found on
// disk, as on the system's own file systems; components that exist nowhere stay as written.
std::string MatchCase(const std::string& host) {
    struct stat st;
    if (host == "/" || lstat(host.c_str(), &st) == 0) return host;
    std::string out;
    size_t i = 1;
    bool fFound = true;
    while (i <= host.size()) {
        size_t j = host.find('/', i);
        if (j == std::string::npos) j = host.size();
        std::string part = host.substr(i, j - i);
        std::string folder = out.empty() ? "/" : out;
        std::string exact = out + "/" + part;
        if (fFound && lstat(exact.c_str(), &st) != 0) {
            std::string found = EntryIgnoringCase(folder, part);
            if (found.empty()) {
                fFound = false;
            } else {
                part = found;
            }
        }
        out += "/" + part;
        i = j + 1;
    }
    return out;
}

APIRET CopyOut(const std::string& s, char* pszOut, ULONG cbOut) {
    if (pszOut == nullptr) return ERROR_INVALID_PARAMETER;
    if (s.size() + 1 > cbOut) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pszOut, s.c_str(), s.size() + 1);
    return NO_ERROR;
}

}  // namespace

APIRET CpResolveHost(PCSZ pszName, std::string* pHost) {
    if (pszName == nullptr || pszName[0] == '\0') return ERROR_INVALID_NAME;
    std::string host;
    if (fHostNames.load(std::memory_order_relaxed)) {
        if (pszName[0] == '/') {
            host = pszName;
        } else if (!CurrentDirectory(&host)) {
            return ERROR_PATH_NOT_FOUND;
        } else {
            host = host == "/" ? host + pszName : host + "/" + pszName;
        }
    } else if (HasDrive(pszName)) {
        APIRET rc = ResolveDriveName(pszName, &host);
        if (rc != NO_ERROR) return rc;
    } else if (pszName[0] == '/') {
        host = Normalise("/", pszName);
    } else if (pszName[0] == '\\') {
        // Root of the current drive.
        std::string cwd, cwdDrive;
        if (CpDriveFormOf(CurrentOrRoot(), &cwdDrive) != NO_ERROR) return ERROR_PATH_NOT_FOUND;
        APIRET rc = ResolveDriveName((cwdDrive.substr(0, 2) + pszName).c_str(), &host);
        if (rc != NO_ERROR) return rc;
    } else {
        std::string cwd;
        if (!CurrentDirectory(&cwd)) return ERROR_PATH_NOT_FOUND;
        host = Normalise(cwd, pszName);
    }
    if (host.size() >= PATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
    *pHost = host;
    return NO_ERROR;
}

APIRET CpResolveOnDisk(PCSZ pszName, std::string* pHost) {
    std::string host;
    APIRET rc = CpResolveHost(pszName, &host);
    if (rc == NO_ERROR) *pHost = fHostNames.load(std::memory_order_relaxed) ? host : MatchCase(host);
    return rc;
}

APIRET CpDriveFormOf(const std::string& host, std::string* pDrive) {
    DriveTable& table = Drives();
    std::lock_guard<std::mutex> guard(table.lock);
    int iBest = -1;
    size_t cchBest = 0;
    for (int i = 0; i < kDrives; ++i) {
        const std::string& root = table.aRoot[i];
        if (root.empty()) continue;
        bool fInside = root == "/" ||
                       (host.compare(0, root.size(), root) == 0 &&
                        (host.size() == root.size() || host[root.size()] == '/'));
        size_t cch = root == "/" ? 0 : root.size();
        if (fInside && (iBest < 0 || cch > cchBest)) {
            iBest = i;
            cchBest = cch;
        }
    }
    if (iBest < 0) return ERROR_INVALID_DRIVE;
    std::string inside = host.substr(cchBest);
    if (inside.empty()) inside = "/";
    for (char& ch : inside)
        if (ch == '/') ch = '\\';
    *pDrive = std::string(1, char('A' + iBest)) + ":" + inside;
    return NO_ERROR;
}

extern "C" {

APIRET CpHostPath(PCSZ pszName, char* pszHost, ULONG cbHost) {
    std::string host;
    APIRET rc = CpResolveHost(pszName, &host);
    return rc != NO_ERROR ? rc : CopyOut(host, pszHost, cbHost);
}

APIRET CpHostPathForReading(PCSZ pszName, char* pszHost, ULONG cbHost) {
    std::string host;
    APIRET rc = CpResolveOnDisk(pszName, &host);
    return rc != NO_ERROR ? rc : CopyOut(host, pszHost, cbHost);
}

APIRET CpDrivePath(PCSZ pszName, char* pszDrive, ULONG cbDrive) {
    std::string host, drive;
    APIRET rc = CpResolveHost(pszName, &host);
    if (rc == NO_ERROR) rc = CpDriveFormOf(host, &drive);
    return rc != NO_ERROR ? rc : CopyOut(drive, pszDrive, cbDrive);
}

void CpUseHostNames(void) { fHostNames.store(true); }

// A null or empty root removes the drive.
APIRET CpMapDrive(char chDrive, PCSZ pszHostRoot) {
    if (!IsDriveLetter(chDrive)) return ERROR_INVALID_DRIVE;
    std::string root;
    if (pszHostRoot != nullptr && pszHostRoot[0] != '\0') {
        if (pszHostRoot[0] != '/') return ERROR_INVALID_PARAMETER;
        root = Normalise("/", pszHostRoot);
    }
    DriveTable& table = Drives();
    std::lock_guard<std::mutex> guard(table.lock);
    table.aRoot[DriveIndex(chDrive)] = root;
    return NO_ERROR;
}

// The current disk is the drive that holds the current directory (1 is A:), or the root's drive
// when that directory is gone; the map has one bit per present drive, bit 0 for A:.
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (pdisknum == nullptr || plogical == nullptr) return ERROR_INVALID_PARAMETER;
    std::string drive;
    if (CpDriveFormOf(CurrentOrRoot(), &drive) != NO_ERROR) return ERROR_NOT_READY;
    ULONG ulMap = 0;
    {
        DriveTable& table = Drives();
        std::lock_guard<std::mutex> guard(table.lock);
        for (int i = 0; i < kDrives; ++i)
            if (!table.aRoot[i].empty()) ulMap |= 1u << i;
    }
    *pdisknum = ULONG(drive[0] - 'A' + 1);
    *plogical = ulMap;
    return NO_ERROR;
}

}  // extern "C"
