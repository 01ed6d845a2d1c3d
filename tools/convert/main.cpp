// lumivane-convert: converts picture files from the command line, or describes them.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include "runtime/runtime.h"
#include "tools/convert/convert.h"
#include "tools/convert/options.h"

namespace {

const int iExitFailed = 1;
const int iExitUsage = 2;

int UsageError(const std::string& strReason) {
    std::fprintf(stderr, "lumivane-convert: %s\nTry 'lumivane-convert --help'.\n", strReason.c_str());
    return iExitUsage;
}

bool IsDirectory(const std::string& strPath) {
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseNameWithout(const std::string& strPath) {
    const size_t iSlash = strPath.find_last_of('/');
    std::string strBase = iSlash == std::string::npos ? strPath : strPath.substr(iSlash + 1);
    const size_t iDot = strBase.find_last_of('.');
    if (iDot != std::string::npos && iDot > 0) strBase.erase(iDot);
    return strBase;
}

// The modules' version lines end in CR LF; a terminal wants LF alone.
void PutVersionLine(const char* pszLine) {
    for (const char* pch = pszLine; *pch; pch++)
        if (*pch != '\r') std::putchar(*pch);
}

int PrintVersion() {
    char szLine[512];
    std::printf("lumivane-convert 1.0\n");
    RtVersion(szLine);
    PutVersionLine(szLine);
    GETVERSIONMORLANE2(szLine);
    PutVersionLine(szLine);
    return 0;
}

int DescribeAll(const ConvertOptions& opts) {
    bool fAllRead = true;
    for (const std::string& strInput : opts.inputs) fAllRead = DescribeFile(strInput, opts.operations) && fAllRead;
    return fAllRead ? 0 : iExitFailed;
}

// Each input into the directory under its own base name, with progress on standard error.
int ConvertIntoDirectory(const ConvertOptions& opts) {
    bool fAllDone = true;
    const size_t cInputs = opts.inputs.size();
    for (size_t i = 0; i < cInputs; i++) {
        const std::string& strInput = opts.inputs[i];
        const std::string strOutput = opts.strOutput + "/" + BaseNameWithout(strInput) + "." + ExtensionOf(opts.idOutput);
        std::fprintf(stderr, "[%zu/%zu] %s -> %s\n", i + 1, cInputs, strInput.c_str(), strOutput.c_str());
        fAllDone = ConvertFile(strInput, strOutput, opts.idOutput, opts.operations) && fAllDone;
    }
    return fAllDone ? 0 : iExitFailed;
}

int ConvertAll(const ConvertOptions& opts) {
    if (opts.strOutput.empty()) return UsageError("no output given (-o FILE, -o DIR or -o -)");
    if (opts.strOutput != "-" && IsDirectory(opts.strOutput)) {
        if (opts.idOutput == OUTPUT_UNSET) return UsageError("writing into a directory needs --format");
        return ConvertIntoDirectory(opts);
    }
    const bool fStreamOfPpm = opts.strOutput == "-" && (opts.idOutput == OUTPUT_UNSET || opts.idOutput == OUTPUT_PPM);
    if (opts.inputs.size() > 1 && !fStreamOfPpm) return UsageError("several inputs need -o with a directory");
    bool fAllDone = true;
    for (const std::string& strInput : opts.inputs)
        fAllDone = ConvertFile(strInput, opts.strOutput, opts.idOutput, opts.operations) && fAllDone;
    return fAllDone ? 0 : iExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    ConvertOptions opts;
    std::string strError;
    if (!ParseCommandLine(argc, argv, opts, strError)) return UsageError(strError);
    if (opts.fHelp) {
        PrintUsage(stdout);
        return 0;
    }
    if (opts.fVersion) return PrintVersion();
    if (opts.inputs.empty()) return UsageError("no input file given");
    if (opts.fInfo) {
        if (!opts.strOutput.empty()) return UsageError("--info writes no files; leave out -o");
        return DescribeAll(opts);
    }
    return ConvertAll(opts);
}
