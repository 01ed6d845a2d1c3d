// The profile functions. HINI_PROFILE reads the user profile and then the system profile and
// writes the user profile; HINI_USERPROFILE and HINI_SYSTEMPROFILE name one of them. The
// system profile is made from the print server and cannot be written.
//
// A null key asks for the list of keys of the application, a null application for the list
// of applications: zero-ended names followed by one more zero. Writing a null value deletes
// the key, writing with a null key deletes the whole application.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pm/pmcore.h"
#include "platform/pm/profile_file.h"

namespace pm {

namespace {
bool IsKnownHandle(HINI hini) {
    return hini == HINI_PROFILE || hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE;
}

// What the file holds: a damaged file gives the entries before the damage, an unreadable one
// none. Reads take no lock, since every change replaces the whole file at once.
ProfileApps UserProfile() {
    ProfileApps apps;
    LoadUserProfile(&apps);
    return apps;
}

std::string NameList(const ProfileApps& apps, PCSZ pszApp, bool* found) {
    std::string list;
    if (pszApp == nullptr) {
        for (const auto& entry : apps) list.append(entry.first).push_back('\0');
        *found = !apps.empty();
    } else {
        auto it = apps.find(pszApp);
        *found = it != apps.end();
        if (*found)
            for (const auto& entry : it->second) list.append(entry.first).push_back('\0');
    }
    if (*found) list.push_back('\0');
    return list;
}

bool LookUpIn(const ProfileApps& apps, PCSZ pszApp, PCSZ pszKey, std::string* value) {
    bool found = false;
    if (pszKey == nullptr) {
        *value = NameList(apps, pszApp, &found);
        return found;
    }
    auto app = apps.find(pszApp);
    if (app == apps.end()) return false;
    auto key = app->second.find(pszKey);
    if (key == app->second.end()) return false;
    *value = key->second;
    return true;
}

// The value (or name list) that hini shows for the application and key.
bool LookUp(HINI hini, PCSZ pszApp, PCSZ pszKey, std::string* value) {
    if (!IsKnownHandle(hini)) {
        SetError(PMERR_INI_FILE_HANDLE);
        return false;
    }
    if (pszApp == nullptr && pszKey != nullptr) {
        SetError(PMERR_INVALID_PARAMETERS);
        return false;
    }
    bool found = false;
    if (hini != HINI_SYSTEMPROFILE) found = LookUpIn(UserProfile(), pszApp, pszKey, value);
    if (!found && hini != HINI_USERPROFILE) found = LookUpIn(PrintQueueProfile(), pszApp, pszKey, value);
    if (!found) SetError(PMERR_INI_KEY_NOT_FOUND);
    return found;
}

bool Change(HINI hini, PCSZ pszApp, PCSZ pszKey, const std::string* value) {
    if (hini != HINI_PROFILE && hini != HINI_USERPROFILE) {
        SetError(PMERR_INI_FILE_HANDLE);
        return false;
    }
    if (pszApp == nullptr || pszApp[0] == '\0' || (pszKey && pszKey[0] == '\0')) {
        SetError(PMERR_INVALID_PARAMETERS);
        return false;
    }
    const std::string app = pszApp;
    auto change = [&](ProfileApps* papps) {
        if (pszKey == nullptr) {
            papps->erase(app);
        } else if (value == nullptr) {
            auto it = papps->find(app);
            if (it != papps->end() && it->second.erase(pszKey) && it->second.empty()) papps->erase(it);
        } else {
            (*papps)[app][pszKey] = *value;
        }
    };
    if (!ChangeUserProfile(change)) {
        SetError(PMERR_INI_WRITE_FAILED);
        return false;
    }
    return true;
}
}  // namespace

}  // namespace pm

using namespace pm;

extern "C" {

BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen) {
    std::string value;
    if (pulReqLen == nullptr) {
        SetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    if (!LookUp(hini, pszApp, pszKey, &value)) return FALSE;
    *pulReqLen = static_cast<ULONG>(value.size());
    return TRUE;
}

// Copies as much as fits; a value longer than the buffer fills it and gives FALSE.
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBuffLen) {
    std::string value;
    if (pulBuffLen == nullptr || (pBuffer == nullptr && *pulBuffLen != 0)) {
        SetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    if (!LookUp(hini, pszApp, pszKey, &value)) return FALSE;
    const ULONG cb = std::min<ULONG>(*pulBuffLen, static_cast<ULONG>(value.size()));
    if (cb) std::memcpy(pBuffer, value.data(), cb);
    *pulBuffLen = cb;
    if (cb < value.size()) {
        SetError(PMERR_BUFFER_TOO_SMALL);
        return FALSE;
    }
    return TRUE;
}

// Returns the characters stored including the zero, 0 when nothing could be stored.
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer, ULONG cchBufferMax) {
    if (pBuffer == nullptr || cchBufferMax == 0) return 0;
    std::string value;
    if (!LookUp(hini, pszApp, pszKey, &value)) {
        if (pszDefault == nullptr) return 0;
        value = pszDefault;
    }
    if (pszKey != nullptr) value = value.substr(0, strnlen(value.data(), value.size()));
    auto* out = static_cast<char*>(pBuffer);
    if (pszKey == nullptr) {   // a name list keeps its zeros; a cut list still ends with two
        size_t cb = std::min<size_t>(value.size(), cchBufferMax);
        std::memcpy(out, value.data(), cb);
        if (cb < value.size()) {
            out[cb - 1] = '\0';
            if (cb >= 2) out[cb - 2] = '\0';
        }
        return static_cast<ULONG>(cb);
    }
    size_t cch = std::min<size_t>(value.size(), cchBufferMax - 1);
    std::memcpy(out, value.data(), cch);
    out[cch] = '\0';
    return static_cast<ULONG>(cch + 1);
}

LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
    char buf[32];
    if (pszKey == nullptr || PrfQueryProfileString(hini, pszApp, pszKey, nullptr, buf, sizeof buf) == 0) return sDefault;
    char* end = nullptr;
    long v = strtol(buf, &end, 10);
    return end == buf ? sDefault : static_cast<LONG>(v);
}

BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen) {
    if (pData == nullptr) return Change(hini, pszApp, pszKey, nullptr) ? TRUE : FALSE;
    const std::string value(static_cast<const char*>(pData), cchDataLen);
    return Change(hini, pszApp, pszKey, &value) ? TRUE : FALSE;
}

// Stores the text with its terminating zero.
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
    if (pszData == nullptr) return Change(hini, pszApp, pszKey, nullptr) ? TRUE : FALSE;
    const std::string value(pszData, std::strlen(pszData) + 1);
    return Change(hini, pszApp, pszKey, &value) ? TRUE : FALSE;
}

}  // extern "C"
