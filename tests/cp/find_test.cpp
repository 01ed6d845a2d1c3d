/*
 * Checks the directory search calls DosFindFirst, DosFindNext and DosFindClose, and the names-only
 * search CpFindNamesFirst, against real files. Each test starts with a fresh scratch folder
 * holding the same small set of names. A first call yields a handle and the first entries,
 * DosFindNext continues with that handle, and DosFindClose ends the search. Both kinds of search
 * continue through DosFindNext, so the names-only results can be compared with those of the full
 * search.
 */
#include "platform/cp/cp.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class DirectorySearch : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so from here on szDir and scratchDir both hold the
        // real folder name.
        ASSERT_NE(mkdtemp(szDir), nullptr);
        // The names mix upper and lower case, a missing extension, a leading dot and two dots, so
        // that a wrong mask or attribute rule changes some expected list.
        for (const char* psz : {"a.bmp", "B.GIF", "c.Bmp", "noext", ".hidden.bmp", "long.name.pcx"}) {
            FILE* pf = std::fopen((std::string(szDir) + "/" + psz).c_str(), "w");
            ASSERT_NE(pf, nullptr);
            std::fclose(pf);
        }
        ASSERT_EQ(mkdir((std::string(szDir) + "/SUB").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((std::string(szDir) + "/.git").c_str(), 0755), 0);
    }
    void TearDown() override {
        // The removal is recursive because the folder holds files and subfolders, among them the
        // 300 files one test puts in "big".
        ASSERT_EQ(system((std::string("rm -rf ") + szDir).c_str()), 0);
    }
    using PFNFINDFIRST = APIRET (*)(PCSZ, PHDIR, ULONG, PVOID, ULONG, PULONG, ULONG);
    // Every name found, one entry per call as the listing threads ask, or the failing code.
    std::vector<std::string> FindAll(const std::string& mask, ULONG flAttribute, APIRET* prc = nullptr,
                                     PFNFINDFIRST pfnFindFirst = DosFindFirst) {
        std::vector<std::string> names;
        FILEFINDBUF3 buf;
        HDIR hdir = HDIR_SYSTEM;
        ULONG c = 1;
        std::string pattern = std::string(szDir) + "/" + mask;
        APIRET rc = pfnFindFirst(pattern.c_str(), &hdir, flAttribute, &buf, sizeof buf, &c, FIL_STANDARD);
        if (prc) *prc = rc;
        while (rc == NO_ERROR) {
            EXPECT_EQ(c, 1u);
            // The name is built from cchName and not from the terminating zero, so a wrong length
            // shows up as a wrong name.
            names.push_back(std::string(buf.achName, buf.cchName));
            // The count is both input and output: it asks for one entry here and holds the number
            // returned after the call.
            c = 1;
            rc = DosFindNext(hdir, &buf, sizeof buf, &c);
        }
        // Once something was found, the loop may end only because the entries ran out. With no
        // names the code is left to the caller, who gets it through prc.
        if (!names.empty()) {
            EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
        }
        DosFindClose(hdir);
        return names;
    }
    std::string scratchDir = testing::TempDir() + "cp-find-XXXXXX";   // $TMPDIR of the run
    // Must stay declared after scratchDir, since members are initialised in that order and this
    // points into its buffer.
    char* szDir = scratchDir.data();
};

using Names = std::vector<std::string>;

TEST_F(DirectorySearch, MasksAndAttributesSelectAsTheDialogsExpect) {
    EXPECT_EQ(FindAll("*.bmp", FILE_NORMAL), (Names{"a.bmp", "c.Bmp"}));   // case ignored, hidden left out
    // The full search returns names sorted without regard to case: byte order would put B.GIF
    // before a.bmp. The mask *.* also takes noext, which has no dot.
    EXPECT_EQ(FindAll("*.*", FILE_NORMAL), (Names{"a.bmp", "B.GIF", "c.Bmp", "long.name.pcx", "noext"}));
    EXPECT_EQ(FindAll("?.gif", FILE_NORMAL), (Names{"B.GIF"}));
    // MUST_HAVE_DIRECTORY leaves only folders in the result. The entries . and .. do not count as
    // hidden, whereas .git needs FILE_HIDDEN.
    EXPECT_EQ(FindAll("*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY), (Names{".", "..", "SUB"}));
    EXPECT_EQ(FindAll("*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_HIDDEN), (Names{".", "..", ".git", "SUB"}));
    // FILE_HIDDEN adds the hidden names to the ordinary ones and does not select hidden names
    // alone.
    EXPECT_EQ(FindAll("*.bmp", FILE_HIDDEN), (Names{".hidden.bmp", "a.bmp", "c.Bmp"}));
}

TEST_F(DirectorySearch, NothingFoundAndBadArgumentsGiveCodes) {
    APIRET rc;
    EXPECT_TRUE(FindAll("*.tif", FILE_NORMAL, &rc).empty());
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    // A missing folder is told apart from an existing folder without a match.
    EXPECT_TRUE(FindAll("NOPE/*", FILE_NORMAL, &rc).empty());
    EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);

    FILEFINDBUF3 buf;
    HDIR hdir = HDIR_CREATE;
    ULONG c = 1;
    std::string pattern = std::string(szDir) + "/*";
    // Twenty bytes cannot hold one entry. The refused call must leave hdir at HDIR_CREATE, so the
    // next call can use the same variable.
    EXPECT_EQ(DosFindFirst(pattern.c_str(), &hdir, 0, &buf, 20, &c, FIL_STANDARD), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(hdir, HDIR_CREATE);
    EXPECT_EQ(DosFindFirst(pattern.c_str(), &hdir, 0, &buf, sizeof buf, &c, FIL_QUERYEASIZE), ERROR_INVALID_LEVEL);
    EXPECT_EQ(DosFindNext(777, &buf, sizeof buf, &c), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(777), ERROR_INVALID_HANDLE);
}

TEST_F(DirectorySearch, SeveralEntriesPerCallAreChainedAndCarrySizes) {
    FILE* pf = std::fopen((std::string(szDir) + "/a.bmp").c_str(), "w");
    std::fputs("12345", pf);
    std::fclose(pf);
    alignas(4) BYTE ab[4096];
    HDIR hdir = HDIR_CREATE;
    // Asks for more entries than exist; the count comes back as 5, the visible files, without
    // .hidden.bmp and the two folders.
    ULONG c = 100;
    std::string pattern = std::string(szDir) + "/*.*";
    ASSERT_EQ(DosFindFirst(pattern.c_str(), &hdir, FILE_NORMAL, ab, sizeof ab, &c, FIL_STANDARD), NO_ERROR);
    EXPECT_NE(hdir, HDIR_SYSTEM);
    ASSERT_EQ(c, 5u);
    auto* p = reinterpret_cast<FILEFINDBUF3*>(ab);
    EXPECT_STREQ(p->achName, "a.bmp");
    EXPECT_EQ(p->cbFile, 5u);
    // The five bytes written above are reported as one whole 4096-byte allocation unit.
    EXPECT_EQ(p->cbFileAlloc, 4096u);
    // Four steps lead from the first to the fifth entry. Each offset counts from the start of its
    // own entry, stays a multiple of 4 to keep the next one aligned, and is 0 in the last.
    for (ULONG i = 1; i < c; ++i) {
        ASSERT_NE(p->oNextEntryOffset, 0u);
        EXPECT_EQ(p->oNextEntryOffset % 4, 0u);
        p = reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<BYTE*>(p) + p->oNextEntryOffset);
    }
    EXPECT_EQ(p->oNextEntryOffset, 0u);
    EXPECT_STREQ(p->achName, "noext");
    c = 1;
    EXPECT_EQ(DosFindNext(hdir, ab, sizeof ab, &c), ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
}

TEST_F(DirectorySearch, AFileRemovedDuringTheSearchIsLeftOutAndSizesAreCurrent) {
    FILEFINDBUF3 buf;
    HDIR hdir = HDIR_CREATE;
    ULONG c = 1;
    std::string pattern = std::string(szDir) + "/*.*";
    ASSERT_EQ(DosFindFirst(pattern.c_str(), &hdir, FILE_NORMAL, &buf, sizeof buf, &c, FIL_STANDARD), NO_ERROR);
    EXPECT_STREQ(buf.achName, "a.bmp");
    // B.GIF would be the next entry. Deleting it and filling c.Bmp after the search began shows
    // that existence and size are taken when an entry is handed out, not when the search is
    // opened.
    ASSERT_EQ(std::remove((std::string(szDir) + "/B.GIF").c_str()), 0);
    FILE* pf = std::fopen((std::string(szDir) + "/c.Bmp").c_str(), "w");
    std::fputs("123", pf);
    std::fclose(pf);
    c = 1;
    ASSERT_EQ(DosFindNext(hdir, &buf, sizeof buf, &c), NO_ERROR);
    EXPECT_STREQ(buf.achName, "c.Bmp");
    EXPECT_EQ(buf.cbFile, 3u);
    EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
}

// A search for names only finds what the full search finds, in the folder's order.
TEST_F(DirectorySearch, NamesOnlySearchFindsWhatTheFullSearchFinds) {
    struct Case {
        const char* mask;
        ULONG flAttribute;
    } cases[] = {{"*.bmp", FILE_NORMAL}, {"*.*", FILE_NORMAL}, {"?.gif", FILE_NORMAL},
                 {"*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY}, {"*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_HIDDEN},
                 {"*.bmp", FILE_HIDDEN}, {"*", FILE_DIRECTORY | FILE_HIDDEN}};
    for (const Case& c : cases) {
        Names names = FindAll(c.mask, c.flAttribute, nullptr, CpFindNamesFirst);
        // The full search sorts this way, so the folder's order has to be brought into the same
        // one before the lists are compared.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return strcasecmp(a.c_str(), b.c_str()) < 0;
        });
        EXPECT_EQ(names, FindAll(c.mask, c.flAttribute)) << c.mask << " " << c.flAttribute;
    }
    APIRET rc;
    EXPECT_TRUE(FindAll("*.tif", FILE_NORMAL, &rc, CpFindNamesFirst).empty());
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindAll("NOPE/*", FILE_NORMAL, &rc, CpFindNamesFirst).empty());
    EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
}

// The folder is read a part at a time as the entries are asked for: every entry comes once,
// several to a call as well, however the calls fall on the parts.
TEST_F(DirectorySearch, NamesOnlySearchHandsOutALargeFolderEntryByEntry) {
    std::string big = std::string(szDir) + "/big";
    ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
    Names expected;
    for (int i = 0; i < 300; ++i) {
        expected.push_back("f" + std::to_string(i) + ".bmp");
        FILE* pf = std::fopen((big + "/" + expected.back()).c_str(), "w");
        ASSERT_NE(pf, nullptr);
        std::fclose(pf);
    }
    std::sort(expected.begin(), expected.end());
    // For 300 files, 7 and 64 do not divide the total evenly, and 1000 asks for more than there
    // are. A call may return fewer entries than asked for, so only the upper limit is checked.
    for (ULONG cPerCall : {1u, 7u, 64u, 1000u}) {
        alignas(4) BYTE ab[65536];
        HDIR hdir = HDIR_CREATE;
        ULONG c = cPerCall;
        Names names;
        std::string pattern = big + "/*.bmp";
        APIRET rc = CpFindNamesFirst(pattern.c_str(), &hdir, FILE_NORMAL, ab, sizeof ab, &c, FIL_STANDARD);
        while (rc == NO_ERROR) {
            EXPECT_LE(c, cPerCall);
            auto* p = reinterpret_cast<FILEFINDBUF3*>(ab);
            // The returned count ends this walk, not a zero offset; after the last entry p is not
            // read again.
            for (ULONG i = 0; i < c; ++i) {
                names.push_back(p->achName);
                EXPECT_EQ(p->attrFile, 0u) << p->achName;
                p = reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<BYTE*>(p) + p->oNextEntryOffset);
            }
            c = cPerCall;
            rc = DosFindNext(hdir, ab, sizeof ab, &c);
        }
        EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
        EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
        // Both lists are in byte order here, so a missing or repeated entry makes them differ.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected) << cPerCall << " per call";
    }
}

}  // namespace
