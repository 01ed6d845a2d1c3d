// Runs the view and thread tests with an anchor block and a message queue on the interface
// thread, with a user profile and runtime folder of their own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/common/pm_test_main.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    std::string scratch = MakeScratchHome("lumivane-view");
    if (scratch.empty()) return 2;
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return RunTestsWithQueue(scratch);
}
