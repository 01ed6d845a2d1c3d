/*
 * Checks the runtime's text, sorting, square root and version-line services against fixed results.
 * Each test calls the functions on local buffers, so the tests share no state and can run in any
 * order. Where a function returns a length or its buffer, that result is checked along with the
 * text.
 */
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(RuntimeText, FormattingReturnsCharactersWrittenAndAppends) {
    char sz[64];
    int cch = RtSprintf(sz, "%-10s%-8s|", "LUMIVANE", "1.00");
    // Padding gives 10 + 8 columns and the bar adds one; the next call starts at that count and
    // overwrites the terminator.
    EXPECT_EQ(cch, 19);
    EXPECT_STREQ(sz, "LUMIVANE  1.00    |");
    cch += RtSprintf(sz + cch, "%lu", 944ul);
    EXPECT_STREQ(sz, "LUMIVANE  1.00    |944");
    EXPECT_EQ(cch, 22);

    char szSmall[6];
    // The result is the 5 characters stored, not the 9 that standard snprintf would report.
    EXPECT_EQ(RtSnprintf(szSmall, sizeof szSmall, "%s", "truncated"), 5);
    EXPECT_STREQ(szSmall, "trunc");
    EXPECT_EQ(RtSnprintf(szSmall, sizeof szSmall, "%d", 42), 2);
    EXPECT_EQ(RtSnprintf(szSmall, 0, "%d", 42), 0);
}

TEST(RuntimeText, IntegerToText) {
    // Only radix 10 writes a sign; in radix 16, -1 appears as its 32-bit pattern.
    const struct { int i; int radix; const char* psz; } cases[] = {
        {0, 10, "0"}, {944, 10, "944"}, {-17, 10, "-17"},
        {INT32_MIN, 10, "-2147483648"}, {INT32_MAX, 10, "2147483647"},
        {255, 16, "ff"}, {-1, 16, "ffffffff"}, {5, 2, "101"}, {35, 36, "z"},
        {12, 1, ""}, {12, 37, ""},
    };
    for (const auto& c : cases) {
        char sz[40] = "garbage";
        EXPECT_EQ(RtItoa(c.i, sz, c.radix), sz);
        EXPECT_STREQ(sz, c.psz) << c.i << " radix " << c.radix;
    }
}

TEST(RuntimeText, FirstOfSetAndUpperCasing) {
    const char* psz = "C:\\DIR\\A*.BMP";
    EXPECT_EQ(RtStrpbrk(psz, "?*"), psz + 8);
    EXPECT_EQ(RtStrpbrk(psz, "xyz"), nullptr);
    EXPECT_EQ(RtStrpbrk(psz, ""), nullptr);
    char sz[] = "mixed Case.bmp 123 \xe4z";
    EXPECT_EQ(RtStrupr(sz), sz);
    EXPECT_STREQ(sz, "MIXED CASE.BMP 123 \xe4Z");   // bytes above 127 stay as they are
}

int CompareByKey(const void* pa, const void* pb) {
    int a = *static_cast<const int*>(pa), b = *static_cast<const int*>(pb);
    // Yields -1, 0 or 1 without a subtraction of the values, which could overflow.
    return (a > b) - (a < b);
}

TEST(RuntimeSortAndRoot, SortsInTheComparisonsOrderAndTakesRoots) {
    int ai[] = {5, -3, 9, 0, 5, 2, -3, 100, 1};
    RtSort(ai, 9, sizeof ai[0], CompareByKey);
    const int aiSorted[] = {-3, -3, 0, 1, 2, 5, 5, 9, 100};
    EXPECT_EQ(std::memcmp(ai, aiSorted, sizeof ai), 0);
    RtSort(ai, 0, sizeof ai[0], CompareByKey);
    RtSort(nullptr, 0, 4, CompareByKey);

    EXPECT_DOUBLE_EQ(RtSqrt(0.0), 0.0);
    EXPECT_DOUBLE_EQ(RtSqrt(2.25), 1.5);
    EXPECT_DOUBLE_EQ(RtSqrt(65025.0), 255.0);
    // NaN equals nothing, itself included, so it needs isnan.
    EXPECT_TRUE(std::isnan(RtSqrt(-1.0)));
}

TEST(RuntimeVersion, LineHasTheModulesLayout) {
    char sz[128];
    // The filler makes a missing terminator show up as a wrong length.
    std::memset(sz, 'x', sizeof sz);
    int cch = RtVersion(sz);
    EXPECT_EQ(cch, int(std::strlen(sz)));
    // Name, version, date, "@ ", an eight-column field and the line end: 45 characters.
    EXPECT_EQ(cch, 10 + 8 + 15 + 2 + 8 + 2);
    std::string line(sz);
    EXPECT_EQ(line.substr(0, 18), "MORLANE0  1.00    ");
    // The build date in the compiler's form ("Sep 24 1992") padded to 15 columns.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line[18])) && line[21] == ' ' && line[24] == ' ') << line;
    EXPECT_EQ(line.substr(29, 4), "    ");
    EXPECT_EQ(line.substr(33, 2), "@ ");
    EXPECT_EQ(line.substr(35, 8).find_first_not_of(" 0123456789abcdef"), std::string::npos) << line;
    // With blanks allowed above, a filled last column means the field is right-aligned.
    EXPECT_NE(line[42], ' ');
    EXPECT_EQ(line.substr(43), "\r\n");
}

}  // namespace
