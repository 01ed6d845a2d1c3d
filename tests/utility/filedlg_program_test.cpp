// The program with the alternative file dialogs chosen in its preferences: File open shows the
// utility library's dialog, and a picture typed into it is read and shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/settings.h"
#include "tests/app/program_support.h"

TEST(ProgramFileDialogs, OpenThroughTheAlternativeDialogShowsThePicture) {
    if (!XServerAvailable()) GTEST_SKIP() << "no X server answers on DISPLAY, or xdotool is missing";
    const std::string hopper = LUMIVANE_CORPUS "/bmp/bmpsuite-via-pillow/hopper_rle8.bmp";
    if (!std::filesystem::exists(hopper)) GTEST_SKIP() << "no corpus";
    ProgramUnderTest program;
    std::filesystem::copy_file(hopper, program.Folder() + "/hopper.bmp");   // the folder it starts in
    setenv("XDG_CONFIG_HOME", program.ConfigHome().c_str(), 1);
    PARMS parms;
    BuildDefaultSettings(&parms);
    parms.flOptions |= PO_ALTDIALOGS;
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "LUMIVANE", "PARMS", &parms, sizeof parms));
    Picture expected;
    ASSERT_TRUE(ReadPicture(hopper, &expected));

    ASSERT_TRUE(program.Start({}));
    program.Keys("alt+f o");   // File, Open
    ASSERT_TRUE(program.WaitForWindow("File open")) << "the utility library's dialog, not the standard one";
    // The name box takes keys once the first listing is over: typed again until the picture opens.
    bool fOpened = false;
    for (int i = 0; i < 10 && !fOpened; ++i) {
        program.Keys("ctrl+a");
        program.Type("hopper.bmp");
        program.Keys("Return");
        fOpened = program.WaitForTitle("Lumivane - hopper.bmp", 2000);
    }
    EXPECT_TRUE(fOpened);
    EXPECT_TRUE(program.WaitUntilShowing(expected));
    EXPECT_EQ(program.Close(), 0) << program.ErrorOutput();
    EXPECT_EQ(program.ErrorOutput().find("Assertion"), std::string::npos) << program.ErrorOutput();
}
