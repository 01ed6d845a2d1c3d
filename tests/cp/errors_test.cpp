/*
 * Checks how errno values become the error codes of the Dos calls. The first test goes through the
 * plain table; the second covers CpPathError, which also looks at the path, and so needs a real
 * scratch folder.
 */
#include "platform/cp/internal.h"

#include <gtest/gtest.h>
#include <string>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ErrnoMapping, TableGivesTheCodesCallersTest) {
    const struct { int err; APIRET rc; } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},   {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},    {EPERM, ERROR_ACCESS_DENIED},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY}, {EBUSY, ERROR_SHARING_VIOLATION},
        {EWOULDBLOCK, ERROR_SHARING_VIOLATION}, {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},        {EFBIG, ERROR_DISK_FULL},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE}, {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EBADF, ERROR_INVALID_HANDLE},    {EROFS, ERROR_WRITE_PROTECT},
        {EEXIST, ERROR_FILE_EXISTS},      {EXDEV, ERROR_NOT_SAME_DEVICE},
        {EINVAL, ERROR_INVALID_PARAMETER}, {0, NO_ERROR},
        {EPROTO, ERROR_GEN_FAILURE},      // anything unlisted is a general failure, never success
    };
    for (const auto& c : cases) EXPECT_EQ(CpErrorFromErrno(c.err), c.rc) << "errno " << c.err;
}

TEST(ErrnoMapping, MissingFileIsToldApartFromMissingFolder) {
    std::string scratchDir = testing::TempDir() + "cp-err-XXXXXX";   // $TMPDIR of the run
    // mkdtemp replaces the XXXXXX in place, so szDir must point into the string's own buffer.
    char* szDir = scratchDir.data();
    ASSERT_NE(mkdtemp(szDir), nullptr);
    std::string dir = szDir;
    EXPECT_EQ(CpPathError(ENOENT, dir + "/absent.bmp"), ERROR_FILE_NOT_FOUND);
    // The same ENOENT gives another code here because the parent folder is missing too.
    EXPECT_EQ(CpPathError(ENOENT, dir + "/nofolder/absent.bmp"), ERROR_PATH_NOT_FOUND);
    // Only ENOENT is refined by the path; other errors keep their table code even when the folder
    // is missing.
    EXPECT_EQ(CpPathError(EACCES, dir + "/nofolder/absent.bmp"), ERROR_ACCESS_DENIED);
    rmdir(szDir);
}

}  // namespace
