// The print-queue queries over the profile (user profile first, then the system profile).
#include <cstring>

#include "runtime/runtime.h"
#include "utility/services.h"

namespace {
// The string value of the application and key, cut at its first ";"; false when the value
// is missing or cannot be read.
bool QueryEntry(PCSZ pszApp, PCSZ pszKey, std::string* value) {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(HINI_PROFILE, pszApp, pszKey, &cb) || cb == 0) return false;
    auto* psz = static_cast<char*>(RTALLOC(cb + 1));
    if (psz == nullptr) return false;
    ULONG cch = PrfQueryProfileString(HINI_PROFILE, pszApp, pszKey, nullptr, psz, cb + 1);
    if (cch != 0) {
        value->assign(psz);
        value->erase(std::min(value->size(), value->find(';')));
    }
    RTFREE(psz);
    return cch != 0;
}

// Copies s into a buffer of cb bytes, cut to fit.
void CopyCut(PSZ pszOut, size_t cb, const std::string& s) {
    size_t n = std::min(s.size(), cb - 1);
    std::memcpy(pszOut, s.data(), n);
    pszOut[n] = '\0';
}

void QueryDriverAndModel(PCSZ pszQueue, PSZ pszDriver, PSZ pszModel) {
    std::string value;
    if (!QueryEntry("PM_SPOOLER_QUEUE_DD", pszQueue, &value)) return;
    size_t dot = value.find('.');
    if (pszModel && dot != std::string::npos) CopyCut(pszModel, CCHMAXDEVICEMODEL, value.substr(dot + 1));
    if (pszDriver) CopyCut(pszDriver, CCHMAXDRIVERNAME, value.substr(0, dot));
}

BOOL QueryDriverData(PCSZ pszQueue, PDRIVDATA* ppdd) {
    ULONG cb = 0;
    if (!PrfQueryProfileSize(HINI_PROFILE, "PM_SPOOLER_QUEUE_DDDATA", pszQueue, &cb) || cb == 0) return FALSE;
    auto* pdd = static_cast<PDRIVDATA>(RTALLOC(cb));
    if (pdd == nullptr) return FALSE;
    ULONG cbRead = cb;
    if (!PrfQueryProfileData(HINI_PROFILE, "PM_SPOOLER_QUEUE_DDDATA", pszQueue, pdd, &cbRead) || cbRead != cb) {
        RTFREE(pdd);
        return FALSE;
    }
    *ppdd = pdd;
    return TRUE;
}
}  // namespace

// A default queue name that does not fit a print job's queue field is not a usable queue.
extern "C" BOOL GETPRINTQUEUEDEFAULT(PSZ pszQueue) {
    std::string value;
    if (pszQueue == nullptr || !QueryEntry("PM_SPOOLER", "QUEUE", &value)) return FALSE;
    if (value.empty() || value.size() >= CCHMAXQUEUENAME) return FALSE;
    std::memcpy(pszQueue, value.c_str(), value.size() + 1);
    return TRUE;
}

extern "C" BOOL GETPRINTQUEUEDETAILS(PCSZ pszQueue, PSZ pszDriver, PSZ pszModel, PDRIVDATA* ppdd) {
    if (pszDriver) pszDriver[0] = '\0';
    if (pszModel) pszModel[0] = '\0';
    if (pszQueue == nullptr) {
        if (ppdd) *ppdd = nullptr;
        return FALSE;
    }
    if (pszDriver || pszModel) QueryDriverAndModel(pszQueue, pszDriver, pszModel);
    if (ppdd == nullptr) return FALSE;
    *ppdd = nullptr;
    return QueryDriverData(pszQueue, ppdd);
}
