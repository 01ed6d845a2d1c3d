// Safe saves: what a save leaves behind when it fails or is killed, the permissions of the
// replacement from its first byte, names of any length the host allows, and the files a
// save must not touch (other spellings, link targets, devices, read-only files).
#include "platform/cp/cp.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the string must be writable; afterwards dir
        // holds the real name. Each test gets a directory of its own, which lets Entries() be
        // compared with an exact list.
        dir = testing::TempDir() + "cp-save-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Put(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        { std::ofstream(Path(name), std::ios::binary) << text; }
        // The mode is set after the stream has been closed by its scope, so the text gets in even
        // when the mode is 0444. chmod is also not cut down by the umask, so the file has exactly
        // the bits asked for.
        chmod(Path(name).c_str(), mode);
    }
    // A file that cannot be opened reads as an empty string, so a missing file fails a comparison
    // with real text.
    std::string Text(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Names come back sorted because readdir promises no order, and hidden names are included. A
    // directory that cannot be opened gives an empty list.
    std::vector<std::string> Entries(const std::string& sub = "") const {
        std::vector<std::string> names;
        DIR* pdir = opendir((sub.empty() ? dir : Path(sub)).c_str());
        while (struct dirent* pent = pdir ? readdir(pdir) : nullptr)
            if (std::string(pent->d_name) != "." && std::string(pent->d_name) != "..") names.push_back(pent->d_name);
        if (pdir) closedir(pdir);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs a whole save in one call. Unlike Put and Text it takes a full path, so a test can also
    // name something outside the test directory, such as /dev/null.
    APIRET Save(const std::string& name, const std::string& text) const {
        return CpSaveFile(name.c_str(), text.data(), ULONG(text.size()), nullptr);
    }
    std::string dir;
};

using Names = std::vector<std::string>;

TEST_F(SafeSave, LeftoversOfKilledSavesNeitherStayNorBlock) {
    // Twenty names that look like temporary files of this picture are already taken before the
    // first save starts.
    for (int i = 0; i < 20; i++) Put("pic.bmp." + std::to_string(i) + ".lvtmp", "old leftover");
    for (int i = 0; i < 3; i++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            HFILE hf = 0;
            ULONG cb = 0;
            if (CpOpenSave(Path("pic.bmp").c_str(), 1 << 20, nullptr, &hf) == NO_ERROR)
                DosWrite(hf, "half a picture", 14, &cb);
            // SIGKILL cannot be caught, so no destructor, exit handler or other cleanup runs in
            // the child. Whatever is absent afterwards must have gone without the process's help.
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Proves that the child died by the signal and did not reach a normal exit.
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Only the twenty planted files count here: pic.bmp does not exist yet, since none of the
    // three children committed.
    EXPECT_EQ(Entries().size(), 20u) << "a killed save leaves nothing behind";
    ASSERT_EQ(Save(Path("pic.bmp"), "picture"), NO_ERROR);
    EXPECT_EQ(Text("pic.bmp"), "picture");
    // Twenty planted files plus pic.bmp make 21: the save neither stumbles over the leftovers nor
    // deletes them.
    EXPECT_EQ(Entries().size(), 21u);
}

TEST_F(SafeSave, TheReplacementHasTheOldPermissionsBeforeItsFirstByte) {
    Put("secret.tif", "old", 0600);
    HFILE hf = 0;
    ASSERT_EQ(CpOpenSave(Path("secret.tif").c_str(), 3, nullptr, &hf), NO_ERROR);
    struct stat st;
    // The handle is used as the host's file descriptor, which is the way to see the permissions of
    // a file that has no name yet.
    ASSERT_EQ(fstat(int(hf), &st), 0);
    // The mask 07777 drops the file type bits and keeps the permission bits with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Entries(), Names{"secret.tif"}) << "no name is visible while the save runs";
    ULONG cb = 0;
    ASSERT_EQ(DosWrite(hf, "new", 3, &cb), NO_ERROR);
    // Until the commit the name still leads to the old contents, so a reader never meets a
    // half-written file.
    EXPECT_EQ(Text("secret.tif"), "old");
    ASSERT_EQ(CpCommitSave(hf), NO_ERROR);
    EXPECT_EQ(Text("secret.tif"), "new");
    ASSERT_EQ(stat(Path("secret.tif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The size given at opening does not limit the save: it is 0 here, and the four bytes written
    // next are still accepted.
    ASSERT_EQ(CpOpenSave(Path("secret.tif").c_str(), 0, nullptr, &hf), NO_ERROR);
    ASSERT_EQ(DosWrite(hf, "lost", 4, &cb), NO_ERROR);
    ASSERT_EQ(CpAbandonSave(hf), NO_ERROR);
    EXPECT_EQ(Text("secret.tif"), "new");
    EXPECT_EQ(Entries(), Names{"secret.tif"});
    // Abandoning ends the handle as well, so a late commit cannot bring the dropped bytes back.
    EXPECT_EQ(CpCommitSave(hf), ERROR_INVALID_HANDLE);
}

// Bytes written in several calls, each longer than one piece handed to the disk, arrive whole and
// in order, whether the save replaces a file (pieces sent ahead) or makes a new one.
TEST_F(SafeSave, LongWritesArriveWholeInOrder) {
    std::string big(5 << 20, 0);
    // i * 7 alone repeats every 256 bytes, so swapped blocks could look right. The slow second
    // term shifts the pattern: byte 0 is 0, while byte 8192 is 57344 + 1, which is 1 after the cut
    // to a char.
    for (size_t i = 0; i < big.size(); i++) big[i] = char(i * 7 + i / 4099);
    Put("replaced.bmp", "old");
    for (const std::string name : {"replaced.bmp", "new.bmp"}) {
        HFILE hf = 0;
        ASSERT_EQ(CpOpenSave(Path(name).c_str(), ULONG(big.size()), nullptr, &hf), NO_ERROR);
        // The odd 5 bytes make the second write start off any block boundary: 3145733 bytes go
        // first, then the remaining 2097147.
        const size_t cbFirst = (3 << 20) + 5;
        ASSERT_EQ(CpWriteSave(hf, big.data(), ULONG(cbFirst)), NO_ERROR);
        ASSERT_EQ(CpWriteSave(hf, big.data() + cbFirst, ULONG(big.size() - cbFirst)), NO_ERROR);
        ASSERT_EQ(CpCommitSave(hf), NO_ERROR);
        // Compared inside EXPECT_TRUE so that a failure prints the name and not five megabytes of
        // data.
        EXPECT_TRUE(Text(name) == big) << name;
        EXPECT_EQ(CpWriteSave(hf, "x", 1), ERROR_INVALID_HANDLE) << "a committed save takes no more bytes";
    }
}

// Only a privileged process can give a file away; it keeps the replaced file's owner.
TEST_F(SafeSave, TheReplacementKeepsTheOwnerWhereThatIsAllowed) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs privileges";
    Put("theirs.bmp", "old", 0640);
    // chown takes plain numbers, so no account with these ids has to exist on the host.
    ASSERT_EQ(chown(Path("theirs.bmp").c_str(), 4242, 4343), 0);
    ASSERT_EQ(Save(Path("theirs.bmp"), "new"), NO_ERROR);
    struct stat st;
    ASSERT_EQ(stat(Path("theirs.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SafeSave, NamesUpToTheHostLimitsWork) {
    // With ".bmp" the name has 254 characters, one below the usual limit of 255. A temporary name
    // made by adding a suffix such as ".lvtmp" would have 260 and could not be created.
    const std::string longName(250, 'n');
    ASSERT_EQ(Save(Path(longName + ".bmp"), "long"), NO_ERROR);
    EXPECT_EQ(Text(longName + ".bmp"), "long");
    std::string deep;
    for (int i = 0; i < 6; i++) {
        // mkdir makes one level at a time, so each step extends the path and creates that level.
        // Six names of 60 letters and five slashes give 365 characters below the test directory.
        deep += (deep.empty() ? "" : "/") + std::string(60, char('a' + i));
        ASSERT_EQ(mkdir(Path(deep).c_str(), 0755), 0);
    }
    ASSERT_GT(Path(deep).size(), 300u);
    ASSERT_EQ(Save(Path(deep + "/x.gif"), "deep"), NO_ERROR);
    EXPECT_EQ(Text(deep + "/x.gif"), "deep");
}

// A save means the file of exactly its name; a link keeps pointing at the file it names.
TEST_F(SafeSave, OnlyTheNamedFileIsReplaced) {
    Put("Keep.bmp", "keep");
    ASSERT_EQ(Save(Path("keep.bmp"), "new"), NO_ERROR);   // case is kept but not told apart
    // Read through the old spelling; the listing at the end of the test shows that no second file
    // called keep.bmp appeared.
    EXPECT_EQ(Text("Keep.bmp"), "new");

    Put("target.gif", "old", 0640);
    // The link holds a relative name, which counts from the link's own directory and not from the
    // current directory of the process.
    ASSERT_EQ(symlink("target.gif", Path("link.gif").c_str()), 0);
    ASSERT_EQ(Save(Path("link.gif"), "through"), NO_ERROR);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the target.
    ASSERT_EQ(lstat(Path("link.gif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Text("target.gif"), "through");
    ASSERT_EQ(stat(Path("target.gif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(symlink("nowhere.gif", Path("dangling.gif").c_str()), 0);
    // The save must not create the missing target either; nowhere.gif is absent from the final
    // listing.
    EXPECT_EQ(Save(Path("dangling.gif"), "x"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(lstat(Path("dangling.gif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "a link to nothing stays a link";

    Put("readonly.pcx", "ro", 0444);
    // Renaming a new file over this one would need write permission on the directory only, so the
    // refusal has to rest on the mode of the file itself.
    EXPECT_EQ(Save(Path("readonly.pcx"), "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Text("readonly.pcx"), "ro");
    ASSERT_EQ(mkdir(Path("folder.bmp").c_str(), 0755), 0);
    EXPECT_EQ(Save(Path("folder.bmp"), "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Save(Path("nofolder/x.bmp"), "x"), ERROR_PATH_NOT_FOUND);
    // Beyond the refused names, this also shows that neither the failed nor the successful saves
    // left a temporary name behind.
    EXPECT_EQ(Entries(), (Names{"Keep.bmp", "dangling.gif", "folder.bmp", "link.gif", "readonly.pcx", "target.gif"}));
}

// Devices and pipes take the bytes in place; a pipe no one reads fails at once.
TEST_F(SafeSave, DevicesAndPipesAreWrittenInPlace) {
    EXPECT_EQ(Save("/dev/null", "bytes"), NO_ERROR);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // An ordinary open for writing waits until a pipe has a reader, so the time is taken to show
    // that the save does not wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Save(Path("fifo"), "bytes"), ERROR_NOT_READY);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // O_NONBLOCK lets the reading end open although no writer is there yet.
    int fdRead = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fdRead, 0);
    // Five bytes fit in the pipe's buffer, so the save can finish before anything is read and one
    // thread can play both sides.
    EXPECT_EQ(Save(Path("fifo"), "bytes"), NO_ERROR);
    char ach[8] = {};
    EXPECT_EQ(read(fdRead, ach, sizeof ach), 5);
    close(fdRead);
    struct stat st;
    ASSERT_EQ(lstat(Path("fifo").c_str(), &st), 0);
    // Still a pipe: the save did not put a regular file in its place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
