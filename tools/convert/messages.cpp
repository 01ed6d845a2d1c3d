#include "tools/convert/messages.h"
#include "imagelib/morlane2.h"
#include "platform/cp/cpdefs.h"

namespace {

struct CODETEXT {
    LONG lCode;
    const char* pszText;
};

const CODETEXT aCodeTexts[] = {
    {ERROR_FILE_NOT_FOUND, "file not found"},
    {ERROR_PATH_NOT_FOUND, "path not found"},
    {ERROR_TOO_MANY_OPEN_FILES, "too many open files"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_WRITE_PROTECT, "write protected"},
    {ERROR_SHARING_VIOLATION, "file in use by another process"},
    {ERROR_LOCK_VIOLATION, "file locked"},
    {ERROR_FILE_EXISTS, "file exists"},
    {ERROR_INVALID_PARAMETER, "invalid parameter"},
    {ERROR_OPEN_FAILED, "open failed"},
    {ERROR_DISK_FULL, "disk full"},
    {ERROR_INVALID_NAME, "invalid file name"},
    {ERROR_FILENAME_EXCED_RANGE, "file name too long"},
    {ERR_PMCALL, "window system call failed"},
    {ERR_NOFORMAT, "unrecognized format"},
    {ERR_UNSUPPORTED, "unsupported picture for this format"},
    {ERR_INTEGRITY, "malformed picture data"},
};

std::string WithCode(const char* pszText, LONG lCode) {
    std::string str = std::string(pszText) + " (error " + std::to_string(lCode);
    for (const CODETEXT& ct : aCodeTexts)
        if (ct.lCode == lCode) return str + ": " + ct.pszText + ")";
    return str + ")";
}

}  // namespace

std::string ReadFailureText(LONG lCode) {
    switch (lCode) {
    case ERR_NOFORMAT: return "Unrecognized bitmap format.";
    case ERR_UNSUPPORTED: return "Unsupported bitmap.";
    case ERR_INTEGRITY: return "Bitmap data integrity error.";
    default: return WithCode("Error reading image.", lCode);
    }
}

std::string SaveFailureText(LONG lCode) { return WithCode("Error saving file.", lCode); }

std::string MissingFileText(LONG lCode) {
    return "Error reading image. (error " + std::to_string(lCode) + ": file not found)";
}
