// Driving the real program: processes, xdotool input, ImageMagick grabs.
#include "tests/app/program_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/common/command_output.h"

namespace {
// Runs the program as a child process and steers it from outside, through shell commands whose
// arguments Quote wraps in single quotes, each inner quote becoming '\''. Start forks the program
// and stores the id of its frame in window_, which the input, grab and geometry calls then use.
// The X server and the program act in their own time, so results are polled with WaitFor rather
// than read once. Running also collects the ended child and fills status_, so the exit status is
// read only after it has returned false.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool ParsePpm(const std::vector<uint8_t>& bytes, Picture* pic) {
    int cx = 0, cy = 0, maxval = 0, consumed = 0;
    if (bytes.size() < 16) return false;
    // The copy gives sscanf a terminated string and keeps it from running on through the pixels.
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    // %n is not counted in the result, hence 3. A maximum of 255 means one byte per sample; larger
    // ones can take two and are refused.
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &cx, &cy, &maxval, &consumed) != 3 || maxval != 255) return false;
    // For "P6\n640 480\n255\n" sscanf consumes 14 characters, so the pixels begin at byte 15.
    size_t offset = static_cast<size_t>(consumed) + 1;   // one white-space character ends the header
    size_t cb = static_cast<size_t>(cx) * cy * 3;
    // Output cut short, by a time limit for instance, is refused before pic is changed.
    if (bytes.size() < offset + cb) return false;
    pic->cx = cx;
    pic->cy = cy;
    pic->rgb.assign(bytes.begin() + offset, bytes.begin() + offset + cb);
    return true;
}

// The caller guarantees that small fits into big at x, y. Rows are compared one at a time because
// they lie further apart in the wider picture: with big 640 pixels wide, x 10 and y 2 start at
// byte (2 * 640 + 10) * 3 = 3870.
bool RowsMatch(const Picture& big, const Picture& small, int x, int y) {
    for (int r = 0; r < small.cy; ++r) {
        const uint8_t* pBig = &big.rgb[(static_cast<size_t>(y + r) * big.cx + x) * 3];
        const uint8_t* pSmall = &small.rgb[static_cast<size_t>(r) * small.cx * 3];
        if (std::memcmp(pBig, pSmall, static_cast<size_t>(small.cx) * 3) != 0) return false;
    }
    return true;
}

// Writes the lowest byte first whatever the byte order of the machine: 0x1234 in two bytes becomes
// 34 12.
void PutLE(std::ofstream& out, uint32_t v, int cb) {
    for (int i = 0; i < cb; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

bool ReadPicture(const std::string& path, Picture* pic) {
    // A failed convert is noticed only by its output, which ParsePpm then rejects.
    return ParsePpm(CommandOutput("timeout 30 convert " + Quote(path) + " -depth 8 ppm:- 2>/dev/null"), pic);
}

bool ContainsPicture(const Picture& big, const Picture& small) {
    if (small.cx == 0 || small.cx > big.cx || small.cy > big.cy) return false;
    // The bounds include the last position, so two pictures of equal size are still compared once,
    // at 0, 0. The first pixel is tested before whole rows to pass over most places cheaply.
    for (int y = 0; y + small.cy <= big.cy; ++y)
        for (int x = 0; x + small.cx <= big.cx; ++x)
            if (std::memcmp(&big.rgb[(static_cast<size_t>(y) * big.cx + x) * 3], small.rgb.data(), 3) == 0 &&
                RowsMatch(big, small, x, y))
                return true;
    return false;
}

bool WriteNoiseBitmap(const std::string& path, int cx, int cy) {
    std::ofstream out(path, std::ios::binary);
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives 8, and a width of 8
    // stays 8.
    uint32_t stride = (static_cast<uint32_t>(cx) + 3) & ~3u;
    uint32_t cbPixels = stride * static_cast<uint32_t>(cy);
    out.write("BM", 2);
    // The file size is the 14-byte file header, the 40-byte info header, 256 colours of 4 bytes
    // and the pixels. Without the pixels the same sum, 1078, is the offset at which they start.
    PutLE(out, 14 + 40 + 1024 + cbPixels, 4);
    PutLE(out, 0, 4);
    PutLE(out, 14 + 40 + 1024, 4);
    for (uint32_t v : {40u, uint32_t(cx), uint32_t(cy)}) PutLE(out, v, 4);
    PutLE(out, 1, 2);
    PutLE(out, 8, 2);
    for (uint32_t v : {0u, cbPixels, 2835u, 2835u, 256u, 0u}) PutLE(out, v, 4);
    for (int i = 0; i < 256; ++i) {   // blue, green, red, 0: a spread of colours
        // The products are cut to a byte, so entry 7 gets blue 259 - 256 = 3. Red is the index
        // itself, which makes all 256 entries different.
        out.put(static_cast<char>(i * 37));
        out.put(static_cast<char>(i * 91));
        out.put(static_cast<char>(i));
        out.put(0);
    }
    // The fixed seed gives the same noise in each run.
    std::mt19937 rng(1);
    // The loop below fills only cx bytes, so the padding at the end of the row stays 0.
    std::vector<char> row(stride, 0);
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) row[x] = static_cast<char>(rng() & 0xFF);
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    // A stream keeps its error state, so a failed open or write above makes this false.
    return static_cast<bool>(out);
}

std::string Shell(const std::string& command, int cSeconds) {
    // The command goes to an inner sh as one argument, so the time limit covers all of it, pipes
    // and lists included. A failure and a command that prints nothing both give an empty string.
    std::vector<uint8_t> out =
        CommandOutput("timeout " + std::to_string(cSeconds) + " sh -c " + Quote(command) + " 2>/dev/null");
    return std::string(out.begin(), out.end());
}

// The condition is tested at least once, even with a time of 0, and once more at the end in case
// it came true during the last sleep. A slow condition can stretch the wait beyond the limit.
bool WaitFor(const std::function<bool()>& condition, int cMilliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(cMilliseconds);
    do {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return condition();
}

ClipboardOffer::ClipboardOffer(const std::string& path, const std::string& mimeType) {
    // An X selection lives only as long as its owner. With -quiet xclip stays in the foreground,
    // so pid_ remains the process that holds the clipboard and can be ended later.
    pid_ = fork();
    if (pid_ == 0) {
        int fdNull = open("/dev/null", O_RDWR);
        dup2(fdNull, 1);
        dup2(fdNull, 2);
        execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", mimeType.c_str(), "-i", path.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when xclip could not be started; _exit leaves without running the exit
        // handlers copied from the test process.
        _exit(127);
    }
}

ClipboardOffer::~ClipboardOffer() {
    // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
    // signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

bool ClipboardOffer::Offered() {
    // The child needs a moment to take the clipboard, so its list of types is polled for up to
    // five seconds. The search is for "image/", so the offer has to be of an image type.
    return pid_ > 0 && WaitFor([] { return Shell("xclip -o -selection clipboard -t TARGETS").find("image/") != std::string::npos; }, 5000);
}

bool ClipboardToFile(const std::string& mimeType, const std::string& path) {
    // The redirection creates the file even when xclip delivers nothing, so test -s also demands
    // that it is not empty.
    return std::system(("timeout 5 xclip -o -selection clipboard -t " + Quote(mimeType) + " > " + Quote(path) +
                        " 2>/dev/null && test -s " + Quote(path)).c_str()) == 0;
}

bool XServerAvailable() {
    const char* pszDisplay = getenv("DISPLAY");
    if (pszDisplay == nullptr || *pszDisplay == '\0') return false;
    return system("timeout 5 xdpyinfo >/dev/null 2>&1 && command -v xdotool >/dev/null") == 0;
}

ProgramUnderTest::ProgramUnderTest() {
    std::string pattern = ::testing::TempDir() + "lumivane-program-XXXXXX";
    // mkdtemp replaces the six X characters in place. If it fails, folder_ stays empty and the
    // destructor removes nothing.
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    for (const char* sub : {"/config", "/state", "/run"}) mkdir((folder_ + sub).c_str(), 0700);
    // An X server resets when its last client goes, and refuses connections meanwhile: a
    // program started just after the previous one ended could find no display.
    pidKeeper_ = fork();
    if (pidKeeper_ == 0) {
        int fdNull = open("/dev/null", O_RDWR);
        dup2(fdNull, 1);
        dup2(fdNull, 2);
        // With -spy xprop does not end after printing but waits for changes of the property, which
        // keeps its connection open.
        execlp("xprop", "xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW", static_cast<char*>(nullptr));
        _exit(127);
    }
}

ProgramUnderTest::~ProgramUnderTest() {
    // The program goes first and the folder last, so that nothing is still writing there when it
    // is removed. Running has already collected a program that ended by itself, and then there is
    // nothing to kill.
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (pidKeeper_ > 0) {
        kill(pidKeeper_, SIGTERM);
        waitpid(pidKeeper_, nullptr, 0);
    }
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool ProgramUnderTest::Start(const std::vector<std::string>& args) {
    window_.clear();
    pid_ = fork();
    if (pid_ == 0) {
        // Set after the fork, these variables change only the child's environment and not that of
        // the test.
        setenv("HOME", folder_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
        // An inherited value such as offscreen would keep the program's windows off the X server.
        unsetenv("QT_QPA_PLATFORM");
        if (chdir(folder_.c_str()) != 0) _exit(126);
        // Each start empties the file, so ErrorOutput shows the latest run only.
        int fdErr = open((folder_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fdErr, 2);
        int fdNull = open("/dev/null", O_RDWR);
        dup2(fdNull, 0);
        dup2(fdNull, 1);
        std::vector<char*> argv{const_cast<char*>(LUMIVANE_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(LUMIVANE_PROGRAM, argv.data());
        _exit(127);
    }
    if (pid_ < 0) return false;
    // The frame; a message box of the start-up ("Lumivane - Error") may already be up beside it.
    if (!WaitFor([&] { return !(window_ = WindowNamed("^Lumivane( - .*)?$", "Lumivane - Error")).empty(); }, 30000)) {
        // This call comes before the message is put together because it fills the status_ that the
        // message decodes.
        bool fRuns = Running();
        ADD_FAILURE() << "no frame window; the program "
                      << (fRuns ? std::string("runs")
                                : WIFSIGNALED(status_) ? "ended by signal " + std::to_string(WTERMSIG(status_))
                                                       : "ended with status " + std::to_string(WEXITSTATUS(status_)))
                      << ", its errors:\n"
                      << ErrorOutput() << "its windows:\n"
                      << Shell("xdotool search --pid " + std::to_string(pid_) + " getwindowname %@");
        return false;
    }
    Shell("xdotool windowfocus " + window_);
    return true;
}

std::string ProgramUnderTest::WindowNamed(const std::string& pattern, const std::string& notNamed) {
    // With --all a window must match both the process and the name; xdotool would otherwise accept
    // either. The pattern is a regular expression, while notNamed is compared exactly: the frame's
    // pattern in Start also matches "Lumivane - Error", which notNamed then passes over.
    std::string list = Shell("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) + " --name " + Quote(pattern));
    for (size_t start = 0, end; start < list.size(); start = end + 1) {
        end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string window = list.substr(start, end - start);
        if (!window.empty() && (notNamed.empty() || FirstLine(Shell("xdotool getwindowname " + window)) != notNamed))
            return window;
    }
    return {};
}

std::string ProgramUnderTest::Title() {
    return window_.empty() ? std::string() : FirstLine(Shell("xdotool getwindowname " + window_));
}

bool ProgramUnderTest::WaitForTitle(const std::string& title, int cMilliseconds) {
    return WaitFor([&] { return Title() == title; }, cMilliseconds);
}

void ProgramUnderTest::Keys(const std::string& keys) {
    // The keys are left unquoted so that several, separated by spaces, become separate arguments.
    // The pause afterwards gives the program time to act on them.
    Shell("xdotool key --delay 60 " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void ProgramUnderTest::Type(const std::string& text) {
    Shell("xdotool type --delay 30 " + Quote(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

bool ProgramUnderTest::WaitForWindow(const std::string& name, int cMilliseconds) {
    // The anchors demand the whole title, but the name is still read as a regular expression, so
    // characters such as a point or a bracket have their special meaning.
    return WaitFor([&] { return !WindowNamed("^" + name + "$").empty(); }, cMilliseconds);
}

bool ProgramUnderTest::ClickIn(const std::string& windowName, int x, int y) {
    if (!WaitForWindow(windowName)) return false;
    std::string w = WindowNamed("^" + windowName + "$");
    Shell("xdotool mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
}

bool ProgramUnderTest::MoveFrame(int x, int y, int cx, int cy) {
    Shell("xdotool windowmove " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " windowsize " +
          window_ + " " + std::to_string(cx) + " " + std::to_string(cy));
    // The text has to have exactly the form FrameGeometry builds, such as "10,20 640x480". It is
    // polled because the X server carries out the move some time after the request.
    std::string expected = std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(cx) + "x" + std::to_string(cy);
    return WaitFor([&] { return FrameGeometry() == expected; }, 5000);
}

std::string ProgramUnderTest::FrameGeometry() {
    std::string shell = Shell("xdotool getwindowgeometry --shell " + window_);
    // With --shell xdotool prints lines such as WIDTH=640, and the value is what follows the
    // equals sign. A missing key gives an empty value, so the geometry of a lost window equals no
    // expected one.
    auto value = [&](const std::string& key) {
        size_t at = shell.find(key + "=");
        return at == std::string::npos ? std::string() : FirstLine(shell.substr(at + key.size() + 1));
    };
    return value("X") + "," + value("Y") + " " + value("WIDTH") + "x" + value("HEIGHT");
}

bool ProgramUnderTest::Grab(Picture* pic) {
    return ParsePpm(CommandOutput("timeout 10 import -window " + window_ + " -depth 8 ppm:- 2>/dev/null"), pic);
}

bool ProgramUnderTest::WaitUntilShowing(const Picture& expected, int cMilliseconds) {
    return WaitFor([&] {
        Picture shown;
        return Grab(&shown) && ContainsPicture(shown, expected);
    }, cMilliseconds);
}

bool ProgramUnderTest::AnswerMessageBox(const std::string& title, int cMilliseconds) {
    std::string box;
    // The frame can bear the same title as a box, so a match with window_ is not taken as one.
    if (!WaitFor([&] { return !(box = WindowNamed("^" + title + "$")).empty() && box != window_; }, cMilliseconds))
        return false;
    Shell("xdotool windowfocus " + box);
    Keys("Return");
    bool fGone = WaitFor([&] { return WindowNamed("^" + title + "$").empty(); }, 5000);
    // The focus returns to the frame so that the next Keys reach it.
    Shell("xdotool windowfocus " + window_);
    return fGone;
}

int ProgramUnderTest::Close(int cMilliseconds) {
    Shell("xdotool windowfocus " + window_);
    Keys("shift+Escape");
    Keys("c");
    if (!WaitFor([&] { return !Running(); }, cMilliseconds)) return -1;
    // A death by signal is reported as shells do it, so signal 11 gives 139. After a timeout the
    // program is left running and the destructor ends it.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

bool ProgramUnderTest::Running() {
    if (pid_ <= 0) return false;
    // With WNOHANG waitpid returns 0 at once while the child runs. Otherwise the child is gone,
    // and pid_ is reset because the system may give its number to another process. A child can be
    // collected only once, so status_ is the one record of how it ended.
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
}

std::string ProgramUnderTest::ErrorOutput() {
    std::ifstream in(folder_ + "/stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
