// Runs the tests with an anchor block and a message queue on the interface thread, on Qt's
// offscreen platform, with a user profile of their own and no print server of the machine
// unless the test executable asks for the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/common/pm_test_main.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();   // listing needs no window system
    std::string scratch = MakeScratchHome("lumivane-utility");
    if (scratch.empty()) return 2;
#ifndef USE_REAL_PRINT_SERVER
    setenv("CUPS_SERVER", (scratch + "/no-print-server").c_str(), 1);
    setenv("HOME", scratch.c_str(), 1);
#endif
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return RunTestsWithQueue(scratch);
}
