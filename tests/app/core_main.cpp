// Runs the program's unit tests with an anchor block and a message queue on the interface
// thread, with a user profile and runtime folder of their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/common/pm_test_main.h"

HAB testHab = 0;   // the interface thread's anchor block

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    std::string scratch = MakeScratchHome("lumivane-core");
    if (scratch.empty()) return 2;
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PmSetApplication("lumivane", "lumivane");   // the program's profile, which the tests read and write
    return RunTestsWithQueue(scratch, &testHab);
}
