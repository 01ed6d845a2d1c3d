// The user profile file: every application, key and value of the user profile in one file
// under the user's configuration directory. The file is replaced atomically: a temporary
// file in the same folder is written, flushed to disk and renamed over the old one.
//
// Layout: the signature "LVPRF1\n", then per value the application name and the key name,
// each zero-ended, a 32-bit little-endian byte count and the value bytes.
#include "platform/pm/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pm {

namespace {
constexpr char kSignature[] = "LVPRF1\n";
constexpr size_t kSignatureLength = sizeof kSignature - 1;

std::string ConfigDirectory() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.config";
}

bool ReadAll(int fd, std::string* bytes) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes->append(buf, static_cast<size_t>(n));
    }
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

void SyncFolder(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
}  // namespace

std::string UserProfileFolder() { return ConfigDirectory() + "/lumivane"; }
std::string UserProfilePath() { return UserProfileFolder() + "/user.prf"; }

bool ParseProfile(const std::string& bytes, ProfileApps* apps) {
    ProfileApps parsed;
    if (bytes.compare(0, kSignatureLength, kSignature) != 0) return false;
    size_t pos = kSignatureLength;
    while (pos < bytes.size()) {
        std::string app, key, value;
        if (!TakeName(bytes, &pos, &app) || !TakeName(bytes, &pos, &key) || !TakeValue(bytes, &pos, &value))
            return false;
        parsed[app][key] = std::move(value);
    }
    *apps = std::move(parsed);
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

bool LoadUserProfile(ProfileApps* apps) {
    apps->clear();
    int fd = open(UserProfilePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    std::string bytes;
    bool ok = ReadAll(fd, &bytes);
    close(fd);
    return ok && ParseProfile(bytes, apps);
}

bool SaveUserProfile(const ProfileApps& apps) {
    const std::string dir = UserProfileFolder();
    if (!MakeFolders(dir)) return false;
    std::string temp = dir + "/.user.prf.XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, SerializeProfile(apps)) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), UserProfilePath().c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(dir);
    return true;
}

}  // namespace pm
