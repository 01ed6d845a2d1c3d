// The help library name INITHELP gives the help manager.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/cp/cp.h"
#include "utility/services.h"

// Builds a real folder holding only VIEWER.HLP and checks that a program path yields the full
// library path when that file lies beside the program, and the bare library name otherwise.
TEST(HelpLibrary, BesideTheProgramOrByNameAlone) {
    char folder[] = "/tmp/lumivane-help-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    { std::ofstream(std::string(folder) + "/VIEWER.HLP") << ".panel 1 x\n"; }
    char drive[300];
    ASSERT_EQ(CpDrivePath(folder, drive, sizeof drive), NO_ERROR);
    std::string dir = drive;
    EXPECT_EQ(HelpLibraryName((dir + "\\VIEWER.EXE").c_str()), dir + "\\VIEWER.HLP");
    EXPECT_EQ(HelpLibraryName((dir + "\\MISSING.EXE").c_str()), "MISSING.HLP");
    EXPECT_EQ(HelpLibraryName("C:\\NO.WHERE\\PROGRAM.EXE"), "PROGRAM.HLP");
    EXPECT_EQ(HelpLibraryName((dir + "\\VIEWER").c_str()), dir + "\\VIEWER.HLP") << "a path without an extension";
    std::remove((std::string(folder) + "/VIEWER.HLP").c_str());
    // rmdir removes only an empty folder, so the library file has to be deleted first.
    rmdir(folder);
}
