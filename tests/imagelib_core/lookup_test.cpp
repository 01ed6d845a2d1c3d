// The colour lookup table: telling rows, symmetry, unpacking, load routine and version line.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "fixture.h"

// Declared here with C linkage so that the tests can call the load routine directly and take its
// address.
extern "C" ULONG InitTermMorlane2(HMODULE hmod, ULONG ulFlag);

namespace {

// Each component has 5 bits, which gives the table 32 * 32 * 32 = 32768 entries. Arguments must be
// below 32, or they would spill into the neighbouring component.
BYTE At(ULONG r, ULONG g, ULONG b) { return LookupTable()[r << 10 | g << 5 | b]; }

// The standard colour with the components of colour i exchanged by perm.
int Exchanged(int i, const int perm[3]) {
    // perm[k] names the component that supplies component k of the result, so {2, 1, 0} exchanges
    // red and blue. The result is -1 when the exchanged colour is not among the 16, and that
    // matches no table byte.
    BYTE c[3] = {argbStandard16[i].bRed, argbStandard16[i].bGreen, argbStandard16[i].bBlue};
    RGB2 rgb = Rgb(c[perm[0]], c[perm[1]], c[perm[2]]);
    for (int k = 0; k < 16; ++k)
        if (argbStandard16[k] == rgb) return k;
    return -1;
}

TEST(LookupTable, TellingRowsHold) {
    ASSERT_NE(nullptr, LookupTable());
    // The corner in which all three components are below 8 is black throughout.
    for (ULONG r = 0; r < 8; ++r)
        for (ULONG g = 0; g < 8; ++g)
            for (ULONG b = 0; b < 8; ++b) ASSERT_EQ(0, At(r, g, b)) << r << "," << g << "," << b;
    // On an axis or a two-component diagonal there are three bands: black up to 7, the dark colour
    // from 8 to 23 and the bright one from 24.
    auto band = [](ULONG v, int iDark, int iBright) { return v < 8 ? 0 : v < 24 ? iDark : iBright; };
    for (ULONG v = 0; v < 32; ++v) {
        EXPECT_EQ(band(v, 1, 9), At(0, 0, v)) << "blue axis " << v;
        EXPECT_EQ(band(v, 2, 10), At(0, v, 0)) << "green axis " << v;
        EXPECT_EQ(band(v, 4, 12), At(v, 0, 0)) << "red axis " << v;
        EXPECT_EQ(band(v, 3, 11), At(0, v, v)) << "green-blue diagonal " << v;
        EXPECT_EQ(band(v, 5, 13), At(v, 0, v)) << "red-blue diagonal " << v;
        EXPECT_EQ(band(v, 6, 14), At(v, v, 0)) << "red-green diagonal " << v;
        EXPECT_EQ(v < 8 ? 0 : v <= 20 ? 7 : v <= 28 ? 8 : 15, At(v, v, v)) << "grey " << v;
        EXPECT_EQ(v <= 15 ? 12 : v <= 17 ? 13 : v <= 22 ? 5 : 13, At(24, 0, v)) << "red 24, green 0, blue " << v;
        EXPECT_EQ(v <= 7 ? 4 : v <= 22 ? 5 : v <= 24 ? 7 : 13, At(16, 1, v)) << "red 16, green 1, blue " << v;
    }
}

TEST(LookupTable, ExchangingComponentsExchangesEntries) {
    // These are the five orders of three components other than the unchanged one.
    const int aPerm[5][3] = {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    ULONG cBad = 0;
    for (const auto& perm : aPerm)
        for (ULONG r = 0; r < 32; ++r)
            for (ULONG g = 0; g < 32; ++g)
                for (ULONG b = 0; b < 32; ++b) {
                    ULONG c[3] = {r, g, b};
                    // Reading the table at exchanged components must equal exchanging the colour
                    // it gives. For example, blue 8 alone gives 1 and red 8 alone gives 4, and
                    // exchanging red and blue turns 1 into 4. Mismatches are only counted, since
                    // up to 163840 could otherwise be reported.
                    if (At(c[perm[0]], c[perm[1]], c[perm[2]]) != Exchanged(At(r, g, b), perm)) ++cBad;
                }
    EXPECT_EQ(0u, cBad);
    const int swapRedBlue[3] = {2, 1, 0};
    EXPECT_EQ(4, Exchanged(1, swapRedBlue));
    EXPECT_EQ(14, Exchanged(11, swapRedBlue));
}

TEST(LookupTable, TheResourceUnpacksToTheLoadedTable) {
    HMODULE hmod = 0;
    ASSERT_EQ(0u, DosQueryModuleHandle("MORLANE2", &hmod));
    PVOID pv = nullptr;
    ULONG cb = 0;
    ASSERT_EQ(0u, DosGetResource(hmod, 256, 1, &pv));
    ASSERT_EQ(0u, DosQueryResourceSize(hmod, 256, 1, &cb));
    // The unpacked size must come out as exactly 32768 bytes before the contents are compared with
    // the table in use.
    std::vector<BYTE> table(32768);
    EXPECT_EQ(32768u, UnpackLookup((const BYTE*)pv, cb, table.data(), 32768));
    EXPECT_EQ(0, memcmp(table.data(), LookupTable(), 32768));
    DosFreeResource(pv);
}

TEST(LookupTableDeathTest, IsReadOnly) {
    // volatile keeps the compiler from dropping a store whose value is never read. The store
    // happens in the child process of the death test, so the test program itself goes on.
    volatile BYTE* pb = const_cast<BYTE*>(LookupTable());
    EXPECT_DEATH(pb[100] = 3, "");
}

// Flags 0 and 1 report success and flag 2 returns 0. None of them may take the table away, because
// later tests in the same process still read it.
TEST(LookupTable, LoadRoutineFlags) {
    EXPECT_EQ(1u, InitTermMorlane2(0, 0)) << "attaching again finds the table";
    EXPECT_EQ(1u, InitTermMorlane2(0, 1));
    EXPECT_EQ(0u, InitTermMorlane2(0, 2));
    EXPECT_NE(nullptr, LookupTable());
}

TEST(UnpackLookup, ExpandsRunsAndStopsByTheRules) {
    struct Case {
        const char* psz;
        std::vector<BYTE> packed;
        ULONG cbTable;
        std::string wanted;  // produced bytes as hex digits; the rest of the table stays 'z'
    };
    // The high four bits of a packed byte are the run length and the low four the value, so 0x25
    // is two fives. A length of 0 means that the next byte holds it: 0x03, 0x14 is twenty threes.
    // A run that does not fit whole ends the work, and later runs are not tried even if they would
    // fit.
    const Case cases[] = {
        {"short runs", {0x13, 0x25}, 3, "355"},
        {"long run", {0x03, 0x14, 0x21}, 22, "3333333333333333333311"},
        {"length byte 0 is 256", {0x07, 0x00}, 256, std::string(256, '7')},
        {"run longer than what is left is not written", {0x21, 0x32}, 4, "11"},
        {"256 longer than what is left", {0x04, 0x00, 0x11}, 100, ""},
        {"stops when the table is full", {0x21, 0x22, 0x33}, 4, "1122"},
        {"packed bytes end first", {0x21}, 10, "11"},
        {"length byte missing", {0x21, 0x05}, 10, "11"},
        {"value in low four bits", {0x1F, 0x1A}, 2, "fa"},
    };
    for (const Case& c : cases) {
        // Four extra bytes behind the table catch a write past its end. No packed value can
        // produce 'z', which is above 15.
        std::vector<BYTE> table(c.cbTable + 4, 'z');
        ULONG cb = UnpackLookup(c.packed.data(), (ULONG)c.packed.size(), table.data(), c.cbTable);
        std::string got;
        for (ULONG i = 0; i < cb; ++i) got += "0123456789abcdef"[table[i] & 15];
        EXPECT_EQ(c.wanted, got) << c.psz;
        for (size_t i = cb; i < table.size(); ++i) ASSERT_EQ('z', table[i]) << c.psz << " byte " << i;
    }
}

TEST(UnpackLookup, NeverReadsPastThePackedBytes) {
    // The packed bytes end at a page whose successor is inaccessible.
    PVOID pv = nullptr;
    ASSERT_EQ(0u, DosAllocMem(&pv, 8192, PAG_READ | PAG_WRITE | PAG_COMMIT));
    ASSERT_EQ(0u, DosSetMem((PBYTE)pv + 4096, 4096, PAG_DECOMMIT));
    PBYTE pbEnd = (PBYTE)pv + 4096;
    // The first two bytes give runs of 2 and 3, hence 5. The last one calls for a length byte that
    // would lie in the decommitted page, so fetching it would crash the test.
    pbEnd[-3] = 0x21;
    pbEnd[-2] = 0x32;
    pbEnd[-1] = 0x04;  // two-byte run whose length byte lies past the end
    BYTE ab[64];
    EXPECT_EQ(5u, UnpackLookup(pbEnd - 3, 3, ab, sizeof ab));
    DosFreeMem(pv);
}

TEST(Version, LineHasTheFixedLayout) {
    char sz[128];
    // Filling with 'x' proves that the terminating zero at position 45 was written by the call.
    memset(sz, 'x', sizeof sz);
    LONG cch = GETVERSIONMORLANE2(sz);
    ASSERT_EQ(45, cch);
    EXPECT_EQ('\0', sz[45]);
    std::string line(sz);
    EXPECT_EQ("MORLANE2  1.00    Sep 23 1992    @ ", line.substr(0, 35));
    EXPECT_EQ("\r\n", line.substr(43));
    std::string hex = line.substr(35, 8);
    EXPECT_EQ(std::string::npos, hex.find_first_not_of(" 0123456789abcdef")) << hex;
    // The line is 35 fixed characters, 8 for the number and 2 for the line end. The number is the
    // address of the load routine, cut to 32 bits. It may be padded with blanks in front, which
    // stoul skips.
    EXPECT_EQ((ULONG)(uintptr_t)&InitTermMorlane2, (ULONG)std::stoul(hex, nullptr, 16));
}

}  // namespace
