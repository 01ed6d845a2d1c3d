// The user profile file: every application, key and value of the user profile in one file
// under the user's configuration directory. Changes are made under a lock file that every
// process takes (flock), on what the file holds at that moment, and saved through the file
// layer's safe save: the old file stays whole until the new one replaces it, a link keeps
// pointing at its file, and the permissions stay.
//
// Only real damage sets a file aside: a file that cannot be read (a read error, too many open
// files, not a regular file, too large) is left alone and the change fails. A damaged file keeps
// every complete entry before the damage, and a copy of it is kept under a new name each time.
//
// Layout: the signature "LVPRF1\n", then per value the application name and the key name,
// each zero-ended, a 32-bit little-endian byte count and the value bytes.
#include "platform/pm/profile_file.h"
#include "platform/pm/application.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/cp/cp.h"

namespace pm {

namespace {
constexpr char kSignature[] = "LVPRF1\n";
constexpr size_t kSignatureLength = sizeof kSignature - 1;
// Far above what the program stores (a few kilobytes); a larger file is not ours to read.
constexpr off_t kProfileMax = off_t(16) << 20;
constexpr int kAsideCopiesMax = 1000;

// The home folder from HOME, else from the password database; never a shared folder.
std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buf(16384);
    struct passwd pw, *ppw = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &ppw) == 0 && ppw && ppw->pw_dir && ppw->pw_dir[0] == '/')
        return ppw->pw_dir;
    return "";
}

std::string ConfigDirectory() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.config";
}

// Reads at most cbMax + 1 bytes, so that a file that grows past the cap shows.
bool ReadAll(int fd, size_t cbMax, std::string* bytes) {
    char buf[65536];
    while (bytes->size() <= cbMax) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes->append(buf, static_cast<size_t>(n));
    }
    return false;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Takes a zero-ended name at *pos; false when the bytes end first.
bool TakeName(const std::string& bytes, size_t* pos, std::string* name) {
    size_t end = bytes.find('\0', *pos);
    if (end == std::string::npos) return false;
    name->assign(bytes, *pos, end - *pos);
    *pos = end + 1;
    return true;
}

bool TakeValue(const std::string& bytes, size_t* pos, std::string* value) {
    if (bytes.size() - *pos < 4) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + *pos);
    size_t cb = p[0] | p[1] << 8 | p[2] << 16 | static_cast<size_t>(p[3]) << 24;
    *pos += 4;
    if (bytes.size() - *pos < cb) return false;
    value->assign(bytes, *pos, cb);
    *pos += cb;
    return true;
}

void PutValue(std::string* out, const std::string& value) {
    const size_t cb = value.size();
    const char len[4] = {static_cast<char>(cb), static_cast<char>(cb >> 8), static_cast<char>(cb >> 16),
                         static_cast<char>(cb >> 24)};
    out->append(len, 4);
    out->append(value);
}

bool MakeFolders(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i != dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The file's bytes: a missing file reads as none, anything but a regular file of a sane size
// as unreadable. The open never waits (a pipe named as the profile).
ProfileRead ReadProfileBytes(const std::string& path, std::string* bytes) {
    if (path.empty()) return ProfileRead::kUnreadable;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ProfileRead::kLoaded : ProfileRead::kUnreadable;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kProfileMax &&
              ReadAll(fd, size_t(kProfileMax), bytes);
    close(fd);
    return ok ? ProfileRead::kLoaded : ProfileRead::kUnreadable;
}

// Keeps the damaged bytes beside the profile: ".corrupt", then ".corrupt.1", ".corrupt.2"...
bool KeepDamagedCopy(const std::string& path, const std::string& bytes) {
    for (int i = 0; i < kAsideCopiesMax; ++i) {
        std::string aside = path + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i));
        int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (!ok) unlink(aside.c_str());
        return ok;
    }
    return false;
}

// A new profile is private to its user: made empty with 0600 first, its mode is then kept.
bool SaveProfile(const std::string& path, const ProfileApps& apps) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    const std::string bytes = SerializeProfile(apps);
    return CpSaveFile(path.c_str(), bytes.data(), ULONG(bytes.size()), nullptr) == NO_ERROR;
}

// The lock of every process that changes the profile; held while the returned descriptor is open.
int LockProfile(const std::string& dir) {
    int fd = open((dir + "/.profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}
}  // namespace

std::string UserProfileFolder() {
    std::string config = ConfigDirectory();
    return config.empty() ? "" : config + "/" + ProfileFolderName();
}

std::string UserProfilePath() {
    std::string dir = UserProfileFolder();
    return dir.empty() ? "" : dir + "/user.prf";
}

bool ParseProfile(const std::string& bytes, ProfileApps* apps) {
    apps->clear();
    if (bytes.compare(0, kSignatureLength, kSignature) != 0) return false;
    size_t pos = kSignatureLength;
    while (pos < bytes.size()) {
        std::string app, key, value;
        if (!TakeName(bytes, &pos, &app) || !TakeName(bytes, &pos, &key) || !TakeValue(bytes, &pos, &value))
            return false;
        (*apps)[app][key] = std::move(value);
    }
    return true;
}

std::string SerializeProfile(const ProfileApps& apps) {
    std::string out(kSignature, kSignatureLength);
    for (const auto& [app, keys] : apps) {
        for (const auto& [key, value] : keys) {
            out.append(app).push_back('\0');
            out.append(key).push_back('\0');
            PutValue(&out, value);
        }
    }
    return out;
}

ProfileRead LoadUserProfile(ProfileApps* apps) {
    apps->clear();
    std::string bytes;
    ProfileRead read = ReadProfileBytes(UserProfilePath(), &bytes);
    if (read != ProfileRead::kLoaded || bytes.empty()) return read;
    return ParseProfile(bytes, apps) ? ProfileRead::kLoaded : ProfileRead::kDamaged;
}

bool ChangeUserProfile(const std::function<void(ProfileApps*)>& change) {
    static std::mutex lockThreads;   // flock alone would do; this keeps threads from queueing on it
    std::lock_guard<std::mutex> guard(lockThreads);
    const std::string dir = UserProfileFolder(), path = UserProfilePath();
    if (dir.empty() || !MakeFolders(dir)) return false;
    int fdLock = LockProfile(dir);
    if (fdLock < 0) return false;
    std::string bytes;
    ProfileApps apps;
    ProfileRead read = ReadProfileBytes(path, &bytes);
    if (read == ProfileRead::kLoaded && !bytes.empty() && !ParseProfile(bytes, &apps)) read = ProfileRead::kDamaged;
    bool ok = read != ProfileRead::kUnreadable && (read != ProfileRead::kDamaged || KeepDamagedCopy(path, bytes));
    if (ok) {
        change(&apps);
        ok = SaveProfile(path, apps);
    }
    close(fdLock);
    return ok;
}

}  // namespace pm
