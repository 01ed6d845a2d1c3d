// Lists a folder of many files in the file open dialog and reports the time to the first entry
// shown and to the whole list, each as a ratio to `ls -f | wc -l` of the same folder, run
// alternately in the same process. Usage: listing_bench [file count] [rounds] [existing folder]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "utility/filedlg.h"
#include "utility/services.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Files with names of varied length and the known extensions mixed with others, created empty.
std::string MakeFolder(int cFiles) {
    std::string pattern = (std::filesystem::temp_directory_path() / "filedlg-bench-XXXXXX").string();
    std::string folder = mkdtemp(pattern.data());
    const char* apszExt[] = {"bmp", "gif", "tif", "pcx", "txt", "jpg"};
    unsigned seed = 12345;
    for (int i = 0; i < cFiles; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string name = "p" + std::to_string(seed % 1000003) + "_" + std::to_string(i) + "." + apszExt[i % 6];
        std::ofstream(folder + "/" + name);
    }
    return folder;
}

struct Listing {
    double msFirst, msAll;
    long cItems;
};

LONG FileCount(HWND hwndDlg) {
    return LONGFROMMR(WinSendMsg(WinWindowFromID(hwndDlg, IDC_FILE_LIST), LM_QUERYITEMCOUNT, nullptr, nullptr));
}

// The dialog runs in its modal loop as the program shows it. A subclass notes when the first
// file is in the list (it is drawn as the message that brought it is handled) and ends the
// dialog when the listing is over.
struct TIMING {
    PFNWP pfnDialog;
    Clock::time_point start, first, all;
} timing;

MRESULT TimedDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT mr = timing.pfnDialog(hwnd, msg, mp1, mp2);
    if (msg != WM_SEM2) return mr;
    if (timing.first == Clock::time_point{} && FileCount(hwnd) > 0) timing.first = Clock::now();
    if (WinIsWindowEnabled(WinWindowFromID(hwnd, IDC_FILE_NAME))) {
        timing.all = Clock::now();
        WinDismissDlg(hwnd, TRUE);
    }
    return mr;
}

Listing ListInDialog(const std::string& folder) {
    FILEPARMS fp{};
    fp.pszTitle = "Lumivane";
    char szDrive[CCHMAXPATH];
    CpDrivePath(folder.c_str(), szDrive, sizeof szDrive);
    JoinPath(fp.szFileName, {szDrive, "\\*.*"});
    timing = TIMING{};
    timing.start = Clock::now();
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FileDlgProc, Morlane1Module(), DLG_FILEOPEN, &fp);
    timing.pfnDialog = WinSubclassWindow(hwnd, TimedDlgProc);
    WinProcessDlg(hwnd);
    Listing listing{Ms(timing.first - timing.start), Ms(timing.all - timing.start), FileCount(hwnd)};
    WinDestroyWindow(hwnd);
    return listing;
}

double TimeLs(const std::string& folder) {
    std::string command = "ls -f '" + folder + "' | wc -l > /dev/null";
    Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return Ms(Clock::now() - start);
}
}  // namespace

int main(int argc, char** argv) {
    int cFiles = argc > 1 ? std::atoi(argv[1]) : 100000;
    int cRounds = argc > 2 ? std::atoi(argv[2]) : 5;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    bool fOwnFolder = argc <= 3;
    std::string folder = fOwnFolder ? MakeFolder(cFiles) : argv[3];
    TimeLs(folder);   // warm the folder in the cache for both
    std::vector<double> ls, first, all;
    long cItems = 0;
    for (int i = 0; i < cRounds; ++i) {
        ls.push_back(TimeLs(folder));
        Listing listing = ListInDialog(folder);
        first.push_back(listing.msFirst);
        all.push_back(listing.msAll);
        cItems = listing.cItems;
    }
    if (fOwnFolder) std::filesystem::remove_all(folder);
    double msLs = Median(ls);
    std::printf("files %d, listed %ld, medians of %d rounds\n", cFiles, cItems, cRounds);
    std::printf("ls -f | wc -l        %9.1f ms\n", msLs);
    std::printf("first entry shown    %9.1f ms  (%.2f x ls; goal 100 ms)\n", Median(first), Median(first) / msLs);
    std::printf("whole list           %9.1f ms  (%.2f x ls; goal 3 x)\n", Median(all), Median(all) / msLs);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return cItems == cFiles ? 0 : 1;
}
