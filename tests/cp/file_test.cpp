/*
 * Runs the Dos file calls against the real file system and checks both the return codes and what
 * is left on disk. Each test of the fixture works in a fresh scratch folder, and most opens go
 * through its Open helper with the import or export action and mode defined below. Handles carry
 * sharing locks, so a test has to close one before it expects a conflicting open to succeed. Where
 * a call must fail, output variables are often preset to odd values to show that they stay
 * untouched.
 */
#include "platform/cp/cp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ULONG kImportAction = 0x0001;   // open only if it exists
constexpr ULONG kImportMode = 0x1120;     // read-only, deny write, sequential, no cache
constexpr ULONG kExportAction = 0x0012;   // create if new, replace if it exists
constexpr ULONG kExportMode = 0x0111;     // write-only, deny read-write, sequential

// The 28-byte ".TYPE" list written on every saved picture.
struct TypeEa {
    BYTE ab[28];
    TypeEa() {
        // The first byte is the length of the whole list, so it and the array size must change
        // together.
        const BYTE kList[28] = {28, 0, 0, 0,  0, 0, 0, 0,  0, 5, 10, 0,  '.', 'T', 'Y', 'P', 'E', 0,
                                0xFD, 0xFF, 6, 0, 'B', 'i', 't', 'm', 'a', 'p'};
        std::memcpy(ab, kList, sizeof ab);
    }
    // The pointer leads into this object, which must outlive any EAOP2 that holds it.
    PFEA2LIST List() { return reinterpret_cast<PFEA2LIST>(ab); }
};

class Files : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_NE(mkdtemp(szDir), nullptr); }
    void TearDown() override {
        std::string cmd = std::string("rm -rf ") + szDir;
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string Path(const char* pszName) { return std::string(szDir) + "/" + pszName; }
    APIRET Open(const std::string& name, HFILE* phf, ULONG action, ULONG mode, ULONG cb = 0,
                PEAOP2 peaop = nullptr, ULONG* pulAction = nullptr) {
        // Starts at zero because it is handed out even when the open fails.
        ULONG ulAction = 0;
        APIRET rc = DosOpen(name.c_str(), phf, &ulAction, cb, FILE_NORMAL, action, mode, peaop);
        if (pulAction) *pulAction = ulAction;
        return rc;
    }
    // The ASSERTs only leave this helper; the calling test goes on after a failure. The close
    // matters, since the export mode denies all sharing and would block the test's next open.
    void WriteFile(const std::string& name, const std::string& bytes) {
        HFILE hf;
        ASSERT_EQ(Open(name, &hf, kExportAction, kExportMode), NO_ERROR);
        ULONG cb = 0;
        ASSERT_EQ(DosWrite(hf, bytes.data(), ULONG(bytes.size()), &cb), NO_ERROR);
        ASSERT_EQ(cb, bytes.size());
        ASSERT_EQ(DosClose(hf), NO_ERROR);
    }
    std::string scratchDir = testing::TempDir() + "cp-file-XXXXXX";   // $TMPDIR of the run
    // Points into scratchDir, which mkdtemp edits in place. It must be declared after scratchDir,
    // because members are initialised in declaration order.
    char* szDir = scratchDir.data();
};

TEST_F(Files, ExportThenImportRoundTripWithActionsAndSizes) {
    std::string name = Path("PIC.BMP");
    HFILE hf;
    ULONG ulAction = 0;
    ASSERT_EQ(Open(name, &hf, kExportAction, kExportMode, 5000, nullptr, &ulAction), NO_ERROR);
    EXPECT_EQ(ulAction, ULONG(FILE_CREATED));
    std::vector<BYTE> data(5000);
    // The factor is odd, so the bytes repeat only every 256 positions and a shifted block would
    // show up.
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 7);
    ULONG cb = 0;
    ASSERT_EQ(DosWrite(hf, data.data(), ULONG(data.size()), &cb), NO_ERROR);
    EXPECT_EQ(cb, 5000u);
    EXPECT_EQ(DosResetBuffer(hf), NO_ERROR);
    ASSERT_EQ(DosClose(hf), NO_ERROR);

    ASSERT_EQ(Open(name, &hf, kImportAction, kImportMode, 0, nullptr, &ulAction), NO_ERROR);
    EXPECT_EQ(ulAction, ULONG(FILE_EXISTED));
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_EQ(fs.cbFile, 5000u);
    // The allocation is reported in units of 4096 bytes: 5000 bytes need two of them, 8192. The
    // 10-byte file further down takes one.
    EXPECT_EQ(fs.cbFileAlloc, 8192u);
    EXPECT_EQ(fs.attrFile & FILE_DIRECTORY, 0u);
    // The year counts from 1980, so 46 stands for 2026. The test depends on the clock of the
    // machine.
    EXPECT_GE(fs.fdateLastWrite.year, 46);   // 2026 and later
    std::vector<BYTE> back(8192, 0xEE);
    ASSERT_EQ(DosRead(hf, back.data(), 8192, &cb), NO_ERROR);
    EXPECT_EQ(cb, 5000u);   // the end of the file shortens the read
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    ASSERT_EQ(DosClose(hf), NO_ERROR);

    // Replacing truncates to the new initial size.
    ASSERT_EQ(Open(name, &hf, kExportAction, kExportMode, 10, nullptr, &ulAction), NO_ERROR);
    EXPECT_EQ(ulAction, ULONG(FILE_TRUNCATED));
    ASSERT_EQ(DosClose(hf), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_EQ(fs.cbFile, 10u);
    EXPECT_EQ(fs.cbFileAlloc, 4096u);
    // One byte less than the structure is already refused, not filled in part.
    EXPECT_EQ(DosQueryPathInfo(name.c_str(), FIL_STANDARD, &fs, sizeof fs - 1), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYEASIZE, &fs, sizeof fs), ERROR_INVALID_LEVEL);
}

TEST_F(Files, OpenFailuresGiveTheSystemsCodesAndNoHandle) {
    // The file has to exist so that the cases with a bad mode or action fail for that reason and
    // not because it is missing.
    WriteFile(Path("THERE"), "x");
    const struct { std::string name; ULONG action; ULONG mode; APIRET rc; } cases[] = {
        {Path("MISSING"), kImportAction, kImportMode, ERROR_OPEN_FAILED},
        {Path("NODIR/MISSING"), kImportAction, kImportMode, ERROR_PATH_NOT_FOUND},
        {Path("NODIR/NEW"), kExportAction, kExportMode, ERROR_PATH_NOT_FOUND},
        {Path("THERE"), 0x0010, kExportMode, ERROR_OPEN_FAILED},   // fail if it exists
        {szDir, kImportAction, kImportMode, ERROR_ACCESS_DENIED},   // a folder
        {Path("THERE"), kImportAction, 0x0003, ERROR_INVALID_ACCESS},
        {Path("THERE"), kImportAction, 0x0000, ERROR_INVALID_ACCESS},   // no sharing mode
        {Path("THERE"), 0x0000, kImportMode, ERROR_INVALID_PARAMETER},
        {Path("THERE"), 0x0003, kImportMode, ERROR_INVALID_PARAMETER},
        {"Q:\\X", kImportAction, kImportMode, ERROR_INVALID_DRIVE},
    };
    for (const auto& c : cases) {
        // The preset value shows that a failed open leaves the caller's handle alone.
        HFILE hf = 0xABCD;
        EXPECT_EQ(Open(c.name, &hf, c.action, c.mode), c.rc) << c.name << " " << c.action;
        EXPECT_EQ(hf, 0xABCDu);
    }
    FILESTATUS3 fs;
    // The same missing file gives ERROR_OPEN_FAILED from DosOpen but ERROR_FILE_NOT_FOUND here;
    // callers have to tell the two apart.
    EXPECT_EQ(DosQueryPathInfo(Path("MISSING").c_str(), FIL_STANDARD, &fs, sizeof fs), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosQueryPathInfo(Path("NODIR/X").c_str(), FIL_STANDARD, &fs, sizeof fs), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosQueryFileInfo(9999, FIL_STANDARD, &fs, sizeof fs), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosClose(9999), ERROR_INVALID_HANDLE);
}

TEST_F(Files, SharingModesConflictAsTheSystemExpects) {
    std::string name = Path("SHARED.BMP");
    WriteFile(name, "picture");
    HFILE hfRead1, hfRead2, hf;
    ASSERT_EQ(Open(name, &hfRead1, kImportAction, kImportMode), NO_ERROR);
    EXPECT_EQ(Open(name, &hfRead2, kImportAction, kImportMode), NO_ERROR);   // two readers
    // A writer must not replace a file that is being read, and must not truncate it trying.
    EXPECT_EQ(Open(name, &hf, kExportAction, kExportMode), ERROR_SHARING_VIOLATION);
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    // Seven bytes is the length of "picture", so the refused export did not touch the contents.
    EXPECT_EQ(fs.cbFile, 7u);
    DosClose(hfRead1);
    DosClose(hfRead2);

    ASSERT_EQ(Open(name, &hf, kExportAction, kExportMode), NO_ERROR);
    EXPECT_EQ(Open(name, &hfRead1, kImportAction, kImportMode), ERROR_SHARING_VIOLATION);
    // Even a reader that denies nothing is kept out, because the writer itself denies reading.
    EXPECT_EQ(Open(name, &hfRead1, kImportAction, OPEN_SHARE_DENYNONE), ERROR_SHARING_VIOLATION);
    DosClose(hf);
    // Deny-none opens share with readers and with each other.
    ASSERT_EQ(Open(name, &hfRead1, kImportAction, kImportMode), NO_ERROR);
    ASSERT_EQ(Open(name, &hfRead2, kImportAction, OPEN_SHARE_DENYNONE), NO_ERROR);
    // This writer is let in although hfRead1 is still open with deny write. The export open above
    // was refused beside readers, but it asks to deny read and write.
    ASSERT_EQ(Open(name, &hf, kImportAction, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
    DosClose(hf);
    DosClose(hfRead2);
    DosClose(hfRead1);
}

// Asks for ".TYPE" and one attribute that is not there, by name and by handle.
struct TypeQuery {
    // The arrays are read through structures with 32-bit fields, hence the alignment. Their zero
    // fill matters too: the list below is one byte shorter than the 28 it declares, and the last
    // byte comes from here.
    alignas(4) BYTE abGea[32] = {};
    alignas(4) BYTE abFea[128] = {};
    EAOP2 eaop{};
    TypeQuery() {
        const BYTE kGea[] = {28, 0, 0, 0,  12, 0, 0, 0,  5, '.', 'T', 'Y', 'P', 'E', 0, 0,
                             0, 0, 0, 0,  5, '.', 'N', 'O', 'N', 'E', 0};
        std::memcpy(abGea, kGea, sizeof kGea);
        // On input cbList is the room available; after the query it holds the length used.
        reinterpret_cast<FEA2LIST*>(abFea)->cbList = sizeof abFea;
        // Both pointers lead into this object, so a copy of a TypeQuery would still refer to the
        // original's buffers.
        eaop.fpGEA2List = reinterpret_cast<PGEA2LIST>(abGea);
        eaop.fpFEA2List = reinterpret_cast<PFEA2LIST>(abFea);
    }
    const FEA2* First() const { return reinterpret_cast<const FEA2*>(abFea + 4); }
    // The value starts after the name and its terminating zero, which cbName does not count.
    const BYTE* ValueOf(const FEA2* p) const { return reinterpret_cast<const BYTE*>(p->szName) + p->cbName + 1; }
};

TEST_F(Files, TypeAttributeRoundTripsWhereSupported) {
    std::string name = Path("TAGGED.GIF");
    TypeEa ea;
    EAOP2 eaop{nullptr, ea.List(), 0};
    HFILE hf;
    ASSERT_EQ(Open(name, &hf, kExportAction, kExportMode, 0, &eaop), NO_ERROR);
    DosClose(hf);
    BYTE abRaw[32];
    // The attribute is stored as "user." followed by its own name ".TYPE", which gives the double
    // dot. Reading it with the system call checks the stored form independently of the Dos
    // queries.
    ssize_t cbRaw = getxattr(name.c_str(), "user..TYPE", abRaw, sizeof abRaw);
    // Not every file system has user attributes. The export open above must succeed even there, so
    // only the rest of the test is skipped.
    if (cbRaw < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "no user extended attributes on " << szDir;
    // Just the 10 value bytes are stored, without name or lengths.
    EXPECT_EQ(cbRaw, 10);

    const BYTE kValue[10] = {0xFD, 0xFF, 6, 0, 'B', 'i', 't', 'm', 'a', 'p'};
    TypeQuery byName;
    ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYEASFROMLIST, &byName.eaop, sizeof byName.eaop), NO_ERROR);
    const FEA2* pType = byName.First();
    EXPECT_STREQ(pType->szName, ".TYPE");
    ASSERT_EQ(pType->cbValue, 10);
    EXPECT_EQ(std::memcmp(byName.ValueOf(pType), kValue, 10), 0);
    ASSERT_NE(pType->oNextEntryOffset, 0u);
    auto* pNone = reinterpret_cast<const FEA2*>(reinterpret_cast<const BYTE*>(pType) + pType->oNextEntryOffset);
    EXPECT_STREQ(pNone->szName, ".NONE");
    // An attribute that is not there is no error: it comes back as an entry with an empty value,
    // and offset 0 marks it as the last.
    EXPECT_EQ(pNone->cbValue, 0);
    EXPECT_EQ(pNone->oNextEntryOffset, 0u);
    // The ".NONE" entry takes 8 bytes of fixed fields and 6 for the name with its zero. These 14
    // are padded to 16, and the padding counts in cbList.
    EXPECT_EQ(byName.eaop.fpFEA2List->cbList,
              ULONG(reinterpret_cast<const BYTE*>(pNone) - byName.abFea) + 16);

    TypeQuery byHandle;
    ASSERT_EQ(Open(name, &hf, kImportAction, kImportMode), NO_ERROR);
    ASSERT_EQ(DosQueryFileInfo(hf, FIL_QUERYEASFROMLIST, &byHandle.eaop, sizeof byHandle.eaop), NO_ERROR);
    DosClose(hf);
    // Compares the whole buffers, including the part behind the list, which works because both
    // started out zeroed.
    EXPECT_EQ(std::memcmp(byHandle.abFea, byName.abFea, sizeof byName.abFea), 0);

    TypeQuery tooSmall;
    // Only the declared room shrinks; the array keeps its 128 bytes. The ".TYPE" entry alone needs
    // 24 bytes after the 4 of cbList, so 20 cannot do.
    tooSmall.eaop.fpFEA2List->cbList = 20;
    EXPECT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYEASFROMLIST, &tooSmall.eaop, sizeof tooSmall.eaop),
              ERROR_BUFFER_OVERFLOW);
}

TEST_F(Files, MalformedAttributeListCreatesNothing) {
    TypeEa ea;
    ea.ab[10] = 200;   // cbValue runs past cbList
    EAOP2 eaop{nullptr, ea.List(), 0};
    HFILE hf;
    std::string name = Path("BAD.GIF");
    EXPECT_EQ(Open(name, &hf, kExportAction, kExportMode, 0, &eaop), ERROR_EA_LIST_INCONSISTENT);
    // The offset of the faulty entry: the first one begins right after the 4-byte cbList.
    EXPECT_EQ(eaop.oError, 4u);
    // The list must be checked before the file is created, or a refused export would leave an
    // empty file behind.
    EXPECT_NE(access(name.c_str(), F_OK), 0);
}

TEST_F(Files, NamedPipeWithoutPartnerDoesNotHangTheOpen) {
    std::string name = Path("PIPE");
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    HFILE hf;
    // A plain blocking open of a pipe for writing waits until a reader appears; here it has to
    // return with an error instead.
    EXPECT_EQ(Open(name, &hf, kImportAction, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), ERROR_NOT_READY);
    ASSERT_EQ(Open(name, &hf, kImportAction, kImportMode), NO_ERROR);
    char ach[4];
    // Preset to a nonzero value, so that the 0 below must have been stored by DosRead.
    ULONG cb = 9;
    EXPECT_EQ(DosRead(hf, ach, sizeof ach, &cb), NO_ERROR);   // no writer: the end at once
    EXPECT_EQ(cb, 0u);
    DosClose(hf);
}

TEST_F(Files, FullDeviceFailsTheWriteWithDiskFull) {
    HFILE hf;
    // /dev/full accepts the open and fails every write for lack of space. The import action opens
    // it as it is, without replacing anything.
    ASSERT_EQ(Open("/dev/full", &hf, kImportAction, OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE), NO_ERROR);
    ULONG cb = 77;
    EXPECT_EQ(DosWrite(hf, "abc", 3, &cb), ERROR_DISK_FULL);
    // A failed write leaves the caller's count as it was.
    EXPECT_EQ(cb, 77u);
    DosClose(hf);
}

// With a file size limit the write stores what fits and reports the short count.
// Runs in a child process so that the limit stays there.
TEST_F(Files, WritePastTheSizeLimitReportsAShortCount) {
    std::string name = Path("LIMITED");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default this signal would kill the child at the limit. Ignored, the write returns an
        // error that can be mapped to a code.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        HFILE hf;
        ULONG ulAction, cb = 0;
        // Test macros in the child would not reach the parent's results, so each step has its own
        // exit code. _exit also keeps the child from running TearDown, which would delete the
        // folder under the parent.
        if (DosOpen(name.c_str(), &hf, &ulAction, 0, FILE_NORMAL, kExportAction, kExportMode, nullptr)) _exit(10);
        std::vector<BYTE> data(10000, 1);
        APIRET rc = DosWrite(hf, data.data(), ULONG(data.size()), &cb);
        if (rc != NO_ERROR) _exit(11);
        if (cb != 4096) _exit(12);
        // The file now stands exactly at the limit of 4096, so not even one byte fits and there is
        // no short count left to report.
        if (DosWrite(hf, data.data(), 1, &cb) != ERROR_DISK_FULL) _exit(13);
        DosClose(hf);
        // An initial size that cannot be reserved fails the open and leaves no file behind.
        std::string big = name + ".BIG";
        if (DosOpen(big.c_str(), &hf, &ulAction, 10000, FILE_NORMAL, kExportAction, kExportMode, nullptr) !=
            ERROR_DISK_FULL)
            _exit(14);
        if (access(big.c_str(), F_OK) == 0) _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Checked first because the exit code means something only if the child was not ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Files, DuplicatedHandleSharesPositionAndCanReplaceAHandle) {
    std::string name = Path("DUP");
    WriteFile(name, "abcdef");
    // 0xFFFFFFFF asks DosDupHandle for a new handle; any other value names the handle to replace.
    HFILE hf, hfDup = 0xFFFFFFFF;
    ASSERT_EQ(Open(name, &hf, kImportAction, kImportMode), NO_ERROR);
    ASSERT_EQ(DosDupHandle(hf, &hfDup), NO_ERROR);
    EXPECT_NE(hfDup, hf);
    char ach[4] = {};
    ULONG cb;
    ASSERT_EQ(DosRead(hf, ach, 2, &cb), NO_ERROR);
    ASSERT_EQ(DosRead(hfDup, ach, 2, &cb), NO_ERROR);
    // The first read took "ab" through hf, and the duplicate carries on from there.
    EXPECT_EQ(std::string(ach, 2), "cd");

    // Onto a chosen handle, as the log replaces standard error.
    int fdSpare = dup(0);
    HFILE hfTarget = HFILE(fdSpare);
    ASSERT_EQ(DosDupHandle(hf, &hfTarget), NO_ERROR);
    EXPECT_EQ(hfTarget, HFILE(fdSpare));
    ASSERT_EQ(DosRead(hfTarget, ach, 2, &cb), NO_ERROR);
    EXPECT_EQ(std::string(ach, 2), "ef");
    HFILE hfBad = 0xFFFFFFFF;
    EXPECT_EQ(DosDupHandle(9999, &hfBad), ERROR_INVALID_HANDLE);
    DosClose(hfTarget);
    DosClose(hfDup);
    DosClose(hf);
}

TEST_F(Files, MoveReplacesAndDeleteRemoves) {
    std::string a = Path("A"), b = Path("B");
    WriteFile(a, "new");
    WriteFile(b, "older");
    ASSERT_EQ(DosMove(a.c_str(), b.c_str()), NO_ERROR);
    FILESTATUS3 fs;
    ASSERT_EQ(DosQueryPathInfo(b.c_str(), FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    // Three bytes is the length of "new", so B now holds what was A and nothing of "older".
    EXPECT_EQ(fs.cbFile, 3u);
    EXPECT_EQ(DosMove(a.c_str(), b.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosMove(b.c_str(), Path("NODIR/B").c_str()), ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(DosDelete(b.c_str()), NO_ERROR);
    EXPECT_EQ(DosDelete(b.c_str()), ERROR_FILE_NOT_FOUND);
    // DosDelete refuses a folder and leaves it in place for TearDown.
    EXPECT_EQ(DosDelete(szDir), ERROR_ACCESS_DENIED);
}

TEST_F(Files, FullNameIsFormedInDriveFormWithoutTheFileExisting) {
    char sz[CCHMAXPATH];
    std::string name = Path("sub/../NOT_THERE.BMP");
    ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, sz, sizeof sz), NO_ERROR);
    // "sub/.." drops out by text alone, as no folder "sub" exists. The result carries the drive
    // "C:" and has backslashes throughout, so the slashes of the scratch path are converted as
    // well.
    std::string expect = "C:" + std::string(szDir) + "\\NOT_THERE.BMP";
    for (char& ch : expect)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(std::string(sz), expect);
    EXPECT_EQ(DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, sz, 10), ERROR_BUFFER_OVERFLOW);
}

}  // namespace
