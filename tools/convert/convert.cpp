#include "tools/convert/convert.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "tools/convert/messages.h"
#include "tools/convert/ppm.h"

namespace {

// The library reads a file whole by its size; a stream has none, so it is read into memory.
const size_t cbStreamMax = size_t(1) << 31;

void Complain(std::string* pstrLog, const std::string& strFile, const std::string& strText) {
    *pstrLog += strFile + ": " + strText + "\n";
}

// Copies everything from fdFrom to fdTo; false with errno set when a read or write fails, or
// with EFBIG when there are more than cbMax bytes.
bool CopyAll(int fdFrom, int fdTo, size_t cbMax) {
    std::vector<char> ach(1 << 16);
    size_t cbTotal = 0;
    for (;;) {
        const ssize_t cb = read(fdFrom, ach.data(), ach.size());
        if (cb < 0 && errno == EINTR) continue;
        if (cb <= 0) return cb == 0;
        if ((cbTotal += size_t(cb)) > cbMax) return errno = EFBIG, false;
        for (ssize_t off = 0; off < cb;) {
            const ssize_t cbWritten = write(fdTo, ach.data() + off, size_t(cb - off));
            if (cbWritten < 0 && errno == EINTR) continue;
            if (cbWritten <= 0) return false;
            off += cbWritten;
        }
    }
}

// Copies a stream into an unnamed memory file; returns its descriptor, or -1 with the text.
int CopyStream(int fdFrom, std::string* pstrFailure) {
    const int fd = memfd_create("lumivane-convert-input", MFD_CLOEXEC);
    if (fd >= 0 && CopyAll(fdFrom, fd, cbStreamMax)) return fd;
    *pstrFailure = errno == EFBIG ? "Error reading image. (the stream is longer than 2 GB)"
                                  : std::string("Error reading image. (") + std::strerror(errno) + ")";
    if (fd >= 0) close(fd);
    return -1;
}

// The name the library reads an input through: a file's own name; for standard input ("-"), a
// pipe or a device, a memory file that holds its bytes. Folders are refused here, with a text
// that says so.
class InputFile {
public:
    explicit InputFile(const std::string& strInput) : strName_(strInput) {
        struct stat st;
        const bool fStdin = strInput == "-";
        if (!fStdin && stat(strInput.c_str(), &st) != 0) return;   // the library says why
        if (!fStdin && S_ISDIR(st.st_mode)) {
            strFailure_ = "Error reading image. (this is a folder, not a picture file)";
        } else if (fStdin || !S_ISREG(st.st_mode)) {
            const int fdStream = fStdin ? 0 : open(strInput.c_str(), O_RDONLY | O_CLOEXEC);
            fdCopy_ = fdStream < 0 ? -1 : CopyStream(fdStream, &strFailure_);
            if (fdStream < 0) strFailure_ = std::string("Error reading image. (") + std::strerror(errno) + ")";
            if (fdStream > 0) close(fdStream);
            strName_ = "/proc/self/fd/" + std::to_string(fdCopy_);
        }
    }
    ~InputFile() {
        if (fdCopy_ >= 0) close(fdCopy_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& Name() const { return strName_; }
    const std::string& Failure() const { return strFailure_; }

private:
    std::string strName_, strFailure_;
    int fdCopy_ = -1;
};

// Reads the input and applies the operations; on failure returns nullptr and the text.
PBITMAPDATAHEADER LoadPicture(const std::string& strInput, const std::vector<Operation>& ops, PULONG pidFormat,
                              std::string* pstrFailure) {
    const InputFile input(strInput);
    if (!input.Failure().empty()) {
        *pstrFailure = input.Failure();
        return nullptr;
    }
    PBITMAPDATAHEADER pbmd = nullptr;
    const LONG rc = IMPORTBITMAP(input.Name().c_str(), &pbmd, pidFormat);
    if (rc != NO_ERROR) {
        // Opening a file that is not there fails with the generic open code; say which it is.
        const bool fMissing = rc == ERROR_OPEN_FAILED && access(input.Name().c_str(), F_OK) != 0;
        *pstrFailure = fMissing ? MissingFileText(rc) : ReadFailureText(rc);
        return nullptr;
    }
    std::string strError;
    if (ApplyOperations(ops, &pbmd, strError) != NO_ERROR) {
        DosFreeMem(pbmd);
        *pstrFailure = strError;
        return nullptr;
    }
    return pbmd;
}

// A library format on standard output: the library saves it to a scratch file, which is
// copied out and removed; returns an empty string or the failure text.
std::string WriteFormatToStdout(PBITMAPDATAHEADER pbmd, ULONG idOutput) {
    const char* pszTmp = std::getenv("TMPDIR");
    std::string strScratch = std::string(pszTmp && pszTmp[0] == '/' ? pszTmp : "/tmp") + "/lumivane-convert-XXXXXX";
    const int fdMade = mkstemp(strScratch.data());
    if (fdMade < 0) return std::string("Error saving file. (no scratch file: ") + std::strerror(errno) + ")";
    close(fdMade);
    const LONG rc = EXPORTBITMAP(pbmd, idOutput, strScratch.c_str());
    std::string strFailure = rc == NO_ERROR ? "" : SaveFailureText(rc);
    const int fd = rc == NO_ERROR ? open(strScratch.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (rc == NO_ERROR && (fd < 0 || !CopyAll(fd, STDOUT_FILENO, SIZE_MAX)))
        strFailure = std::string("Error saving file. (") + std::strerror(errno) + ")";
    if (fd >= 0) close(fd);
    unlink(strScratch.c_str());
    return strFailure;
}

// Writes the picture; returns an empty string or the failure text.
std::string WritePicture(PBITMAPDATAHEADER pbmd, const std::string& strOutput, ULONG idOutput) {
    const bool fStdout = strOutput == "-";
    if (idOutput == OUTPUT_PPM && fStdout) {
        const int iError = WritePpmStream(pbmd, stdout);
        return iError == 0 ? "" : std::string("Error saving file. (") + std::strerror(iError) + ")";
    }
    if (idOutput == OUTPUT_PPM) {
        const LONG rc = WritePpmFile(pbmd, strOutput.c_str());
        return rc == NO_ERROR ? "" : SaveFailureText(rc);
    }
    if (fStdout) return WriteFormatToStdout(pbmd, idOutput);
    const LONG rc = EXPORTBITMAP(pbmd, idOutput, strOutput.c_str());
    return rc == NO_ERROR ? "" : SaveFailureText(rc);
}

}  // namespace

bool ConvertFile(const std::string& strInput, const std::string& strOutput, ULONG idOutput,
                 const std::vector<Operation>& ops, std::string* pstrLog) {
    ULONG idInput = 0;
    std::string strFailure;
    PBITMAPDATAHEADER pbmd = LoadPicture(strInput, ops, &idInput, &strFailure);
    if (!pbmd) {
        Complain(pstrLog, strInput, strFailure);
        return false;
    }
    if (idOutput == OUTPUT_UNSET) idOutput = strOutput == "-" ? OUTPUT_PPM : FormatByExtension(strOutput, idInput);
    if (idOutput == OUTPUT_UNSET) {
        strFailure = "no output format: give --format or an extension (.bmp, .gif, .pcx, .tif, .ppm)";
    } else {
        strFailure = WritePicture(pbmd, strOutput, idOutput);
    }
    DosFreeMem(pbmd);
    if (!strFailure.empty()) Complain(pstrLog, strOutput == "-" ? strInput : strOutput, strFailure);
    return strFailure.empty();
}

bool DescribeFile(const std::string& strInput, const std::vector<Operation>& ops) {
    ULONG idFormat = 0;
    std::string strFailure;
    PBITMAPDATAHEADER pbmd = LoadPicture(strInput, ops, &idFormat, &strFailure);
    if (!pbmd) {
        std::printf("%s\t%s\n", strInput.c_str(), strFailure.c_str());
        return false;
    }
    char szDescription[64] = "";
    GETFORMATDESCRIPTION(idFormat, nullptr, nullptr, szDescription);
    std::printf("%s\t%u\t%s\t%u\t%u\t%u\t%u\n", strInput.c_str(), (unsigned)idFormat, szDescription,
                (unsigned)pbmd->bmp2.cx, (unsigned)pbmd->bmp2.cy, (unsigned)pbmd->bmp2.cclrUsed,
                (unsigned)pbmd->ulColorMode);
    DosFreeMem(pbmd);
    return true;
}
