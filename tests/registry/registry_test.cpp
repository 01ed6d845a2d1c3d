// The format registry: detection by first bytes, the format table, IMPORTBITMAP's
// post-processing and EXPORTBITMAP's safe replacement of the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include "../formats_bmp/block_fixture.h"
#include "../formats_bmp/bmp_fixture.h"
#include "imagelib/formats/registry.h"
#include "platform/cp/cp.h"
#include "tests/common/scratch_dir.h"

using namespace bmpfix;

namespace {

// The stream closes on return, so the file is complete before the test hands its name to the
// library.
void WriteBytes(const std::string& strFile, const Bytes& bytes) {
    std::ofstream out(strFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// A file that cannot be opened gives an empty result. On a pipe the call waits for a writer and
// reads until the writing end is closed, which the pipe test below relies on.
Bytes ReadBytes(const std::string& strFile) {
    std::ifstream in(strFile, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// The first bytes of a file in a zero-filled 4096-byte buffer.
PFNREADER Detect(std::initializer_list<int> first, size_t offExtra = 0, const char* pszExtra = nullptr) {
    BYTE ab[4096] = {};
    size_t i = 0;
    for (int b : first) ab[i++] = (BYTE)b;
    if (pszExtra) std::memcpy(ab + offExtra, pszExtra, std::strlen(pszExtra));
    return ChooseReader(ab);
}

}  // namespace

TEST(Registry, SignaturesChooseTheReader) {
    // The rows that want nullptr fix how strict detection is. A TIFF byte order must come with its
    // own magic, so II followed by 00 2A gets no reader, and PNTG at offset 65 counts only when
    // byte 0 is zero.
    const struct { const char* pszName; PFNREADER pfnGot, pfnWant; } cases[] = {
        {"BM and anything", Detect({'B', 'M', 0xFF, 0xFF}), ReadBMP},
        {"BA", Detect({'B', 'A'}), ReadBitmapArray},
        {"GIF89a", Detect({'G', 'I', 'F', '8', '9', 'a'}), ReadGIF},
        {"GIF87a", Detect({'G', 'I', 'F', '8', '7', 'a'}), ReadGIF},
        {"PCX version 0", Detect({0x0A, 0, 1}), ReadPCX},
        {"PCX version 2", Detect({0x0A, 2, 1}), ReadPCX},
        {"PCX version 3", Detect({0x0A, 3, 1}), ReadPCX},
        {"PCX version 5", Detect({0x0A, 5, 1, 8}), ReadPCX},
        {"0A with byte 2 not 1", Detect({0x0A, 5, 0}), nullptr},
        {"TIFF Intel", Detect({'I', 'I', 0x2A, 0}), ReadTIFFIntel},
        {"TIFF Motorola", Detect({'M', 'M', 0, 0x2A}), ReadTIFFMotorola},
        {"TIFF with the wrong magic", Detect({'I', 'I', 0, 0x2A}), nullptr},
        {"bare MacPaint", Detect({0, 0, 0, 2}, 65, "PNTG"), ReadMacPaint},
        {"GEM IMG", Detect({0, 1, 0, 8}), ReadIMG},
        {"EPS with binary header", Detect({0xC5, 0xD0, 0xD3, 0xC6}), ReadEPS},
        {"MacBinary wrapping MacPaint", Detect({0, 11, 'x'}, 65, "PNTG"), ReadMacPaint},
        {"MacBinary of another type", Detect({0, 11, 'x'}, 65, "TEXT"), nullptr},
        {"PNTG but byte 0 not zero", Detect({1, 11, 'x'}, 65, "PNTG"), nullptr},
        {"text", Detect({'H', 'e', 'l', 'l', 'o'}), nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pfnGot, c.pfnWant) << c.pszName;
}

TEST(Registry, FormatDescriptions) {
    const struct { ULONG id, fl; const char *pszExt, *pszDescription; } table[] = {
        {1, 3, "BMP", "OS/2 1.x bitmap"},
        {2, 3, "BMP", "OS/2 2.x bitmap"},
        {3, 3, "BMP", "Windows 3.x bitmap"},
        {4, 1, "EPS", "Encapsulated Postscript (TIFF preview)"},
        {5, 3, "GIF", "CompuServe Graphics Interchange Format"},
        {6, 1, "IMG", "Digital Research GEM bitmap"},
        {7, 1, "MAC", "Apple MacPaint bitmap"},
        {8, 3, "PCX", "ZSoft PC Paintbrush"},
        {9, 3, "TIF", "Tagged Image File Format"},
    };
    for (const auto& row : table) {
        ULONG fl = 0;
        // The x filling exposes a missing terminator: three letters copied without a zero would
        // read "BMPxxxx".
        char szExt[8] = "xxxxxxx", szDescription[64] = "";
        EXPECT_EQ(GETFORMATDESCRIPTION(row.id, &fl, szExt, szDescription), row.id);
        EXPECT_EQ(fl, row.fl) << row.id;
        EXPECT_STREQ(szExt, row.pszExt);
        EXPECT_STREQ(szDescription, row.pszDescription);
    }
    // Four bytes are just enough for three letters and the zero. Null pointers stand for results
    // the caller does not want.
    char szExt[4];
    EXPECT_EQ(GETFORMATDESCRIPTION(8, nullptr, szExt, nullptr), 8u);
    EXPECT_STREQ(szExt, "PCX");
}

// EXPECT_DEATH runs each call in a child process and looks for the text in its error output, so
// renaming the variables of those checks breaks this test. The suffix DeathTest makes googletest
// run the suite ahead of the ordinary ones.
TEST(RegistryDeathTest, UnknownIdsStopTheLibrary) {
    EXPECT_DEATH(GETFORMATDESCRIPTION(0, nullptr, nullptr, nullptr), "i < cFormats");
    EXPECT_DEATH(GETFORMATDESCRIPTION(10, nullptr, nullptr, nullptr), "i < cFormats");
    PBITMAPDATAHEADER pbmd = BlockOf(Pattern(2, 2, 2), MODE_COLOR);
    EXPECT_DEATH(EXPORTBITMAP(pbmd, FMT_EPS, "/tmp/never-written.eps"), "i < cExports");
    // The block is still the parent's to free, because the call that died had only the child's
    // copy.
    DosFreeMem(pbmd);
}

TEST(Registry, ImportFailures) {
    ScratchDir dir;
    PBITMAPDATAHEADER pbmd = nullptr;
    // The value 77 is a marker. Along with the null block pointer it must survive all four
    // failures, so a failed import leaves both outputs as they were.
    ULONG idFormat = 77;
    EXPECT_EQ(IMPORTBITMAP(dir.File("missing.bmp").c_str(), &pbmd, &idFormat), ERROR_OPEN_FAILED);
    WriteBytes(dir.File("text.txt"), Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
    EXPECT_EQ(IMPORTBITMAP(dir.File("text.txt").c_str(), &pbmd, &idFormat), ERR_NOFORMAT);
    WriteBytes(dir.File("empty.bmp"), Bytes{});
    EXPECT_EQ(IMPORTBITMAP(dir.File("empty.bmp").c_str(), &pbmd, &idFormat), ERR_NOFORMAT);
    // The two bytes BM are enough to choose a reader, so this file gets past detection and fails
    // in the reader for its missing header. The empty file has no signature and stops earlier,
    // with ERR_NOFORMAT.
    WriteBytes(dir.File("cut.bmp"), Bytes{'B', 'M', 0, 0, 0, 0});
    EXPECT_EQ(IMPORTBITMAP(dir.File("cut.bmp").c_str(), &pbmd, &idFormat), ERR_INTEGRITY);
    EXPECT_EQ(pbmd, nullptr);
    EXPECT_EQ(idFormat, 77u);
}

TEST(Registry, ImportClassifiesAndCompacts) {
    ScratchDir dir;
    // Colours 3 and 7 of a 10-entry palette in use, 7 on more pixels.
    Picture pic = Pattern(4, 2, 10);
    // Index 7 occurs six times and index 3 twice, so 2 of the 10 palette entries remain after the
    // import.
    pic.pixels = {7, 7, 7, 3, 7, 7, 3, 7};
    Layout lay;
    lay.cclrUsed = 10;
    WriteBytes(dir.File("two.bmp"), BuildFile(pic, lay, PackRows(pic, 8)));
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ASSERT_EQ(IMPORTBITMAP(dir.File("two.bmp").c_str(), &pbmd, &idFormat), 0);
    EXPECT_EQ(idFormat, (ULONG)FMT_WINBMP);
    EXPECT_EQ(pbmd->ulColorMode, (ULONG)MODE_COLOR);
    EXPECT_EQ(pbmd->bmp2.cclrUsed, 2u);
    // Pixels are compared as colours, because dropping unused entries renumbers the indices.
    EXPECT_EQ(TopDownRgb(FromBlock(pbmd)), TopDownRgb(pic));
    DosFreeMem(pbmd);
}

// Some files put pixels into the padding of a row (run-length data that codes it, lines longer
// than the picture); the block's padding is zero all the same, so that files written straight
// from its rows have zero padding too.
TEST(Registry, ImportLeavesTheRowPaddingZero) {
    for (const char* pszFile : {"bmp/image-rs/Core_8_Bit.bmp", "pcx/pillow/odd_stride.pcx",
                                "tiff/libtiff/palette-1c-8b.tiff"}) {
        PBITMAPDATAHEADER pbmd = nullptr;
        ULONG idFormat = 0;
        ASSERT_EQ(IMPORTBITMAP((std::string(LUMIVANE_CORPUS) + "/" + pszFile).c_str(), &pbmd, &idFormat), 0) << pszFile;
        const ULONG cx = pbmd->bmp2.cx, cbStride = Stride(cx);
        // A width divisible by 4 has no padding, and the count below would then be zero without
        // testing anything.
        ASSERT_NE(cx % 4, 0u) << pszFile;
        ULONG cNonZero = 0;
        // Only the bytes from cx up to the stride are looked at. With a width of 5 and a stride of
        // 8 these are bytes 5, 6 and 7 of each row.
        for (ULONG y = 0; y < pbmd->bmp2.cy; y++)
            for (ULONG x = cx; x < cbStride; x++) cNonZero += BlockPixels(pbmd)[(size_t)y * cbStride + x] != 0;
        EXPECT_EQ(cNonZero, 0u) << pszFile;
        DosFreeMem(pbmd);
    }
}

TEST(Registry, ImportReducesARepeatedBlackAndWhitePalette) {
    ScratchDir dir;
    Picture pic;
    pic.cx = 4;
    pic.cy = 2;
    // White stands at indices 0 and 2, black at 1 and 3. Merging the doubles must turn the first
    // row, 0 1 2 3, into indices of 0 and 1 that still show white, black, white, black.
    pic.palette = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}, RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    pic.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
    Layout lay;
    lay.cBits = 4;
    lay.cclrUsed = 4;
    WriteBytes(dir.File("mono.bmp"), BuildFile(pic, lay, PackRows(pic, 4)));
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ASSERT_EQ(IMPORTBITMAP(dir.File("mono.bmp").c_str(), &pbmd, &idFormat), 0);
    EXPECT_EQ(pbmd->ulColorMode, (ULONG)MODE_MONO);
    ASSERT_EQ(pbmd->bmp2.cclrUsed, 2u);
    const Picture got = FromBlock(pbmd);
    for (uint8_t b : got.pixels) EXPECT_LE(b, 1);
    EXPECT_EQ(TopDownRgb(got), TopDownRgb(pic));
    DosFreeMem(pbmd);
}

namespace {

// Probes by setting an attribute and removing it again, so the file ends up without it. Both calls
// must succeed, since some file systems refuse user attributes.
bool FileSystemHasUserAttributes(const std::string& strFile) {
    return setxattr(strFile.c_str(), "user.probe", "x", 1, 0) == 0 && removexattr(strFile.c_str(), "user.probe") == 0;
}

}  // namespace

TEST(Registry, ExportWritesTheFileWithItsTypeAttribute) {
    ScratchDir dir;
    const std::string strFile = dir.File("out.bmp");
    WriteBytes(strFile, Bytes(100, 'o'));   // an older file is replaced
    // 16 colours go through the writer's file image; 200 colours (8 bits) straight from the block.
    for (ULONG cColors : {16u, 200u})
    for (ULONG idFormat : {FMT_OS2BMP1, FMT_OS2BMP2, FMT_WINBMP}) {
        SCOPED_TRACE(testing::Message() << "format " << idFormat << ", " << cColors << " colours");
        PBITMAPDATAHEADER pbmd = BlockOf(Pattern(5, 3, cColors), MODE_COLOR);
        ASSERT_EQ(EXPORTBITMAP(pbmd, idFormat, strFile.c_str()), 0);
        PVOID pv = nullptr;
        ULONG cb = 0;
        // BuildFileImage gives the expected bytes in memory, so both ways of writing must produce
        // the identical file, with nothing left over from the older one. The caller owns the image
        // and frees it with DosFreeMem.
        ASSERT_EQ(BuildFileImage(pbmd, idFormat, &pv, &cb), 0);
        EXPECT_EQ(ReadBytes(strFile), Bytes(static_cast<PBYTE>(pv), static_cast<PBYTE>(pv) + cb));
        DosFreeMem(pv);
        DosFreeMem(pbmd);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.bmp"}) << "no temporary file stays behind";
        // The block and the image are freed before this point, so skipping the rest of the pass
        // leaks nothing.
        if (!FileSystemHasUserAttributes(strFile)) {
            std::printf("attribute not checked: %s has no user attributes\n", strFile.c_str());
            continue;
        }
        char ab[64] = {};
        // Linux wants the prefix "user." and the attribute's own name is ".TYPE", hence the two
        // dots. The value is 10 bytes: two for the type, two for the length 6 with the low byte
        // first, and six letters. It contains a zero byte, so it has to be compared by length and
        // not as a C string.
        const ssize_t cb2 = getxattr(strFile.c_str(), "user..TYPE", ab, sizeof(ab));
        ASSERT_GT(cb2, 0) << "the .TYPE attribute";
        // The value as the list carries it: EAT_ASCII, its length, "Bitmap" without a zero.
        EXPECT_EQ(std::string(ab, (size_t)cb2), std::string("\xFD\xFF\x06\x00" "Bitmap", 10));
    }
}

TEST(Registry, ExportReplacesTheFileAsTheUserKnowsIt) {
    ScratchDir dir;
    PBITMAPDATAHEADER pbmd = BlockOf(Pattern(30, 20, 16), MODE_COLOR);

    // A private file stays private.
    const std::string strPrivate = dir.File("private.bmp");
    WriteBytes(strPrivate, Bytes(100, 'p'));
    // The mode is set explicitly because that of a newly created file depends on the umask.
    ASSERT_EQ(chmod(strPrivate.c_str(), 0600), 0);
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, strPrivate.c_str()), NO_ERROR);
    struct stat st{};
    ASSERT_EQ(stat(strPrivate.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Saving through a link replaces the file it points at and keeps the link.
    const std::string strTarget = dir.File("target.bmp");
    const std::string strLink = dir.File("link.bmp");
    WriteBytes(strTarget, Bytes(100, 't'));
    ASSERT_EQ(symlink(strTarget.c_str(), strLink.c_str()), 0);
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, strLink.c_str()), NO_ERROR);
    // lstat looks at the link itself; stat would follow it and report the target, hiding a link
    // that had been replaced by a file.
    ASSERT_EQ(lstat(strLink.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The private file holds the same picture in the same format and serves as the reference here
    // and for the pipe, so it is removed last.
    EXPECT_EQ(ReadBytes(strTarget), ReadBytes(strPrivate)) << "the target holds the new picture";
    std::remove(strLink.c_str());
    std::remove(strTarget.c_str());

    // A pipe takes the file's bytes and stays a pipe.
    const std::string strPipe = dir.File("pipe.bmp");
    ASSERT_EQ(mkfifo(strPipe.c_str(), 0600), 0);
    Bytes received;
    // Opening a pipe for reading waits for a writer, so the reader needs a thread of its own;
    // otherwise the test would wait for itself.
    std::thread reader([&] { received = ReadBytes(strPipe); });
    LONG rcPipe = NO_ERROR;
    // An export that comes before the reader has opened the pipe may fail, so it is repeated, with
    // pauses that add up to about one second. The loop ends at the first success because the
    // reader takes the bytes of one export only.
    for (int iTry = 0; iTry < 200; iTry++) {   // until the reader has the pipe open
        rcPipe = EXPORTBITMAP(pbmd, FMT_WINBMP, strPipe.c_str());
        if (rcPipe == NO_ERROR) break;
        usleep(5000);
    }
    // The received bytes may be looked at only after the join, since the thread fills them without
    // a lock.
    reader.join();
    EXPECT_EQ(rcPipe, NO_ERROR);
    EXPECT_EQ(received, ReadBytes(strPrivate));
    ASSERT_EQ(lstat(strPipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::remove(strPipe.c_str());
    std::remove(strPrivate.c_str());
    DosFreeMem(pbmd);
}

TEST(Registry, FailedExportLeavesTheOldFile) {
    ScratchDir dir;
    // One byte per pixel makes 300 x 200 at least 60000 bytes, far above the 4096 allowed below,
    // while the old file of 1000 bytes fits.
    PBITMAPDATAHEADER pbmd = BlockOf(Pattern(300, 200, 256), MODE_COLOR);

    // The file cannot take the new contents: a file size limit below the new file's size.
    const std::string strFile = dir.File("keep.bmp");
    const Bytes old(1000, 'k');
    WriteBytes(strFile, old);
    rlimit rlOld{};
    getrlimit(RLIMIT_FSIZE, &rlOld);
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit returns
    // an error instead, which the export can report.
    void (*pfnOld)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit rlSmall = rlOld;
    // Only the soft limit goes down. The hard limit stays, so a process without privileges can
    // raise the soft one again.
    rlSmall.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &rlSmall), 0);
    const LONG rc = EXPORTBITMAP(pbmd, FMT_WINBMP, strFile.c_str());
    // The limit and the signal handler are put back before the checks, so that later writes in
    // this process, such as the next test file or a test report, are not cut off.
    setrlimit(RLIMIT_FSIZE, &rlOld);
    std::signal(SIGXFSZ, pfnOld);
    EXPECT_EQ(rc, ERROR_DISK_FULL);
    EXPECT_EQ(ReadBytes(strFile), old);

    // A read-only file is not replaced, as opening it for writing would fail.
    const std::string strLocked = dir.File("locked.bmp");
    WriteBytes(strLocked, old);
    // Renaming over a file depends on the rights of its folder and not on the file's own mode, so
    // a replacement by rename would succeed here. The refusal has to come from looking at the old
    // file itself.
    ASSERT_EQ(chmod(strLocked.c_str(), 0444), 0);
    EXPECT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, strLocked.c_str()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBytes(strLocked), old);
    std::remove(strLocked.c_str());

    // The new file cannot be renamed over the target: the target is a folder.
    const std::string strFolder = dir.File("folder.bmp");
    ASSERT_EQ(mkdir(strFolder.c_str(), 0700), 0);
    // Only the failure is checked and not its code. The target exists but is a folder, and a
    // regular file cannot be renamed over one.
    EXPECT_NE(EXPORTBITMAP(pbmd, FMT_WINBMP, strFolder.c_str()), 0);
    rmdir(strFolder.c_str());
    // The locked file and the folder are gone by now, so a leftover from any of the three failed
    // exports would show up as an extra name.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"keep.bmp"}) << "the temporary files are removed";
    DosFreeMem(pbmd);
}
