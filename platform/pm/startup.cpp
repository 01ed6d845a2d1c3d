// Start-up work of the window system that needs no connection to it, done on threads of its
// own while the program starts and Qt connects: the font configuration (read by fontconfig
// from some hundred files and caches; Qt's own FcInit later finds it done) and the plug-ins
// that Qt loads before the first frame, with their libraries: the X11 platform, the compose
// input method, the image formats (which Qt would otherwise map and relocate while the
// program waits). Once Qt runs, the font list and the session bus are readied on threads
// while the first frame builds its controls.
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/pm/pmcore.h"

namespace {

// Qt chooses its X11 plugin: no other platform named, and an X display to connect to.
bool X11PlatformAhead() {
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (platform && *platform && strncmp(platform, "xcb", 3) != 0) return false;
    const char* display = getenv("DISPLAY");
    return display && *display;
}

// Qt's input method on X11 when none is named: its compose plug-in.
bool ComposeInputAhead() {
    const char* module = getenv("QT_IM_MODULE");
    return module == nullptr || *module == '\0' || strcmp(module, "compose") == 0;
}

// Qt's plug-in folder as installed beside its libraries (<libdir>/qt6/plugins); empty when
// Qt's core library cannot be found.
std::string PluginFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&qVersion), &info) == 0 || info.dli_fname == nullptr) return std::string();
    std::string lib = info.dli_fname;
    size_t slash = lib.rfind('/');
    return slash == std::string::npos ? std::string() : lib.substr(0, slash) + "/qt6/plugins";
}

// Plug-ins are loaded as Qt loads them (local symbols); a later load by Qt only counts a
// reference. The handles are kept: Qt keeps its plug-ins for the process's life in any case.
void LoadPlugin(const std::string& path) { dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

// Without exceptions: this runs on a thread of its own, where one would end the program.
void LoadPluginsIn(const std::string& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".so") LoadPlugin(it->path().string());
}

void LoadPlugins(bool x11) {
    // The platform's own library is loaded by name, as its plug-in finds it.
    if (x11) dlopen("libQt6XcbQpa.so.6", RTLD_NOW | RTLD_GLOBAL);
    std::string folder = PluginFolder();
    if (folder.empty()) return;
    if (x11) LoadPlugin(folder + "/platforms/libqxcb.so");
    if (x11 && ComposeInputAhead()) LoadPlugin(folder + "/platforminputcontexts/libcomposeplatforminputcontextplugin.so");
    LoadPluginsIn(folder + "/imageformats");   // Qt loads all of them to read the first icon
}

std::thread fontFiller, busOpener;
bool fontsStarted = false;

// Qt's accessibility support on X11 connects to the session bus when the first control
// changes its state, and waits for it: the connection (shared, the one Qt then uses) is made
// ahead. Only where Qt would make it: on X11 with a session bus named.
bool SessionBusAhead() {
    const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus && QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace

namespace pm {

// Qt lists all fonts from fontconfig (some hundred) the first time any is asked for, and the
// first text measured matches the interface font and reads its file.
void StartFontDatabase() {
    if (fontsStarted) return;
    fontsStarted = true;
    try {
        fontFiller = std::thread([] {
            QFontDatabase::families();
            QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("File"));
        });
        if (SessionBusAhead()) busOpener = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread: the first font asked for fills it, the first state change connects.
    }
}

void FinishFontDatabase() {
    if (fontFiller.joinable()) fontFiller.join();
    if (busOpener.joinable()) busOpener.join();
}

}  // namespace pm

namespace {
// The preparing threads still running. The process waits for them when it ends: exit() while
// a thread is inside dlopen() or FcInit() runs the libraries' destructors under it and can
// abort the process (a program that finds no display ends within a few milliseconds).
std::mutex preparingLock;
std::condition_variable preparingEnded;
int cPreparing = 0;

void Prepare(void (*work)()) {
    {
        std::lock_guard<std::mutex> guard(preparingLock);
        ++cPreparing;
    }
    try {
        std::thread([work] {
            work();
            std::lock_guard<std::mutex> guard(preparingLock);
            if (--cPreparing == 0) preparingEnded.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: Qt does the same work itself when it starts.
        std::lock_guard<std::mutex> guard(preparingLock);
        --cPreparing;
    }
}

void AwaitPreparation() {
    std::unique_lock<std::mutex> lock(preparingLock);
    preparingEnded.wait(lock, [] { return cPreparing == 0; });
}

bool fX11Ahead = false;
}  // namespace

extern "C" void PmPrepareStart(void) {
    static bool started = false;
    if (started) return;
    started = true;
    fX11Ahead = X11PlatformAhead();
    std::atexit(AwaitPreparation);
    Prepare([] { LoadPlugins(fX11Ahead); });
    Prepare([] { FcInit(); });
}
