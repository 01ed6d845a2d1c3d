// Checks shared by the monochrome readers' tests.
#pragma once
#include <gtest/gtest.h>
#include "tests/common/reader_fixture.h"

// Both readers give black index 0 and white index 1; a set bit in the file is black.
inline void ExpectBlackWhitePalette(const BITMAPDATAHEADER* pbmd) {
    EXPECT_EQ(pbmd->bmp2.cclrUsed, 2u);
    EXPECT_EQ(pbmd->argbColor[0].bRed | pbmd->argbColor[0].bGreen | pbmd->argbColor[0].bBlue, 0);
    EXPECT_EQ(pbmd->argbColor[1].bRed & pbmd->argbColor[1].bGreen & pbmd->argbColor[1].bBlue, 255);
}

inline BYTE BitOf(const Bytes& line, ULONG x) { return line[x / 8] >> (7 - x % 8) & 1; }
