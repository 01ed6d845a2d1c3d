// The command line, the diagnostic log and the check for a display, all before the window
// system starts.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/main.h"
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "utility/morlane1.h"

namespace {
// These functions use plain system calls and the environment, so they can run before any window
// exists. The command line decides whether the log is opened, and the log's place follows from the
// program's path, with the state folder as the second choice. The display check hands its reason
// back as text, which the caller prints.
constexpr size_t kHeaderSize = 1024;

void ParseOptionGroup(PCSZ pszGroup, CMDLINE* pcl) {
    for (PCSZ psz = pszGroup + 1;; ++psz) {
        // Clearing the bit turns 'd' (0x64) into 'D' (0x44). A space (0x20) becomes 0 and so ends
        // the group just as the terminator does. Other letters are passed over.
        char chFolded = static_cast<char>(*psz & ~0x20);
        if (chFolded == 0) return;
        if (chFolded == 'D') pcl->fLog = TRUE;
        if (chFolded == 'P') pcl->fPaste = TRUE;
    }
}

// An empty folder comes from a program path without a slash and means the current one. A folder
// that does not exist counts as not writable.
bool FolderWritable(const std::string& folder) { return access(folder.empty() ? "." : folder.c_str(), W_OK) == 0; }

std::string StateFolder() {
    const char* pszState = getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, and the home folder is used instead.
    if (pszState && *pszState == '/') return std::string(pszState) + "/lumivane";
    const char* pszHome = getenv("HOME");
    return std::string(pszHome && *pszHome ? pszHome : "/tmp") + "/.local/state/lumivane";
}

// The X server's socket for a display name ":N" or ":N.S"; empty for other forms.
std::string XSocketOf(const std::string& display) {
    // For ":0.1" the dot is at index 2, so one character is taken and the result ends in X0; ":10"
    // gives X10. A name with a host, such as "host:0", gives an empty string.
    if (display.empty() || display[0] != ':') return {};
    std::string number = display.substr(1, display.find('.') == std::string::npos ? std::string::npos : display.find('.') - 1);
    return "/tmp/.X11-unix/X" + number;
}

// Only connects and closes again; no data is sent. The zeroed address together with the length
// less one keeps the path terminated.
bool SocketAccepts(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// "/p" is an option group, "/home/a/x.gif" a host path: a group after '/' is letters only.
bool IsOptionGroup(PCSZ psz) {
    // A lone "-" is also a group, an empty one, and is never taken for a file name.
    if (psz[0] == '-') return true;
    if (psz[0] != '/') return false;
    // "/" alone passes this loop without a step, but it exists as a folder, so the check below
    // makes it a name.
    for (PCSZ pch = psz + 1; *pch; ++pch)
        if (!((*pch >= 'A' && *pch <= 'Z') || (*pch >= 'a' && *pch <= 'z'))) return false;
    struct stat st;
    return stat(psz, &st) != 0;
}
}  // namespace

// pszFile points into argv and is not copied, so argv must outlive the structure.
void ParseCommandLine(int argc, char** argv, CMDLINE* pcl) {
    std::memset(pcl, 0, sizeof *pcl);
    for (int i = 1; i < argc; ++i) {
        PCSZ psz = argv[i];
        if (IsOptionGroup(psz))
            ParseOptionGroup(psz, pcl);
        else if (pcl->pszFile == nullptr)
            pcl->pszFile = psz;
    }
}

// TRUE tells main to end at once. With further arguments beside it, "--help" goes to the ordinary
// parser.
BOOL AnswerInformationOption(int argc, char** argv) {
    if (argc != 2) return FALSE;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("lumivane %s\n", LUMIVANE_VERSION_TEXT);
        return TRUE;
    }
    if (std::strcmp(argv[1], "--help") != 0) return FALSE;
    std::fputs(
        "Usage: lumivane [-D] [-P] [PICTURE]\n"
        "Shows and edits OS/2 and Windows bitmaps, GIF, PCX, TIFF, EPS previews, GEM IMG and\n"
        "MacPaint pictures, and saves them as BMP, GIF, PCX or TIFF.\n"
        "\n"
        "  PICTURE  the picture to open: a host path (~/a.gif) or a drive-form name (C:\\PICS\\A.GIF)\n"
        "  -P       paste the clipboard's picture at start (a PICTURE then opens in its place)\n"
        "  -D       write the diagnostic log (beside the program, else in ~/.local/state/lumivane)\n"
        "Option letters may be grouped (-dp) and may follow '/' (/p) instead of '-'.\n"
        "  --help, --version  show this help or the version, and start nothing\n",
        stdout);
    return TRUE;
}

std::string LogFileName(const std::string& programPath) {
    size_t slash = programPath.find_last_of('/');
    size_t dot = programPath.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/opt/v1.2/lumivane" gets ".LOG" appended,
    // while "/opt/view.bin" becomes "/opt/view.LOG".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return programPath + ".LOG";
    return programPath.substr(0, dot) + ".LOG";
}

std::string LogFilePath(const std::string& programPath) {
    std::string beside = LogFileName(programPath);
    std::string folder = std::filesystem::path(beside).parent_path().string();
    // Tests the folder, not the log file itself, so a log that cannot be replaced only shows when
    // it is opened.
    if (FolderWritable(folder)) return beside;
    return StateFolder() + "/" + std::filesystem::path(beside).filename().string();
}

int ProgramVersion(char* pszBuffer) {
    return RtSprintf(pszBuffer, "%-10s%-8s%-15s\r\n", "LUMIVANE", "1.00", __DATE__);
}

BOOL OpenDiagnosticLog(const std::string& programPath) {
    std::string path = LogFilePath(programPath);
    bool fBeside = path == LogFileName(programPath);
    if (!fBeside) {
        // The error code is not looked at: if the folder cannot be made, the open below fails and
        // reports it.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    HFILE hf = 0;
    ULONG ulAction = 0;
    // A log from an earlier run is replaced, not continued.
    APIRET rc = DosOpen(path.c_str(), &hf, &ulAction, 0, FILE_NORMAL,
                        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc != NO_ERROR) {
        std::fprintf(stderr, "lumivane: cannot open the diagnostic log %s; going on without it\n", path.c_str());
        return FALSE;
    }
    // Must come before standard error is redirected, or the message would end up in the log it
    // announces.
    if (!fBeside) std::fprintf(stderr, "lumivane: diagnostic log in %s\n", path.c_str());
    // Each version function writes at the end of the text so far and returns its length. They are
    // given no limit, so all four lines together must fit in this buffer.
    char szHeader[kHeaderSize];
    int cch = ProgramVersion(szHeader);
    cch += RtVersion(szHeader + cch);
    cch += static_cast<int>(GETVERSIONMORLANE1(szHeader + cch));
    cch += GETVERSIONMORLANE2(szHeader + cch);
    ULONG cbWritten = 0;
    DosWrite(hf, szHeader, static_cast<ULONG>(cch), &cbWritten);
    std::fflush(stderr);
    // Naming handle 2 as the target makes the duplicate replace standard error. The header is
    // already written, so later messages follow it, and closing hf leaves the log open through
    // handle 2.
    HFILE hfError = 2;
    DosDupHandle(hf, &hfError);
    DosClose(hf);
    return TRUE;
}

std::string ProgramPath(PCSZ pszArgv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(pszArgv0 ? pszArgv0 : "lumivane") : self.string();
}

BOOL DisplayReachable(std::string* pszWhy) {
    const char* pszPlatform = getenv("QT_QPA_PLATFORM");
    // Another Qt platform needs no X server, so nothing is checked. Only the prefix is compared,
    // so longer names starting with "xcb" still go through the X check.
    if (pszPlatform && std::strncmp(pszPlatform, "xcb", 3) != 0) return TRUE;   // offscreen, wayland ...
    const char* pszDisplay = getenv("DISPLAY");
    if (pszDisplay == nullptr || *pszDisplay == '\0') {
        const char* pszWayland = getenv("WAYLAND_DISPLAY");
        // Wayland counts only when no platform was chosen; at this point a chosen one is xcb,
        // which needs DISPLAY.
        if (pszWayland && *pszWayland && pszPlatform == nullptr) return TRUE;
        *pszWhy = "no display: DISPLAY is not set";
        return FALSE;
    }
    std::string socketPath = XSocketOf(pszDisplay);
    // Forms for which no socket path is known, such as a remote host, are not tested and count as
    // reachable.
    if (!socketPath.empty() && !SocketAccepts(socketPath)) {
        *pszWhy = std::string("cannot connect to the X display ") + pszDisplay;
        return FALSE;
    }
    return TRUE;
}
