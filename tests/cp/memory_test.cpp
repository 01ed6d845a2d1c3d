/*
 * Checks the memory object calls: allocation, page states and protection, freeing, and named or
 * giveable shared objects. Most tests build an object with AllocBlockWithGap, change its pages
 * with DosSetMem and then look at the effect through DosQueryMem, through the bytes themselves or
 * through a death test that expects a fault. CpQueryMemObjects gives the number of live objects,
 * which is compared before and after to show that nothing stays behind.
 */
#include "platform/cp/cp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr ULONG kBlockFlags = PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_TILE;
constexpr ULONG kHeader = 65536;

// A picture-like object: one committed header page, a decommitted gap to 65536, pixel pages.
BYTE* AllocBlockWithGap(ULONG cbPixels) {
    PVOID pv = nullptr;
    if (DosAllocMem(&pv, kHeader + cbPixels, kBlockFlags) != NO_ERROR) return nullptr;
    // Takes away 61440 bytes, the fifteen pages from 4096 up to 65536, and leaves the first page
    // and the pixel pages committed.
    if (DosSetMem(static_cast<BYTE*>(pv) + 4096, kHeader - 4096, PAG_DECOMMIT) != NO_ERROR) return nullptr;
    return static_cast<BYTE*>(pv);
}

TEST(MemoryObjects, AttributesOfPictureBlocksAreThe0x57Set) {
    EXPECT_EQ(kBlockFlags, 0x57u);
}

// One refused request: the size, the flags and the code expected for them.
struct BadAlloc { ULONG cb; ULONG flag; APIRET rc; };

TEST(MemoryObjects, RefusesBadRequestsWithoutStoringAPointer) {
    const BadAlloc cases[] = {
        {0, kBlockFlags, ERROR_INVALID_PARAMETER},
        {4096, PAG_COMMIT, ERROR_INVALID_PARAMETER},              // no access bit
        {4096, kBlockFlags | 0x100000, ERROR_INVALID_PARAMETER},  // unknown bit
        {4096, kBlockFlags | PAG_DECOMMIT, ERROR_INVALID_PARAMETER},
        {0xFFFFFFFFu, kBlockFlags, ERROR_NOT_ENOUGH_MEMORY},      // rounding to pages wraps
        {0xFFFFF001u, kBlockFlags, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const BadAlloc& c : cases) {
        // A recognisable value that must still be there after the refusal.
        PVOID pv = reinterpret_cast<PVOID>(0x1234);
        EXPECT_EQ(DosAllocMem(&pv, c.cb, c.flag), c.rc) << "cb " << c.cb << " flag " << c.flag;
        EXPECT_EQ(pv, reinterpret_cast<PVOID>(0x1234));
    }
    EXPECT_EQ(DosAllocMem(nullptr, 4096, kBlockFlags), ERROR_INVALID_PARAMETER);
}

TEST(MemoryObjects, CommittedBlockIsZeroedWritableAndFreedOnce) {
    // Counts are compared with this starting value, because other objects may already exist in the
    // process.
    ULONG cBefore = 0;
    CpQueryMemObjects(&cBefore, nullptr);
    PVOID pv = nullptr;
    ASSERT_EQ(DosAllocMem(&pv, 10000, kBlockFlags), NO_ERROR);
    BYTE* pb = static_cast<BYTE*>(pv);
    // 10000 bytes round up to three pages, so 12288 bytes must be readable and zero.
    for (ULONG i = 0; i < 12288; ++i) ASSERT_EQ(pb[i], 0) << i;   // whole pages usable
    std::memset(pb, 0xA5, 12288);
    ULONG cAfter = 0, cbAfter = 0;
    CpQueryMemObjects(&cAfter, &cbAfter);
    EXPECT_EQ(cAfter, cBefore + 1);
    // An address inside the object is refused and frees nothing, so the free by base address still
    // succeeds.
    EXPECT_EQ(DosFreeMem(pb + 4096), ERROR_INVALID_ADDRESS);       // not the base
    EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
    EXPECT_EQ(DosFreeMem(pb), ERROR_INVALID_ADDRESS);
    CpQueryMemObjects(&cAfter, nullptr);
    EXPECT_EQ(cAfter, cBefore);
}

TEST(MemoryObjects, CommitAndDecommitFollowPageStates) {
    BYTE* pb = AllocBlockWithGap(8192);
    ASSERT_NE(pb, nullptr);
    ULONG cb = 0, fl = 0;
    ASSERT_EQ(DosQueryMem(pb + 4096, &cb, &fl), NO_ERROR);
    // The query gives the length of the run of pages in the same state, here from 4096 to the end
    // of the gap, 61440 bytes.
    EXPECT_EQ(cb, kHeader - 4096);
    EXPECT_FALSE(fl & PAG_COMMIT);
    cb = 0;
    ASSERT_EQ(DosQueryMem(pb, &cb, &fl), NO_ERROR);
    EXPECT_EQ(cb, 4096u);
    EXPECT_TRUE(fl & PAG_COMMIT);
    EXPECT_TRUE(fl & PAG_BASE);

    EXPECT_EQ(DosSetMem(pb + 8192, 4096, PAG_DECOMMIT), ERROR_ACCESS_DENIED);   // already gone
    // Committing a committed page is refused just as decommitting a missing one is; callers have
    // to know the state beforehand.
    EXPECT_EQ(DosSetMem(pb, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosSetMem(pb, 4096, PAG_COMMIT | PAG_DECOMMIT), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosSetMem(pb, 0, PAG_READ), ERROR_INVALID_PARAMETER);
    // The pixel part is 8192 bytes, two pages, so 8193 reaches one byte beyond the object.
    EXPECT_EQ(DosSetMem(pb + kHeader, 8193, PAG_READ), ERROR_INVALID_ADDRESS);   // past the end

    // A page committed again reads as zero, not as what it held before.
    pb[kHeader] = 7;
    ASSERT_EQ(DosSetMem(pb + kHeader, 4096, PAG_DECOMMIT), NO_ERROR);
    ASSERT_EQ(DosSetMem(pb + kHeader, 4096, PAG_COMMIT | PAG_DEFAULT), NO_ERROR);
    EXPECT_EQ(pb[kHeader], 0);
    // This write would fault if PAG_DEFAULT had not given the page its write access back.
    pb[kHeader] = 9;
    EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
}

TEST(MemoryObjects, ReadOnlyOverWholeBlockKeepsGapAndStaysReadable) {
    BYTE* pb = AllocBlockWithGap(4096);
    ASSERT_NE(pb, nullptr);
    pb[0] = 1;
    pb[kHeader] = 2;
    // One call covers the header, the gap and the pixels. It changes the access of the committed
    // pages without committing the gap.
    ASSERT_EQ(DosSetMem(pb, kHeader + 4096, PAG_READ | PAG_EXECUTE), NO_ERROR);
    EXPECT_EQ(pb[0], 1);
    EXPECT_EQ(pb[kHeader], 2);
    ULONG cb = 0, fl = 0;
    ASSERT_EQ(DosQueryMem(pb + 4096, &cb, &fl), NO_ERROR);
    EXPECT_FALSE(fl & PAG_COMMIT);
    cb = 0;
    ASSERT_EQ(DosQueryMem(pb, &cb, &fl), NO_ERROR);
    // The mask leaves out the other bits, so the check says only that the page is committed,
    // readable and no longer writable.
    EXPECT_EQ(fl & (PAG_READ | PAG_WRITE | PAG_COMMIT), ULONG(PAG_READ | PAG_COMMIT));
    EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
}

using MemoryObjectsDeathTest = ::testing::Test;

TEST_F(MemoryObjectsDeathTest, WriteToReadOnlyBlockFaults) {
    // In this style the death test starts the test program anew and runs this body up to the
    // statement, so the block is allocated again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BYTE* pb = AllocBlockWithGap(4096);
    ASSERT_NE(pb, nullptr);
    ASSERT_EQ(DosSetMem(pb, kHeader + 4096, PAG_READ | PAG_EXECUTE), NO_ERROR);
    // volatile keeps the compiler from dropping a store whose result is not used.
    volatile BYTE* pWrite = pb + kHeader + 100;
    EXPECT_DEATH(*pWrite = 1, "");
    volatile BYTE* pHeader = pb + 10;
    EXPECT_DEATH(*pHeader = 1, "");
    DosFreeMem(pb);
}

TEST_F(MemoryObjectsDeathTest, TouchingTheDecommittedGapFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BYTE* pb = AllocBlockWithGap(4096);
    ASSERT_NE(pb, nullptr);
    volatile BYTE* pGap = pb + 4096;
    // Even a read must fault at the first byte of the gap; the second check takes its last byte.
    EXPECT_DEATH((void)*pGap, "");
    volatile BYTE* pGapEnd = pb + kHeader - 1;
    EXPECT_DEATH(*pGapEnd = 1, "");
    DosFreeMem(pb);
}

// Large committed objects are mapped differently (2 MB pages, aligned); their pages must behave
// as those of any other object, up to the last byte of an odd size.
TEST_F(MemoryObjectsDeathTest, LargeObjectsKeepEveryPageState) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Together with the header this makes 5320804 bytes, 100 more than 1299 pages, so the object
    // takes 1300. The run checked below is therefore 5324800 less 65536, or 5259264 bytes.
    const ULONG cbPixels = (5u << 20) + 12288 + 100;
    BYTE* pb = AllocBlockWithGap(cbPixels);
    ASSERT_NE(pb, nullptr);
    const ULONG cbObject = kHeader + cbPixels;
    ULONG cRun = 0, fl = 0;
    ASSERT_EQ(DosQueryMem(pb + kHeader, &cRun, &fl), NO_ERROR);
    EXPECT_EQ(cRun, (cbObject + 4095) / 4096 * 4096 - kHeader);
    EXPECT_TRUE(fl & PAG_COMMIT);
    for (ULONG off = kHeader; off < cbObject; off += 4096) ASSERT_EQ(pb[off], 0) << off;
    EXPECT_EQ(pb[cbObject - 1], 0);
    std::memset(pb + kHeader, 0x5A, cbPixels);
    volatile BYTE* pGap = pb + 8192;
    EXPECT_DEATH((void)*pGap, "");

    BYTE* pbPage = pb + (3u << 20);   // a page inside a 2 MB page
    ASSERT_EQ(DosSetMem(pbPage, 4096, PAG_DECOMMIT), NO_ERROR);
    ASSERT_EQ(DosSetMem(pbPage, 4096, PAG_COMMIT | PAG_DEFAULT), NO_ERROR);
    EXPECT_EQ(pbPage[0], 0);
    EXPECT_EQ(pbPage[4095], 0);
    // The bytes directly before and after the page keep the pattern, so only the one 4096-byte
    // page was dropped and zeroed.
    EXPECT_EQ(pbPage[-1], 0x5A);
    EXPECT_EQ(pbPage[4096], 0x5A);

    ASSERT_EQ(DosSetMem(pb, cbObject, PAG_READ), NO_ERROR);
    EXPECT_EQ(pb[cbObject - 1], 0x5A);
    // The last requested byte lies in the partly used final page, which must have become read-only
    // too.
    volatile BYTE* pLast = pb + cbObject - 1;
    EXPECT_DEATH(*pLast = 1, "");
    EXPECT_EQ(DosFreeMem(pb), NO_ERROR);
}

TEST(MemoryObjects, ConcurrentAllocAndFreeKeepTheTableConsistent) {
    ULONG cBefore = 0;
    CpQueryMemObjects(&cBefore, nullptr);
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed; the counts are read only after
    // the joins.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 300; ++i) {
                PVOID pv = nullptr;
                // Sizes go round 4096, 8192 and 12288. A failed allocation is counted and the
                // round is skipped, since pv is then not usable.
                if (DosAllocMem(&pv, 4096 * (1 + i % 3), kBlockFlags) != NO_ERROR) { ++failures[t]; continue; }
                static_cast<BYTE*>(pv)[0] = BYTE(t);
                if (DosSetMem(pv, 4096, PAG_READ) != NO_ERROR) ++failures[t];
                if (static_cast<BYTE*>(pv)[0] != BYTE(t)) ++failures[t];
                if (DosFreeMem(pv) != NO_ERROR) ++failures[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    ULONG cAfter = 0;
    CpQueryMemObjects(&cAfter, nullptr);
    EXPECT_EQ(cAfter, cBefore);
}

}  // namespace

namespace {

// Allocation and get each hold the object once. The first free leaves the memory and its contents
// in place, the second removes both memory and name.
TEST(SharedMemory, NamedObjectIsFoundAgainAndFreedAfterEveryGet) {
    PVOID pv = nullptr, pvAgain = nullptr, pvOther = nullptr;
    const char* pszName = "\\SHAREMEM\\MORLANE2\\TEST";
    ASSERT_EQ(DosAllocSharedMem(&pv, pszName, 32768, PAG_COMMIT | PAG_WRITE | PAG_READ), NO_ERROR);
    static_cast<BYTE*>(pv)[100] = 42;
    // Names are compared without regard to case, so this one is already taken even though the size
    // differs.
    EXPECT_EQ(DosAllocSharedMem(&pvOther, "\\sharemem\\morlane2\\test", 4096, PAG_COMMIT | PAG_WRITE),
              ERROR_ALREADY_EXISTS);
    EXPECT_EQ(DosAllocSharedMem(&pvOther, "\\OTHER\\X", 4096, PAG_COMMIT | PAG_WRITE), ERROR_INVALID_NAME);
    ASSERT_EQ(DosGetNamedSharedMem(&pvAgain, pszName, PAG_READ), NO_ERROR);
    EXPECT_EQ(pvAgain, pv);
    EXPECT_EQ(DosFreeMem(pv), NO_ERROR);
    EXPECT_EQ(static_cast<BYTE*>(pvAgain)[100], 42);   // still held by the get
    EXPECT_EQ(DosFreeMem(pvAgain), NO_ERROR);
    EXPECT_EQ(DosGetNamedSharedMem(&pvAgain, pszName, PAG_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosFreeMem(pv), ERROR_INVALID_ADDRESS);

    PVOID pvGiveable = nullptr;   // unnamed giveable objects, as the clipboard uses
    ASSERT_EQ(DosAllocSharedMem(&pvGiveable, nullptr, 70000, OBJ_GIVEABLE | PAG_COMMIT | PAG_WRITE), NO_ERROR);
    EXPECT_EQ(static_cast<BYTE*>(pvGiveable)[69999], 0);
    EXPECT_EQ(DosFreeMem(pvGiveable), NO_ERROR);
}

}  // namespace
