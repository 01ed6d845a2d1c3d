// The user profile file when things go wrong: read errors, damage, several processes writing at
// once, pipes, devices and links named as the profile, and no home folder in the environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pm/pm.h"
#include "platform/pm/profile_file.h"

namespace {

// Each test works on a scratch folder of its own: XDG_CONFIG_HOME points there, so the profile
// under test is scratch/lumivane/user.prf. Write and Read go through the profile API, while Bytes
// and Put handle the raw file behind its back, to compare or damage it.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        PmSetApplication("lumivane", "lumivane");   // as the program names itself
        // mkdtemp replaces the six X in place, so the name must end with them and the string must
        // be writable.
        scratch = testing::TempDir() + "profile-XXXXXX";
        ASSERT_NE(mkdtemp(scratch.data()), nullptr);
        // Nothing restores this variable after a test; the next SetUp sets it again, also after
        // the test that removes it.
        setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
        folder = scratch + "/lumivane";
        path = folder + "/user.prf";
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + scratch + "'").c_str()), 0); }

    static std::string Bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on. The folder must exist already.
    static void Put(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    static bool Write(const std::string& key, const std::string& value) {
        return PrfWriteProfileString(HINI_USERPROFILE, "APP", key.c_str(), value.c_str());
    }
    // The default text cannot be mistaken for a stored value of these tests, so a missing key
    // shows as "<default>" and not as an empty string.
    static std::string Read(const std::string& key) {
        char buf[64] = "";
        PrfQueryProfileString(HINI_USERPROFILE, "APP", key.c_str(), "<default>", buf, sizeof buf);
        return buf;
    }
    void WriteKeys(int cKeys) const {
        for (int i = 0; i < cKeys; i++) ASSERT_TRUE(Write("K" + std::to_string(i), "v" + std::to_string(i)));
    }
    // Runs body in a child process and gives its exit status.
    template <typename Body>
    static int InChild(Body body) {
        // The child leaves through _exit, which skips exit handlers and the flushing of buffers
        // copied from the parent. A child ended by a signal gives -1, which no exit status equals.
        pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string scratch, folder, path;
};

// A profile that cannot be read is not damaged: the write fails and the file stays whole.
TEST_F(ProfileFile, AReadErrorFailsTheWriteAndKeepsTheFile) {
    WriteKeys(20);
    const std::string before = Bytes(path);
    // The limit is set in the child, so the parent can still open files for the checks below.
    // Descriptors 0 to 2 fill a limit of 3, and the next open fails.
    int status = InChild([] {
        struct rlimit rl{3, 3};   // no descriptor left to open the profile with
        setrlimit(RLIMIT_NOFILE, &rl);
        return Write("NEW", "x") ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "the write reports its failure";
    EXPECT_EQ(Bytes(path), before);
    EXPECT_NE(access((path + ".corrupt").c_str(), F_OK), 0);
    EXPECT_EQ(Read("K19"), "v19");
}

TEST_F(ProfileFile, DamageKeepsEveryCompleteEntryAndEveryDamagedCopy) {
    WriteKeys(21);
    std::string whole = Bytes(path);
    Put(path, whole.substr(0, whole.size() - 3));
    EXPECT_EQ(Read("K0"), "v0");
    EXPECT_EQ(Read("K8"), "v8");
    // K9 and not K20 is last because the keys stand in text order: K0, K1, K10 to K19, K2, K20, K3
    // to K9. Cutting 3 bytes therefore damages K9 alone.
    EXPECT_EQ(Read("K9"), "<default>") << "the cut entry, the last in the file";
    ASSERT_TRUE(Write("A", "1"));
    EXPECT_EQ(Bytes(path + ".corrupt"), whole.substr(0, whole.size() - 3));
    EXPECT_EQ(Read("K20"), "v20") << "the entries before the damage are written back";

    // The name .corrupt is taken by now, so this second damaged file has to go to .corrupt.1.
    Put(path, "not a profile");
    ASSERT_TRUE(Write("B", "2"));
    EXPECT_EQ(Bytes(path + ".corrupt.1"), "not a profile");
    EXPECT_EQ(Bytes(path + ".corrupt"), whole.substr(0, whole.size() - 3)) << "the earlier copy stays";
    EXPECT_EQ(Read("B"), "2");
}

TEST_F(ProfileFile, TwoProcessesWritingAtOnceLoseNoKey) {
    ASSERT_TRUE(Write("START", "1"));
    pid_t apid[2];
    for (int p = 0; p < 2; p++) {
        apid[p] = fork();
        if (apid[p] == 0) {
            bool ok = true;
            // Child p writes p.0 to p.99, so the two share no key and a missing one means that one
            // process wrote back a stale file. Write stands before ok so that a failure does not
            // skip the later keys.
            for (int i = 0; i < 100; i++) ok = Write(std::to_string(p) + "." + std::to_string(i), "x") && ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t pid : apid) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int cLost = 0;
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < 100; i++) cLost += Read(std::to_string(p) + "." + std::to_string(i)) != "x";
    EXPECT_EQ(cLost, 0);
}

// Only regular files are read; a link keeps pointing at its file when the profile is written.
TEST_F(ProfileFile, PipesAndDevicesAreNotReadAndLinksStay) {
    // This write also creates the lumivane folder, which SetUp does not, so that mkfifo has a
    // place for the pipe.
    WriteKeys(1);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a pipe that has no partner normally blocks, so the time limit shows that neither
    // call waited for one.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Read("K0"), "<default>");
    EXPECT_FALSE(Write("K1", "x"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    ASSERT_EQ(unlink(path.c_str()), 0);
    // /dev/zero has no end, so reading it as a profile would not finish. The link must be judged
    // by what it points at.
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    EXPECT_EQ(Read("K0"), "<default>");
    EXPECT_FALSE(Write("K1", "x"));

    ASSERT_EQ(unlink(path.c_str()), 0);
    const std::string real = scratch + "/real.prf";
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    Put(real, "LVPRF1\n");
    // Mode 0640 differs from the 0600 of a new profile, so the last check can tell a kept mode
    // from a fresh one.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_TRUE(Write("K2", "linked"));
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read("K2"), "linked");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileFile, ANewProfileIsPrivate) {
    ASSERT_TRUE(Write("K", "v"));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Without HOME the home folder comes from the password database, never a shared folder.
TEST_F(ProfileFile, WithoutHomeThePasswordDatabaseGivesTheFolder) {
    const char* pszHome = getenv("HOME");
    // The value is copied because unsetenv may invalidate the pointer from getenv. HOME is set
    // again before the first assertion, which could leave the test early.
    const std::string home = pszHome ? pszHome : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const std::string found = pm::UserProfileFolder();
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    struct passwd* ppw = getpwuid(getuid());
    ASSERT_NE(ppw, nullptr);
    EXPECT_EQ(found, std::string(ppw->pw_dir) + "/.config/lumivane");
}

}  // namespace
