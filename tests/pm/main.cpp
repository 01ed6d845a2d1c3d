// Test runner of the window-system layer: the application object comes first, then the
// interface thread's anchor block and queue, then the tests.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    if (getenv("XDG_RUNTIME_DIR") == nullptr) {
        static char dir[] = "/tmp/pmtest-xdg-XXXXXX";
        if (mkdtemp(dir)) setenv("XDG_RUNTIME_DIR", dir, 1);
    }
    static char config[] = "/tmp/pmtest-config-XXXXXX";   // the user profile of these tests
    if (mkdtemp(config)) setenv("XDG_CONFIG_HOME", config, 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    pmtest::Hab();
    return RUN_ALL_TESTS();
}
