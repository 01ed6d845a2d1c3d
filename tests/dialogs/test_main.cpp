// Dialog tests: the program's resources registered, an anchor block and a message queue on
// the interface thread, Qt's offscreen platform unless the test asks for the X server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/cp/cp.h"
#include "platform/pm/pm.h"
#include "resources/resources.h"
#include "support.h"
#include "tests/common/pm_test_main.h"

HAB testHab = 0;

namespace {
// The program registers the dialogs' controls at start-up; the tests do it once for all.
struct DialogControls : ::testing::Environment {
    void SetUp() override { ASSERT_TRUE(RegisterDialogControls(testHab)); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();   // listing needs no window system
    std::string scratch = MakeScratchHome("lumivane-dialogs");
    if (scratch.empty()) return 2;
#ifdef USE_X_SERVER
    setenv("QT_QPA_PLATFORM", getenv("DISPLAY") ? "xcb;offscreen" : "offscreen", 1);   // no server: skipped
#else
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    if (RegisterProgramResources() != NO_ERROR) return 2;
    ::testing::AddGlobalTestEnvironment(new DialogControls);
    return RunTestsWithQueue(scratch, &testHab);
}
