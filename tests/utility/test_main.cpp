// Runs the tests with an anchor block and a message queue on the interface thread, on Qt's
// offscreen platform, with a user profile of their own and no print server of the machine
// unless the test executable asks for the real one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/pm/pm.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();   // listing needs no window system
    char scratch[] = "/tmp/lumivane-utility-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return 2;
    std::string runtime = std::string(scratch) + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (std::string(scratch) + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
#ifndef USE_REAL_PRINT_SERVER
    setenv("CUPS_SERVER", (std::string(scratch) + "/no-print-server").c_str(), 1);
    setenv("HOME", scratch, 1);
#endif
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    int rc = RUN_ALL_TESTS();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::filesystem::remove_all(scratch);
    return rc;
}
