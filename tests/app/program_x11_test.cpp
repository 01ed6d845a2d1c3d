// The program as a user meets it, on the X server of DISPLAY: real keys and clicks through
// xdotool, the window grabbed by ImageMagick, files read back by ImageMagick. Every wait has a
// time limit, so a hang fails the test instead of blocking the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/main.h"
#include "app/settings.h"
#include "tests/app/program_support.h"

namespace {
// LUMIVANE_CORPUS is a string literal set outside this code, like LUMIVANE_PROGRAM and
// LUMIVANE_VERSION_TEXT below. The tests only read pictures under it. A test that saves beside its
// picture works on a copy made by CopyOf.
const std::string kCorpus = LUMIVANE_CORPUS;
const std::string kHopper = kCorpus + "/bmp/bmpsuite-via-pillow/hopper_rle8.bmp";

// GoogleTest builds a new fixture for each test, so each has its own program object. Within one
// test the same object is started and closed several times, and its folder and profile carry over
// from one start to the next. Some tests rely on that, and others have to order their passes
// because of it.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running. This holds for the whole fixture,
        // including the tests that start the program without a display.
        if (!XServerAvailable()) GTEST_SKIP() << "no X server answers on DISPLAY, or xdotool is missing";
        // Paths are built as Folder() + "/name", so an empty folder would turn them into names in
        // the root directory. A fatal failure here stops the test before any such path is used.
        ASSERT_FALSE(program.Folder().empty());
    }
    // A copy of a picture in the program's folder, where it may write.
    std::string CopyOf(const std::string& path, const std::string& name) {
        // The name may contain a subfolder, which must exist already. copy_file creates no
        // folders, and it throws when the target is there, so a name can be used once per test.
        std::string copy = program.Folder() + "/" + name;
        std::filesystem::copy_file(path, copy);
        // copy_file takes over the mode of the source, which may be read-only in the corpus. This
        // call replaces the mode with read and write for the owner.
        std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return copy;
    }
    // Every start is paired with this call, so that the next pass of a loop begins with no program
    // running. The checks do not end the test, so the remaining passes still run. The error output
    // is searched for an assertion message in addition to the exit status.
    void ExpectClosesCleanly() {
        EXPECT_EQ(program.Close(), 0) << program.ErrorOutput();
        EXPECT_EQ(program.ErrorOutput().find("Assertion"), std::string::npos) << program.ErrorOutput();
    }
    ProgramUnderTest program;
};
}  // namespace

TEST_F(ProgramTest, ShowsThePictureItWasStartedWithByHostOrDriveName) {
    Picture expected;
    ASSERT_TRUE(ReadPicture(kHopper, &expected));
    // The same file in the DOS form: /a/b.bmp becomes C:\a\b.bmp. Drive C: thus stands for the
    // root of the host's file system.
    std::string driveForm = "C:" + kHopper;
    std::replace(driveForm.begin(), driveForm.end(), '/', '\\');
    for (const std::string& name : {kHopper, driveForm}) {
        ASSERT_TRUE(program.Start({name}));
        EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp")) << name;
        EXPECT_TRUE(program.WaitUntilShowing(expected)) << name;
        ExpectClosesCleanly();
    }
}

// Also when the program ends this early again and again: the work it starts ahead of the
// window system (loading libraries on threads) must not abort the exit.
TEST_F(ProgramTest, WithoutADisplayItSaysSoInOneLine) {
    // An empty DISPLAY names no server at all, while the second value names one where none is
    // expected to answer. These are two different ways for the connection to fail.
    for (const char* display : {"", ":97531"}) {
        // Both variables are removed because Qt could otherwise pick a platform that needs no X
        // server and start normally. The program's error output is joined to its standard output,
        // and the shell then adds the exit status as a line of its own.
        std::string command = "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY='" + std::string(display) + "' " + LUMIVANE_PROGRAM + " 2>&1; echo \"rc=$?\"";
        for (int i = 0; i < 20; ++i) {
            std::string out = Shell(command, 20);
            ASSERT_NE(out.find("rc=1"), std::string::npos) << display << ", run " << i << ": " << out;
            ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << display << ": one line, then the status: " << out;
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // nothing may come before the program's own line.
            ASSERT_EQ(out.rfind("lumivane: ", 0), 0u) << out;
        }
    }
}

// A Linux user's first tries answer on the terminal, with or without a display, and start nothing.
TEST_F(ProgramTest, HelpAndVersionAnswerOnTheTerminal) {
    // The expected beginnings include the line end, so the whole first line has to agree, while
    // more text may follow it. The version is joined in from the build's macro and needs no change
    // here when it moves on.
    struct Case {
        const char* arg;
        const char* begins;
    } cases[] = {{"--help", "Usage: lumivane [-D] [-P] [PICTURE]\n"}, {"--version", "lumivane " LUMIVANE_VERSION_TEXT "\n"}};
    for (const Case& c : cases) {
        // getenv returns null when the variable is not set, and a std::string must not be built
        // from null, hence the fallback to an empty text below.
        const char* pszOwn = std::getenv("DISPLAY");   // the test's own X server
        for (const char* display : {"", pszOwn ? pszOwn : ""}) {
            std::string out = Shell("env DISPLAY='" + std::string(display) + "' " + LUMIVANE_PROGRAM + " " + c.arg + "; echo \"rc=$?\"", 20);
            EXPECT_EQ(out.rfind(c.begins, 0), 0u) << c.arg << ": " << out;
            EXPECT_NE(out.find("rc=0"), std::string::npos) << c.arg << ": " << out;
        }
    }
}

TEST_F(ProgramTest, FileOpenFromTheKeyboardInBothDialogsShowsThePicture) {
    CopyOf(kHopper, "chosen.bmp");
    Picture expected;
    ASSERT_TRUE(ReadPicture(kHopper, &expected));
    // The alternative dialog has to come first. Preferences are kept in the profile across a
    // restart, so once "Standard" has been chosen, the next start in this folder would no longer
    // show the default dialog.
    for (bool fStandard : {false, true}) {
        ASSERT_TRUE(program.Start({}));   // in its folder, where the copy is
        if (fStandard) {   // Preferences: the system's (Qt's) file dialog
            program.Keys("alt+f f");
            // The click goes to a position in the dialog, so it depends on the layout. Whoever
            // moves the controls of Preferences has to adapt the numbers here and in the settings
            // test below.
            ASSERT_TRUE(program.ClickIn("Preferences", 60, 42));   // "Standard"
            program.Keys("Return");
        }
        program.Keys("ctrl+o");
        // Keys go to whichever window has the focus. Without this wait the name could be typed
        // into the main window before the dialog is up.
        ASSERT_TRUE(program.WaitForWindow("File open"));
        program.Keys("BackSpace");   // the alternative dialog's mask "*"
        program.Type("chosen.bmp");
        program.Keys("Return");
        EXPECT_TRUE(program.WaitForTitle("Lumivane - chosen.bmp")) << (fStandard ? "standard" : "alternative");
        EXPECT_TRUE(program.WaitUntilShowing(expected));
        ExpectClosesCleanly();
    }
}

TEST_F(ProgramTest, PasteAtStartTakesAnotherProgramsPicture) {
    std::string png = program.Folder() + "/offered.png";
    ASSERT_EQ(std::system(("timeout 20 convert " + kHopper + " " + png).c_str()), 0);
    Picture expected;
    ASSERT_TRUE(ReadPicture(png, &expected));
    // On X the owner of the clipboard hands over the data only when another program asks for it.
    // The offer must therefore be in place before the start, and the object must stay in scope
    // until the program has pasted.
    ClipboardOffer offer(png, "image/png");
    ASSERT_TRUE(offer.Offered());
    ASSERT_TRUE(program.Start({"-p"}));
    EXPECT_TRUE(program.WaitForTitle("Lumivane - (Untitled)"));
    EXPECT_TRUE(program.WaitUntilShowing(expected));
    ExpectClosesCleanly();
}

// The clipboard is read first and the file then opened in its place, in whichever form the
// flag comes.
TEST_F(ProgramTest, PasteFlagAndAFileShowTheFile) {
    std::string png = program.Folder() + "/offered.png";
    // The offered picture is the mirror image of the file. If both were alike, the pixels could
    // not tell whether the clipboard or the file ended up in the window.
    ASSERT_EQ(std::system(("timeout 20 convert " + kHopper + " -flop " + png).c_str()), 0);
    ClipboardOffer offer(png, "image/png");
    ASSERT_TRUE(offer.Offered());
    Picture expected;
    ASSERT_TRUE(ReadPicture(kHopper, &expected));
    // The two forms differ in the flag character, in the case of the letter and in the place of
    // the flag, before or after the file name.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-P", kHopper},
                                                 std::vector<std::string>{kHopper, "/p"}}) {
        ASSERT_TRUE(program.Start(args));
        EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp")) << args[0];
        EXPECT_TRUE(program.WaitUntilShowing(expected)) << args[0];
        ExpectClosesCleanly();
    }
}

// A paste that fails (the offered picture cannot be read) leaves the open picture and its edit.
TEST_F(ProgramTest, AFailedPasteKeepsThePictureAndItsEdits) {
    std::string mirrored = program.Folder() + "/mirrored.png", junk = program.Folder() + "/junk.png";
    ASSERT_EQ(std::system(("timeout 20 convert " + kHopper + " -flop " + mirrored).c_str()), 0);
    // Random bytes offered under the type image/png: the program finds a format it can ask for,
    // and fails only when it decodes the data.
    ASSERT_EQ(std::system(("head -c 5000 /dev/urandom > " + junk).c_str()), 0);
    Picture expected;
    // The expected picture is the mirrored one, as it is the edited state that has to outlive the
    // failed paste.
    ASSERT_TRUE(ReadPicture(mirrored, &expected));
    ClipboardOffer offer(junk, "image/png");
    ASSERT_TRUE(offer.Offered());
    ASSERT_TRUE(program.Start({kHopper}));
    ASSERT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp"));
    program.Keys("alt+e r");   // Mirror
    // The star marks an unsaved change. Waiting for it makes sure that the edit is finished before
    // the paste begins.
    ASSERT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp*"));
    program.Keys("shift+Insert");
    EXPECT_TRUE(program.AnswerMessageBox("Lumivane - Error"));
    // The star must still be there: a paste that had replaced the picture would show (Untitled),
    // and one that had reloaded the file would show no star.
    EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp*"));
    EXPECT_TRUE(program.WaitUntilShowing(expected));
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, CtrlCCopiesForOtherProgramsAndCtrlVPastesBack) {
    Picture expected;
    ASSERT_TRUE(ReadPicture(kHopper, &expected));
    ASSERT_TRUE(program.Start({kHopper}));
    ASSERT_TRUE(program.WaitUntilShowing(expected));
    program.Keys("ctrl+c");
    std::string copied = program.Folder() + "/copied.png";
    Picture read;
    // The copy is made in another process, at a time the test does not know. Fetching and decoding
    // are therefore repeated together until a complete picture has been read.
    EXPECT_TRUE(WaitFor([&] { return ClipboardToFile("image/png", copied) && ReadPicture(copied, &read); }, 10000));
    // Comparing inside EXPECT_TRUE keeps the pixel data out of the failure message.
    EXPECT_TRUE(read.rgb == expected.rgb) << "the copy another program reads";
    program.Keys("ctrl+v");
    // The pasted pixels equal those already shown, so only the change of title proves that the
    // paste took place.
    EXPECT_TRUE(program.WaitForTitle("Lumivane - (Untitled)"));
    EXPECT_TRUE(program.WaitUntilShowing(expected));
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, FileNewMakesAnUntitledPictureOfTheDialogsSize) {
    ASSERT_TRUE(program.Start({}));
    program.Keys("alt+f n");   // File, New: 640 x 480 in colour 0 (white) by default
    ASSERT_TRUE(program.WaitForWindow("File new"));
    program.Keys("Return");
    EXPECT_TRUE(program.WaitForTitle("Lumivane - (Untitled)"));
    // A patch of 100 x 100 pixels with 3 bytes each, 30000 bytes of 255, is looked for in the
    // window in place of the full 640 x 480 page.
    Picture white;
    white.cx = white.cy = 100;
    white.rgb.assign(100 * 100 * 3, 255);
    EXPECT_TRUE(program.WaitUntilShowing(white));
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, MirrorThenUndoGivesBackThePixels) {
    Picture original, mirrored;
    ASSERT_TRUE(ReadPicture(kHopper, &original));
    // ImageMagick's -flop mirrors left to right and gives a reference that owes nothing to the
    // program's own Mirror.
    ASSERT_EQ(std::system(("timeout 20 convert " + kHopper + " -flop " + program.Folder() + "/flop.ppm").c_str()), 0);
    ASSERT_TRUE(ReadPicture(program.Folder() + "/flop.ppm", &mirrored));
    ASSERT_TRUE(program.Start({kHopper}));
    ASSERT_TRUE(program.WaitUntilShowing(original));
    program.Keys("alt+e r");   // Edit, Mirror
    EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp*"));
    EXPECT_TRUE(program.WaitUntilShowing(mirrored));
    program.Keys("alt+BackSpace");   // Undo
    // After the only edit is undone the star has to go too, as the picture again equals its file.
    EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp"));
    EXPECT_TRUE(program.WaitUntilShowing(original));
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, SaveAsGifWritesWhatImageMagickReadsAsTheSamePixels) {
    // Save as proposes the folder of the open picture, so the test opens a copy and finds the
    // result in its own folder.
    std::string picture = CopyOf(kHopper, "hopper.bmp");
    Picture original;
    ASSERT_TRUE(ReadPicture(picture, &original));
    ASSERT_TRUE(program.Start({picture}));
    ASSERT_TRUE(program.WaitUntilShowing(original));
    program.Keys("alt+f a");   // File, Save as: the focus is on the name
    program.Keys("shift+Tab c");   // the format box: CompuServe GIF
    // Tab leads back from the format box to the name, and ctrl+a selects all of it, so that the
    // typed name replaces the proposed one.
    program.Keys("Tab ctrl+a");
    program.Type("saved.gif");
    program.Keys("Return");
    std::string saved = program.Folder() + "/saved.gif";
    EXPECT_TRUE(program.WaitForTitle("Lumivane - saved.gif"));
    Picture read;
    // The file may be missing or half written at first, so reading is repeated until it succeeds.
    EXPECT_TRUE(WaitFor([&] { return ReadPicture(saved, &read); }, 10000));
    EXPECT_EQ(Shell("identify -format %m " + saved), "GIF");
    // Equal widths and equal pixel data together also fix the height. Equality can be demanded
    // because the source has 8 bits a pixel and a GIF palette holds up to 256 colours, so nothing
    // has to be reduced.
    EXPECT_EQ(read.cx, original.cx);
    EXPECT_TRUE(read.rgb == original.rgb);
    ExpectClosesCleanly();
}

// Host names are UTF-8: the title shows their letters, and a letter typed into Save as goes
// into the file's name as UTF-8 (not as one byte of another encoding).
TEST_F(ProgramTest, NamesBeyondAsciiShowInTheTitleAndTypedOnesAreWrittenAsUtf8) {
    // In C++20 a u8 literal consists of char8_t, from which no std::string can be built directly.
    // The cast takes over the bytes as they are.
    const auto utf8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
    std::string folder = program.Folder() + utf8(u8"/ü dir");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    std::string picture = CopyOf(kHopper, utf8(u8"ü dir/bild ä.bmp"));
    ASSERT_TRUE(program.Start({picture}));
    EXPECT_TRUE(program.WaitForTitle(utf8(u8"Lumivane - bild ä.bmp"))) << program.Title();
    program.Keys("alt+f a");   // Save as, in the picture's folder
    program.Keys("ctrl+a");
    program.Type("gr");
    // The letter is sent by the name of its X key symbol, between the two plain ASCII parts of the
    // file name.
    program.Keys("udiaeresis");
    program.Type("n2.bmp");
    program.Keys("Return");
    std::string saved = folder + utf8(u8"/grün2.bmp");
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); }, 10000)) << Shell("ls -b '" + folder + "'");
    // FC is ü as a single Latin-1 byte, while UTF-8 writes it as C3 BC. The check comes after the
    // wait for the right name, when the saving has already happened.
    EXPECT_FALSE(std::filesystem::exists(folder + "/gr\xFCn2.bmp"));
    EXPECT_TRUE(program.WaitForTitle(utf8(u8"Lumivane - grün2.bmp"))) << program.Title();
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, EnlargeReduceThroughItsDialogMakesANewLevelOfTheNewSize) {
    std::string picture = CopyOf(kHopper, "hopper.bmp");
    ASSERT_TRUE(program.Start({picture}));
    ASSERT_TRUE(program.WaitForTitle("Lumivane - hopper.bmp"));
    program.Keys("alt+e e");   // Edit, Enlarge/reduce
    ASSERT_TRUE(program.WaitForWindow("Edit enlarge/reduce"));
    ASSERT_TRUE(program.ClickIn("Edit enlarge/reduce", 90, 48));   // the width field
    program.Keys("ctrl+a");
    program.Type("64");
    // Tab leaves the width field before Return confirms the dialog.
    program.Keys("Tab Return");
    EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper.bmp*"));
    program.Keys("alt+f a");   // Save as, in the picture's own format
    program.Keys("ctrl+a");
    program.Type("small.bmp");
    program.Keys("Return");
    std::string saved = program.Folder() + "/small.bmp";
    // Only the width was typed, so the height keeps its 128 rows and the result is 64x128. Until
    // the file is complete, identify gives some other text and the wait goes on.
    EXPECT_TRUE(WaitFor([&] { return Shell("identify -format %wx%h " + saved) == "64x128"; }, 10000))
        << Shell("identify " + saved);
    EXPECT_TRUE(program.WaitForTitle("Lumivane - small.bmp")) << "saved: no change left";
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, SettingsSurviveARestartAndADamagedRecordGivesTheDefaults) {
    std::string picture = CopyOf(kHopper, "hopper.bmp");
    ASSERT_TRUE(program.Start({picture}));
    ASSERT_TRUE(program.WaitForTitle("Lumivane - hopper.bmp"));
    program.Keys("alt+f f");   // File, Preferences
    ASSERT_TRUE(program.ClickIn("Preferences", 60, 98));   // "Full path name"
    program.Keys("Return");
    // With the picture at /tmp/x/hopper.bmp the title becomes Lumivane - C:\tmp\x\hopper.bmp. The
    // replacement can run over the whole text because the part before the path has no slash.
    std::string fullTitle = "Lumivane - C:" + picture;
    std::replace(fullTitle.begin(), fullTitle.end(), '/', '\\');
    EXPECT_TRUE(program.WaitForTitle(fullTitle));
    ASSERT_TRUE(program.MoveFrame(90, 70, 700, 520));
    // The program has to end here: the second start below shows what was stored, not what a
    // running window still remembers.
    ExpectClosesCleanly();

    ASSERT_TRUE(program.Start({picture}));
    EXPECT_TRUE(program.WaitForTitle(fullTitle)) << "the preference came back from the profile";
    EXPECT_EQ(program.FrameGeometry(), "90,70 700x520") << "the window's place came back";
    ExpectClosesCleanly();

    // A record one byte short, as a damaged profile may hold it.
    setenv("XDG_CONFIG_HOME", program.ConfigHome().c_str(), 1);
    PARMS parms;
    BuildDefaultSettings(&parms);
    // The short record asks for full path names, which is not the default. If it were accepted in
    // spite of its length, the title below would show the path.
    parms.flOptions |= PO_FULLPATH;
    // With XDG_CONFIG_HOME set, this process's own Prf calls reach the profile of the program
    // under test.
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "LUMIVANE", "PARMS", &parms, sizeof parms - 1));
    ASSERT_TRUE(program.Start({picture}));
    EXPECT_TRUE(program.WaitForTitle("Lumivane - hopper.bmp")) << "the defaults show the file name only";
    ExpectClosesCleanly();
    PARMS stored, defaults;
    // The length goes in as the size of the buffer and comes back as the number of bytes stored.
    // It must be the full record again, which shows that the damaged one was replaced in the
    // profile as well.
    ULONG cb = sizeof stored;
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "LUMIVANE", "PARMS", &stored, &cb));
    BuildDefaultSettings(&defaults);
    EXPECT_EQ(cb, sizeof stored);
    EXPECT_EQ(stored.flOptions, defaults.flOptions);
    EXPECT_EQ(stored.cExtensions, defaults.cExtensions);
}

TEST_F(ProgramTest, MissingAndMalformedFilesGiveAMessageAndTheProgramGoesOn) {
    std::string text = program.Folder() + "/notes.gif";
    ASSERT_EQ(std::system(("echo 'not a picture' > " + text).c_str()), 0);
    // Three kinds of failure: no file at all, a text under a picture's extension, and a bitmap
    // whose compressed rows are malformed.
    const std::string files[] = {program.Folder() + "/missing.gif", text,
                                 kCorpus + "/bmp/bmpsuite-via-pillow/hopper_rle8_row_overflow.bmp"};
    for (const std::string& file : files) {
        ASSERT_TRUE(program.Start({file})) << file;
        EXPECT_TRUE(program.AnswerMessageBox("Lumivane - Error")) << file;
        EXPECT_TRUE(program.Running()) << file;
        EXPECT_TRUE(program.WaitForTitle("Lumivane")) << file << ": no picture is open";
        program.Keys("alt+e");   // the program still answers: its Edit menu opens and closes
        // Escape takes the menu away again, so that the close meets the plain main window.
        program.Keys("Escape");
        ExpectClosesCleanly();
    }
}

TEST_F(ProgramTest, ClosingWhileTheWorkerIsBusyEndsInOrder) {
    std::string big = program.Folder() + "/big.bmp";
    // 4000 x 3000 noise pixels make 12 million to convert, which keeps the worker occupied while
    // the close arrives.
    ASSERT_TRUE(WriteNoiseBitmap(big, 4000, 3000));
    ASSERT_TRUE(program.Start({"-D", big}));
    // Loading a picture of this size takes longer, hence a limit of its own.
    ASSERT_TRUE(program.WaitForTitle("Lumivane - big.bmp", 20000)) << program.Title() << program.ErrorOutput();
    // Dither is an option that the next conversion uses, so it has to be chosen before Color.
    program.Keys("alt+c d");   // Convert, Dither
    program.Keys("alt+c c");   // Convert, Color: a long dithered conversion on the worker
    // There is deliberately no wait for the conversion: the close has to come while it is running.
    ExpectClosesCleanly();
    // The path comes from the function that the program code itself provides, since the log lies
    // beside the program or, where that folder cannot be written, in the user's state folder.
    std::string logPath = LogFilePath(LUMIVANE_PROGRAM);
    std::string log = Shell("cat " + logPath);
    EXPECT_EQ(log.rfind("LUMIVANE  1.00    ", 0), 0u) << log;
    EXPECT_NE(log.find("MORLANE2"), std::string::npos) << log;
    // The log would otherwise stay behind beside the program after the test.
    std::remove(logPath.c_str());
}
