// The load routine's flags and the version line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "utility/services.h"

// Calls the load routine directly to see which module handle it keeps for each flag, and checks
// the version line.
TEST(Module, LoadRoutineFlags) {
    // The real handle is put back at the end, because the stored one is shared by the whole
    // process.
    HMODULE kept = Morlane1Module();
    EXPECT_NE(kept, 0u) << "the library registers itself when loaded";
    EXPECT_EQ(MORLANE1INITTERM(42, 0), 1u);
    EXPECT_EQ(Morlane1Module(), 42u);
    EXPECT_EQ(MORLANE1INITTERM(0, 2), 0u);
    EXPECT_EQ(Morlane1Module(), 42u);
    EXPECT_EQ(MORLANE1INITTERM(0, 1), 1u);
    EXPECT_EQ(Morlane1Module(), 0u);
    MORLANE1INITTERM(kept, 0);
}

TEST(Module, VersionLine) {
    char buf[128];
    std::memset(buf, 'X', sizeof buf);
    ULONG n = GETVERSIONMORLANE1(buf);
    std::string line(buf);
    EXPECT_EQ(n, line.size());
    // 35 characters of fixed text, 8 for the padded address and 2 for the line end.
    EXPECT_EQ(line.size(), 45u);
    char address[32];
    std::snprintf(address, sizeof address, "%8x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&MORLANE1INITTERM)));
    EXPECT_EQ(line, std::string("MORLANE1  1.00    Sep 22 1992    @ ") + address + "\r\n");
}
