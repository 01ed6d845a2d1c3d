/*
 * Turns the numeric result codes of the picture library and the system layer into the sentences a
 * user reads when a conversion fails. Codes are looked up in one table of plain-word meanings, and
 * a code without an entry is still shown by its number. Failures to read give the picture codes
 * fixed sentences without a number, while failures to save send every code through the table. A
 * missing input has its own text, because the code alone does not tell why the open failed.
 */
#include "tools/convert/messages.h"
#include "imagelib/morlane2.h"
#include "platform/cp/cpdefs.h"

namespace {

struct CODETEXT {
    LONG lCode;
    const char* pszText;
};

// What each code means to someone converting files, in words rather than numbers.
const CODETEXT aCodeTexts[] = {
    {ERROR_FILE_NOT_FOUND, "file not found"},
    {ERROR_PATH_NOT_FOUND, "folder not found"},
    {ERROR_TOO_MANY_OPEN_FILES, "too many open files"},
    {ERROR_ACCESS_DENIED, "access denied: a folder, a read-only file, or no permission"},
    {ERROR_INVALID_HANDLE, "invalid file handle"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_INVALID_DRIVE, "no such drive"},
    {ERROR_NOT_SAME_DEVICE, "not on the same file system"},
    {ERROR_WRITE_PROTECT, "the file system is read-only"},
    {ERROR_NOT_READY, "not ready: a device that is not ready, or a pipe no program reads"},
    {ERROR_WRITE_FAULT, "the device failed to write"},
    {ERROR_READ_FAULT, "the device failed to read"},
    {ERROR_GEN_FAILURE, "input/output error of the device or file system"},
    {ERROR_SHARING_VIOLATION, "file in use by another process"},
    {ERROR_LOCK_VIOLATION, "file locked"},
    {ERROR_FILE_EXISTS, "file exists"},
    {ERROR_INVALID_PARAMETER, "invalid parameter"},
    {ERROR_INTERRUPT, "interrupted"},
    {ERROR_BROKEN_PIPE, "the program reading the output has stopped"},
    {ERROR_OPEN_FAILED, "open failed"},
    {ERROR_BUFFER_OVERFLOW, "too long for its field: a file name field holds 260 bytes"},
    {ERROR_DISK_FULL, "disk full"},
    {ERROR_INVALID_NAME, "invalid file name"},
    {ERROR_FILENAME_EXCED_RANGE, "file name too long for the file system"},
    {ERROR_EA_LIST_INCONSISTENT, "the file's extended attributes are damaged"},
    {ERR_PMCALL, "window system call failed"},
    {ERR_NOFORMAT, "unrecognized format"},
    {ERR_UNSUPPORTED, "unsupported picture for this format"},
    {ERR_INTEGRITY, "malformed picture data"},
};

// The parenthesis opened here is closed by whichever return is taken: a listed code adds its
// meaning, any other leaves just "(error N)".
std::string WithCode(const char* pszText, LONG lCode) {
    std::string str = std::string(pszText) + " (error " + std::to_string(lCode);
    for (const CODETEXT& ct : aCodeTexts)
        if (ct.lCode == lCode) return str + ": " + ct.pszText + ")";
    return str + ")";
}

}  // namespace

std::string ReadFailureText(LONG lCode) {
    // These three codes never reach the table from here, so their rows in it serve only
    // SaveFailureText.
    switch (lCode) {
    case ERR_NOFORMAT: return "Unrecognized bitmap format.";
    case ERR_UNSUPPORTED: return "Unsupported bitmap.";
    case ERR_INTEGRITY: return "Bitmap data integrity error.";
    default: return WithCode("Error reading image.", lCode);
    }
}

std::string SaveFailureText(LONG lCode) { return WithCode("Error saving file.", lCode); }

std::string MissingFileText(LONG lCode) {
    // The table would say "open failed" for ERROR_OPEN_FAILED, so the reason is written out here
    // and only the number comes from the code.
    return "Error reading image. (error " + std::to_string(lCode) + ": file not found)";
}
