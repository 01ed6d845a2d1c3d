#include "tools/convert/convert.h"
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include "imagelib/formats/registry.h"
#include "platform/cp/cp.h"
#include "tools/convert/messages.h"
#include "tools/convert/ppm.h"

namespace {

void Complain(const std::string& strFile, const std::string& strText) {
    std::fprintf(stderr, "%s: %s\n", strFile.c_str(), strText.c_str());
}

// Reads the input and applies the operations; on failure reports and returns nullptr.
PBITMAPDATAHEADER LoadPicture(const std::string& strInput, const std::vector<Operation>& ops, PULONG pidFormat,
                              std::string* pstrFailure) {
    PBITMAPDATAHEADER pbmd = nullptr;
    const LONG rc = IMPORTBITMAP(strInput.c_str(), &pbmd, pidFormat);
    if (rc != NO_ERROR) {
        // Opening a file that is not there fails with the generic open code; say which it is.
        const bool fMissing = rc == ERROR_OPEN_FAILED && access(strInput.c_str(), F_OK) != 0;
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

// The file image of a library format, written to standard output.
LONG WriteFormatToStdout(PBITMAPDATAHEADER pbmd, ULONG idOutput) {
    PVOID pvFile = nullptr;
    ULONG cbFile = 0;
    LONG rc = BuildFileImage(pbmd, idOutput, &pvFile, &cbFile);
    if (rc != NO_ERROR) return rc;
    if (std::fwrite(pvFile, 1, cbFile, stdout) != cbFile || std::fflush(stdout) != 0) rc = ERROR_DISK_FULL;
    DosFreeMem(pvFile);
    return rc;
}

// Writes the picture; returns an empty string or the failure text.
std::string WritePicture(PBITMAPDATAHEADER pbmd, const std::string& strOutput, ULONG idOutput) {
    const bool fStdout = strOutput == "-";
    if (idOutput == OUTPUT_PPM) {
        const int iError = fStdout ? WritePpmStream(pbmd, stdout) : WritePpmFile(pbmd, strOutput.c_str());
        return iError == 0 ? "" : std::string("Error saving file. (") + std::strerror(iError) + ")";
    }
    const LONG rc = fStdout ? WriteFormatToStdout(pbmd, idOutput) : EXPORTBITMAP(pbmd, idOutput, strOutput.c_str());
    return rc == NO_ERROR ? "" : SaveFailureText(rc);
}

}  // namespace

bool ConvertFile(const std::string& strInput, const std::string& strOutput, ULONG idOutput,
                 const std::vector<Operation>& ops) {
    ULONG idInput = 0;
    std::string strFailure;
    PBITMAPDATAHEADER pbmd = LoadPicture(strInput, ops, &idInput, &strFailure);
    if (!pbmd) {
        Complain(strInput, strFailure);
        return false;
    }
    if (idOutput == OUTPUT_UNSET) idOutput = strOutput == "-" ? OUTPUT_PPM : FormatByExtension(strOutput, idInput);
    if (idOutput == OUTPUT_UNSET) {
        strFailure = "no output format: give --format or an extension (.bmp, .gif, .pcx, .tif, .ppm)";
    } else {
        strFailure = WritePicture(pbmd, strOutput, idOutput);
    }
    DosFreeMem(pbmd);
    if (!strFailure.empty()) Complain(strOutput == "-" ? strInput : strOutput, strFailure);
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
