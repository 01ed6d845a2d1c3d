// Builds PCX files in memory and hands them to the reader as the importer would.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

using Bytes = std::vector<BYTE>;

struct PcxHeader {
    BYTE bVersion = 5;
    BYTE cBits = 8;
    BYTE cPlanes = 1;
    USHORT cx = 1, cy = 1;
    USHORT cbLine = 2;
    USHORT xMin = 0, yMin = 0;
};

inline Bytes MakeHeader(const PcxHeader& h) {
    Bytes b(128, 0);
    b[0] = 0x0A;
    b[1] = h.bVersion;
    b[2] = 1;
    b[3] = h.cBits;
    auto put = [&](size_t off, ULONG v) { b[off] = (BYTE)v; b[off + 1] = (BYTE)(v >> 8); };
    put(4, h.xMin);
    put(6, h.yMin);
    put(8, h.xMin + h.cx - 1);
    put(10, h.yMin + h.cy - 1);
    b[65] = h.cPlanes;
    put(66, h.cbLine);
    return b;
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The file bytes in a buffer of at least 4096 bytes, as the reader is given them. The importer
// fills the rest with zeros; bFill lets a test put bytes there that a reader must not use.
struct ReadResult {
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ~ReadResult() { if (pbmd) DosFreeMem(pbmd); }
    BYTE Pixel(ULONG x, ULONG yFromTop) const {
        return BlockPixels(pbmd)[(pbmd->bmp2.cy - 1 - yFromTop) * Stride(pbmd->bmp2.cx) + x];
    }
};

inline void ReadWith(PFNREADER pfn, const Bytes& file, ReadResult* pr, BYTE bFill = 0) {
    Bytes buffer(std::max<size_t>(4096, (file.size() + 4095) & ~size_t(4095)), bFill);
    std::memcpy(buffer.data(), file.data(), file.size());
    pr->rc = pfn(buffer.data(), (ULONG)file.size(), &pr->pbmd, &pr->idFormat);
}

inline bool SameColour(RGB2 a, RGB2 b) { return a.bRed == b.bRed && a.bGreen == b.bGreen && a.bBlue == b.bBlue; }
