// Drive letters for the places a user looks for pictures first. C: is the whole file system;
// the home folder becomes H: and every volume mounted under /media, /mnt or /run/media gets
// the next free letter from D: on, so each is one pick in the dialogs' drive boxes. Letters
// already mapped are left as they are; the mapping is made once per process.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "utility/filedlg.h"

namespace {
constexpr char kHomeDrive = 'H';
constexpr ULONG kMountsMax = 65536;

bool DrivePresent(char chDrive) {
    ULONG ulCurrent = 0, ulMap = 0;
    if (DosQueryCurrentDisk(&ulCurrent, &ulMap) != NO_ERROR) return true;
    return (ulMap & (1u << (chDrive - 'A'))) != 0;
}

std::string ReadMounts() {
    HFILE hf = 0;
    ULONG ulAction = 0;
    if (DosOpen("/proc/self/mounts", &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return "";
    std::string text(kMountsMax, '\0');
    ULONG cbDone = 0;
    for (ULONG cb = 1; cb > 0 && cbDone < kMountsMax; cbDone += cb)
        if (DosRead(hf, &text[cbDone], kMountsMax - cbDone, &cb) != NO_ERROR) break;
    DosClose(hf);
    text.resize(cbDone);
    return text;
}

bool IsOctal(char ch) { return ch >= '0' && ch <= '7'; }

// The mount table writes blanks and backslashes in names as octal escapes.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool IsVolumeFolder(const std::string& mountPoint) {
    for (const char* pszPrefix : {"/media/", "/mnt/", "/run/media/"})
        if (mountPoint.compare(0, std::strlen(pszPrefix), pszPrefix) == 0 && mountPoint.size() > std::strlen(pszPrefix))
            return true;
    return false;
}

std::vector<std::string> MountedVolumes() {
    std::vector<std::string> volumes;
    std::string mounts = ReadMounts();
    for (size_t iLine = 0; iLine < mounts.size();) {
        size_t iEnd = mounts.find('\n', iLine);
        if (iEnd == std::string::npos) iEnd = mounts.size();
        std::string line = mounts.substr(iLine, iEnd - iLine);
        iLine = iEnd + 1;
        size_t iFirst = line.find(' ');
        if (iFirst == std::string::npos) continue;
        std::string point = Unescape(line.substr(iFirst + 1, line.find(' ', iFirst + 1) - iFirst - 1));
        if (IsVolumeFolder(point)) volumes.push_back(point);
    }
    return volumes;
}

void MapHome() {
    const char* pszHome = std::getenv("HOME");
    FILESTATUS3 fs;
    if (pszHome == nullptr || pszHome[0] != '/' || std::strcmp(pszHome, "/") == 0 || DrivePresent(kHomeDrive)) return;
    if (DosQueryPathInfo(pszHome, FIL_STANDARD, &fs, sizeof fs) == NO_ERROR && (fs.attrFile & FILE_DIRECTORY))
        CpMapDrive(kHomeDrive, pszHome);
}

void MapVolumes() {
    char chDrive = 'D';
    for (const std::string& volume : MountedVolumes()) {
        while (chDrive <= 'Z' && (chDrive == kHomeDrive || DrivePresent(chDrive))) ++chDrive;
        if (chDrive > 'Z') return;
        CpMapDrive(chDrive++, volume.c_str());
    }
}
}  // namespace

void MapPlaceDrives(void) {
    static std::once_flag once;
    std::call_once(once, [] {
        MapHome();
        MapVolumes();
    });
}
