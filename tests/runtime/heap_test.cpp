/*
 * Exercises the runtime's heap and its assertion macro. The first test works in the test process
 * and compares the heap's statistics with a baseline taken at its start. The others provoke a
 * fatal fault in a child process and match what it prints. They mostly pass made-up file names and
 * lines to RtAlloc and RtFree, so the expected place is fixed.
 */
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(TaggedHeap, BlocksAreAlignedWritableAndCounted) {
    size_t cBefore = 0, cbBefore = 0;
    RtHeapStats(&cBefore, &cbBefore);
    void* apv[5];
    // The zero-byte request adds a block but no bytes: five blocks, 104112 bytes in all.
    const size_t acb[5] = {0, 1, 15, 4096, 100000};
    for (int i = 0; i < 5; ++i) {
        apv[i] = RTALLOC(acb[i]);
        ASSERT_NE(apv[i], nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(apv[i]) % alignof(std::max_align_t), 0u);
        std::memset(apv[i], 0xCC, acb[i]);
    }
    size_t c = 0, cb = 0;
    RtHeapStats(&c, &cb);
    EXPECT_EQ(c, cBefore + 5);
    EXPECT_EQ(cb, cbBefore + 0 + 1 + 15 + 4096 + 100000);
    for (void* pv : apv) RTFREE(pv);
    RTFREE(nullptr);
    RtHeapStats(&c, &cb);
    EXPECT_EQ(c, cBefore);
    EXPECT_EQ(cb, cbBefore);
}

using TaggedHeapDeathTest = ::testing::Test;

// The sanitizers' allocators report these faults themselves and stop the program first (GCC
// names them one way, Clang another).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// __has_feature needs this nested #if, since a preprocessor without it could not parse the call.
#define HEAP_UNDER_SANITIZER 1
#endif
#endif

#if defined(HEAP_UNDER_SANITIZER)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

// The heap's own report, where the heap is the one that stops the program.
constexpr const char* HeapReport(const char* pszReport) { return kUnderSanitizer ? "" : pszReport; }

TEST_F(TaggedHeapDeathTest, SecondReleaseIsReportedWithItsPlace) {
    // This style runs the test binary afresh for the child instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            void* pv = RtAlloc(32, "alloc.cpp", 10);
            RtFree(pv, "first.cpp", 20);
            RtFree(pv, "second.cpp", 30);
        },
        HeapReport("released twice, file second.cpp, line 30"));
}

TEST_F(TaggedHeapDeathTest, ForeignPointerIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Starting 32 bytes in keeps reads just before the pointer inside the array.
    alignas(16) static char achNotHeap[64] = {};
    EXPECT_DEATH(RtFree(achNotHeap + 32, "caller.cpp", 7), "not from this heap, file caller.cpp, line 7");
}

// The heap never hands out null: callers rely on that and do not check.

TEST_F(TaggedHeapDeathTest, ExhaustionEndsTheProgramInsteadOfReturningNull) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RtAlloc(SIZE_MAX / 4, "huge.cpp", 5), HeapReport("out of memory, file huge.cpp, line 5"));
}

TEST_F(TaggedHeapDeathTest, AssertionReportsExpressionFileAndLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int cLocks = 0;
    // The path and line stay open in the pattern because they follow the build and edits.
    EXPECT_DEATH(RTASSERT(cLocks != 0), "Assertion failed: cLocks != 0, file .*heap_test.cpp, line [0-9]+");
}

}  // namespace
