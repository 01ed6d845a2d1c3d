// Builds PCX files in memory and hands them to the reader as the importer would.
#pragma once
#include <gtest/gtest.h>
#include "tests/common/reader_fixture.h"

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

inline bool SameColour(RGB2 a, RGB2 b) { return a.bRed == b.bRed && a.bGreen == b.bGreen && a.bBlue == b.bBlue; }
