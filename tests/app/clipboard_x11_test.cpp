// Clipboard exchange between processes, as a user meets it: the real program driven by xdotool
// on an X server of its own, with a second Lumivane or a small owner of our own that offers a
// forged block on the other end. Every wait has a time limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/app/program_support.h"

namespace {
const std::string kCorpus = LUMIVANE_CORPUS;
const std::string kHopper = kCorpus + "/bmp/bmpsuite-via-pillow/hopper_rle8.bmp";
const char kPrivateType[] = "application/x-lumivane-bitmap";

std::string ClipboardTargets() { return Shell("xclip -selection clipboard -o -t TARGETS", 5); }

// Waits until the clipboard offers the type, then writes its bytes to the file.
bool SaveClipboard(const std::string& type, const std::string& file) {
    if (!WaitFor([&] { return ClipboardTargets().find(type) != std::string::npos; }, 10000)) return false;
    Shell("xclip -selection clipboard -o -t " + type + " > '" + file + "'", 10);
    return std::filesystem::exists(file) && std::filesystem::file_size(file) > 0;
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Mean difference per channel, 0 to 255.
double MeanError(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i++) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / static_cast<double>(a.rgb.size());
}

// Another program holding the clipboard: clipboard_owner, ended with the test.
class Owner {
public:
    explicit Owner(const std::vector<std::string>& args) {
        pid_ = fork();
        if (pid_ == 0) {
            unsetenv("QT_QPA_PLATFORM");   // the test's own is offscreen
            std::vector<char*> argv{const_cast<char*>(CLIPBOARD_OWNER)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(CLIPBOARD_OWNER, argv.data());
            _exit(127);
        }
    }
    ~Owner() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_;
};

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XServerAvailable() || system("command -v xclip >/dev/null") != 0) GTEST_SKIP() << "needs DISPLAY and xclip";
        folder = program.Folder();
    }
    void TearDown() override { Shell("pkill -f 'xclip -selection clipboard .*" + folder + "'"); }

    // Another program takes the clipboard with nothing on it, so that what comes next is new.
    void ClearClipboard() {
        std::string empty = folder + "/empty";
        std::ofstream{empty};
        Shell("xclip -selection clipboard -i '" + empty + "' >/dev/null 2>&1");
    }

    // A true-colour picture of many more than 256 colours.
    std::string TrueColourPicture() {
        std::string file = folder + "/plasma.png";
        Shell("convert -seed 7 -size 120x90 plasma: -depth 8 PNG24:'" + file + "'", 20);
        return file;
    }
    // The program's picture as another program gets it: Copy, then the PNG read by xclip.
    bool CopiedPicture(ProgramUnderTest& p, Picture* pic, const std::string& name) {
        ClearClipboard();
        p.Keys("ctrl+Insert");
        std::string file = folder + "/" + name + ".png";
        return SaveClipboard("image/png", file) && ReadPicture(file, pic);
    }
    ProgramUnderTest program;
    std::string folder;
};
}  // namespace

TEST_F(ClipboardTest, TwoProgramsExchangeTheBlockItselfThroughTheirOwnFormat) {
    ASSERT_TRUE(program.Start({kHopper}));
    ASSERT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp"));
    program.Keys("ctrl+Insert");
    std::string sent = folder + "/sent.block";
    ASSERT_TRUE(SaveClipboard(kPrivateType, sent));

    ProgramUnderTest second;
    ASSERT_TRUE(second.Start({}));
    second.Keys("shift+Insert");
    ASSERT_TRUE(second.WaitForTitle("Lumivane - (Untitled)")) << second.Title();
    ClearClipboard();
    second.Keys("ctrl+Insert");
    std::string back = folder + "/back.block";
    ASSERT_TRUE(SaveClipboard(kPrivateType, back));
    std::string a = Bytes(sent), b = Bytes(back);
    ASSERT_GE(a.size(), 65536u);
    EXPECT_TRUE(a == b) << "the same header, palette and pixel indices";
    EXPECT_EQ(second.Close(), 0);
    EXPECT_EQ(program.Close(), 0);
}

TEST_F(ClipboardTest, AForgedBlockIsIgnoredAndTheSystemBitmapTaken) {
    ASSERT_TRUE(program.Start({kHopper}));
    ASSERT_TRUE(program.WaitForTitle("Lumivane - hopper_rle8.bmp"));
    program.Keys("ctrl+Insert");
    std::string block = folder + "/real.block";
    ASSERT_TRUE(SaveClipboard(kPrivateType, block));
    EXPECT_EQ(program.Close(), 0);
    std::string bytes = Bytes(block);
    std::string forged = folder + "/forged.block";
    std::ofstream(forged, std::ios::binary) << bytes.substr(0, 70000);   // header sound, pixels cut short
    std::string png = TrueColourPicture();
    Picture expected, pasted;
    ASSERT_TRUE(ReadPicture(png, &expected));

    Owner owner({std::string("image/png=") + png, std::string(kPrivateType) + "=" + forged});
    ASSERT_TRUE(WaitFor([] { return ClipboardTargets().find(kPrivateType) != std::string::npos; }, 10000));
    ProgramUnderTest second;
    ASSERT_TRUE(second.Start({}));
    second.Keys("shift+Insert");
    ASSERT_TRUE(second.WaitForTitle("Lumivane - (Untitled)")) << second.Title();
    ASSERT_TRUE(CopiedPicture(second, &pasted, "after-forgery"));
    ASSERT_EQ(pasted.cx, expected.cx) << "the picture of the system bitmap, not the forged block's";
    EXPECT_LT(MeanError(expected, pasted), 6.0) << "the system bitmap's picture";
    EXPECT_EQ(second.Close(), 0);
}

