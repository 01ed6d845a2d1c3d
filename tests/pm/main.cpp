// Test runner of the window-system layer: the application object comes first, then the
// interface thread's anchor block and queue, then the tests.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support.h"

int main(int argc, char** argv) {
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (platform && strcmp(platform, "xcb") == 0 && getenv("DISPLAY") == nullptr) {
        printf("no X server (DISPLAY is unset): skipped\n");
        return 77;
    }
    if (getenv("QT_QPA_PLATFORM") == nullptr && getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char runtime[] = "/tmp/pmtest-xdg-XXXXXX";
    bool ownRuntime = getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtime) != nullptr;
    if (ownRuntime) setenv("XDG_RUNTIME_DIR", runtime, 1);
    static char config[] = "/tmp/pmtest-config-XXXXXX";   // the user profile of these tests
    if (mkdtemp(config)) setenv("XDG_CONFIG_HOME", config, 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    pmtest::Hab();
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);   // the scratch profile goes with the run
    if (ownRuntime) std::filesystem::remove_all(runtime, ec);
    return rc;
}
