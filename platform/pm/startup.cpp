// Start-up work of the window system that needs no connection to it, done on a thread of its
// own while the program starts and Qt connects: the font configuration (read by fontconfig
// from some hundred files and caches; Qt's own FcInit later finds it done) and the libraries
// of Qt's X11 platform plugin (which Qt would otherwise map and relocate while the program
// waits). Once Qt runs, the font list and the session bus are readied on threads while the
// first frame builds its controls.
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <cstdlib>
#include <cstring>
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

void PrepareWindowSystem(bool x11) {
    // Loaded by name, as Qt's plugin finds it; Qt's own load then only counts a reference. The
    // handle is kept: the library stays for the process's life in any case.
    if (x11) dlopen("libQt6XcbQpa.so.6", RTLD_NOW | RTLD_GLOBAL);
    FcInit();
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

extern "C" void PmPrepareStart(void) {
    static bool started = false;
    if (started) return;
    started = true;
    try {
        std::thread(PrepareWindowSystem, X11PlatformAhead()).detach();
    } catch (const std::system_error&) {
        // No thread: Qt does the same work itself when it starts.
    }
}
