// Hands file bytes built in a test to a reader, as the importer would.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

using Bytes = std::vector<BYTE>;

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct ReadResult {
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ~ReadResult() { if (pbmd) DosFreeMem(pbmd); }
    BYTE Pixel(ULONG x, ULONG yFromTop) const {
        return BlockPixels(pbmd)[(pbmd->bmp2.cy - 1 - yFromTop) * Stride(pbmd->bmp2.cx) + x];
    }
};

// The file in a buffer of at least 4096 bytes. The importer fills the rest with zeros; bFill
// lets a test put bytes there that a reader must not use.
inline void ReadWith(PFNREADER pfn, const Bytes& file, ReadResult* pr, BYTE bFill = 0) {
    Bytes buffer(std::max<size_t>(4096, (file.size() + 4095) & ~size_t(4095)), bFill);
    std::memcpy(buffer.data(), file.data(), file.size());
    pr->rc = pfn(buffer.data(), (ULONG)file.size(), &pr->pbmd, &pr->idFormat);
}

// Both readers give black index 0 and white index 1; a set bit in the file is black.
inline void ExpectBlackWhitePalette(const BITMAPDATAHEADER* pbmd) {
    EXPECT_EQ(pbmd->bmp2.cclrUsed, 2u);
    EXPECT_EQ(pbmd->argbColor[0].bRed | pbmd->argbColor[0].bGreen | pbmd->argbColor[0].bBlue, 0);
    EXPECT_EQ(pbmd->argbColor[1].bRed & pbmd->argbColor[1].bGreen & pbmd->argbColor[1].bBlue, 255);
}

inline BYTE BitOf(const Bytes& line, ULONG x) { return line[x / 8] >> (7 - x % 8) & 1; }
