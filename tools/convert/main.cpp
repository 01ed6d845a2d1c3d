// lumivane-convert: converts picture files from the command line, or describes them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "tools/convert/batch.h"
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

void PutError(const std::string& strText) { std::fputs(strText.c_str(), stderr); }

// Each input's file in the directory, under its own base name; an input whose name is taken
// by an earlier one is refused (its refusal text set), so that no output is written twice.
struct DirectoryItem {
    std::string strInput, strOutput, strRefusal;
};

std::vector<DirectoryItem> PlanDirectory(const ConvertOptions& opts) {
    std::vector<DirectoryItem> items;
    std::map<std::string, std::string> inputOf;   // output -> the input it is written from
    for (const std::string& strInput : opts.inputs) {
        DirectoryItem item{strInput, opts.strOutput + "/" + BaseNameWithout(strInput) + "." + ExtensionOf(opts.idOutput), ""};
        auto [it, fNew] = inputOf.emplace(item.strOutput, strInput);
        if (!fNew)
            item.strRefusal = strInput + ": not converted: " + item.strOutput + " is already written from " +
                              it->second + "; convert one of them into another directory\n";
        items.push_back(std::move(item));
    }
    return items;
}

// The inputs by size, largest first: started in that order, no worker is left alone with a
// large picture at the end while the others have finished. Inputs that cannot be asked about
// (standard input, missing files) count as empty.
std::vector<size_t> LargestFirst(const std::vector<DirectoryItem>& items) {
    std::vector<off_t> sizes(items.size(), 0);
    for (size_t i = 0; i < items.size(); i++) {
        struct stat st;
        if (stat(items[i].strInput.c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes[i] = st.st_size;
    }
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

// Every input into the directory, in several worker processes, with progress on standard error.
int ConvertIntoDirectory(const ConvertOptions& opts) {
    const std::vector<DirectoryItem> items = PlanDirectory(opts);
    const size_t cItems = items.size();
    auto work = [&](size_t i, std::string* pstrReport) {
        const DirectoryItem& item = items[i];
        *pstrReport = std::string("[").append(std::to_string(i + 1)).append("/").append(std::to_string(cItems));
        *pstrReport += "] " + item.strInput + " -> " + item.strOutput + "\n";
        if (!item.strRefusal.empty()) {
            *pstrReport += item.strRefusal;
            return false;
        }
        return ConvertFile(item.strInput, item.strOutput, opts.idOutput, opts.operations, pstrReport);
    };
    const unsigned cJobs = opts.cJobs != 0 ? opts.cJobs : ProcessorCount();
    return RunInOrder(cItems, cJobs, cJobs > 1 ? LargestFirst(items) : std::vector<size_t>{}, work, PutError)
               ? 0
               : iExitFailed;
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
    for (const std::string& strInput : opts.inputs) {
        std::string strReport;
        fAllDone = ConvertFile(strInput, opts.strOutput, opts.idOutput, opts.operations, &strReport) && fAllDone;
        PutError(strReport);
    }
    return fAllDone ? 0 : iExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    CpUseHostNames();   // a Linux tool: its names are host paths, taken as they are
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
