// Runs the printing tests with an anchor block and a message queue, on Qt's offscreen platform,
// with a user profile of their own, against the print server that the test command started
// (CUPS_SERVER).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/common/pm_test_main.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();   // listing needs no window system
    std::string scratch = MakeScratchHome("lumivane-print");
    if (scratch.empty()) return 2;
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return RunTestsWithQueue(scratch);
}
