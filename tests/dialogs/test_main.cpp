// Dialog tests: the program's resources registered, an anchor block and a message queue on
// the interface thread, Qt's offscreen platform unless the test asks for the X server.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/cp/cp.h"
#include "platform/pm/pm.h"
#include "resources/resources.h"
#include "support.h"

HAB testHab = 0;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();   // listing needs no window system
    char scratch[] = "/tmp/lumivane-dialogs-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return 2;
    std::string runtime = std::string(scratch) + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (std::string(scratch) + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
#ifdef USE_X_SERVER
    setenv("QT_QPA_PLATFORM", getenv("DISPLAY") ? "xcb;offscreen" : "offscreen", 1);   // no server: skipped
#else
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    if (RegisterProgramResources() != NO_ERROR) return 2;
    HAB hab = testHab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    int rc = RUN_ALL_TESTS();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::filesystem::remove_all(scratch);
    return rc;
}
