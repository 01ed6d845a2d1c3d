// Builds small BMP files byte by byte for the tests, and reads pictures back for comparison.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "imagelib/morlane2.h"

namespace bmpfix {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t off, uint32_t v) {
    if (b.size() < off + 2) b.resize(off + 2);
    b[off] = (uint8_t)v;
    b[off + 1] = (uint8_t)(v >> 8);
}
inline void Put32(Bytes& b, size_t off, uint32_t v) {
    Put16(b, off, v);
    Put16(b, off + 2, v >> 16);
}
inline uint32_t Get32(const Bytes& b, size_t off) {
    return b[off] | b[off + 1] << 8 | b[off + 2] << 16 | (uint32_t)b[off + 3] << 24;
}
inline uint32_t Get16(const Bytes& b, size_t off) { return b[off] | b[off + 1] << 8; }

struct Picture {
    uint32_t cx = 0, cy = 0;
    std::vector<RGB2> palette;
    std::vector<uint8_t> pixels;   // cx * cy indices, bottom row first, no padding
    uint8_t At(uint32_t x, uint32_t y) const { return pixels[(size_t)y * cx + x]; }
};

// A picture whose index at (x, y) is (x + 3 * y) modulo the palette size.
inline Picture Pattern(uint32_t cx, uint32_t cy, uint32_t cColors) {
    Picture pic;
    pic.cx = cx;
    pic.cy = cy;
    for (uint32_t i = 0; i < cColors; i++) pic.palette.push_back(RGB2{(BYTE)(i * 7), (BYTE)(255 - i), (BYTE)(i * 13 + 1), 0});
    for (uint32_t y = 0; y < cy; y++)
        for (uint32_t x = 0; x < cx; x++) pic.pixels.push_back((uint8_t)((x + 3 * y) % cColors));
    return pic;
}

// Packed rows at 1, 4 or 8 bits, bottom row first, each padded to 4 bytes.
inline Bytes PackRows(const Picture& pic, uint32_t cBits, bool fTopDown = false) {
    const size_t cbRow = ((size_t)pic.cx * cBits + 31) / 32 * 4;
    Bytes rows(cbRow * pic.cy, 0);
    for (uint32_t y = 0; y < pic.cy; y++) {
        const uint32_t yOut = fTopDown ? pic.cy - 1 - y : y;
        for (uint32_t x = 0; x < pic.cx; x++) {
            const size_t iBit = (size_t)x * cBits;
            const int iShift = 8 - cBits - (int)(iBit % 8);
            rows[yOut * cbRow + iBit / 8] |= (uint8_t)(pic.At(x, y) << iShift);
        }
    }
    return rows;
}

enum class Variant { OS2v1, OS2v2, Windows };

struct Layout {
    Variant variant = Variant::Windows;
    uint32_t cBits = 8;
    uint32_t ulCompression = 0;
    int32_t lHeightSign = 1;        // -1: a negative Windows height
    uint32_t cbFix = 0;             // OS/2 2.x header size; 0 means 64
    uint32_t cclrUsed = 0;          // header colour count (OS/2 2.x, Windows)
    uint32_t cTableEntries = 0;     // entries written; 0 means the palette's size
};

// A whole file: file header, information header, colour table, then the pixel data given.
inline Bytes BuildFile(const Picture& pic, const Layout& lay, const Bytes& data) {
    Bytes f(14, 0);
    f[0] = 'B';
    f[1] = 'M';
    const uint32_t cEntries = lay.cTableEntries ? lay.cTableEntries : (uint32_t)pic.palette.size();
    size_t offTable;
    if (lay.variant == Variant::OS2v1) {
        Put32(f, 14, 12);
        Put16(f, 18, pic.cx);
        Put16(f, 20, pic.cy);
        Put16(f, 22, 1);
        Put16(f, 24, lay.cBits);
        offTable = 26;
    } else {
        const uint32_t cbHeader = lay.variant == Variant::Windows ? 40 : (lay.cbFix ? lay.cbFix : 64);
        Bytes header(64, 0);
        Put32(header, 0, cbHeader);
        Put32(header, 4, pic.cx);
        Put32(header, 8, (uint32_t)((int32_t)pic.cy * lay.lHeightSign));
        Put16(header, 12, 1);
        Put16(header, 14, lay.cBits);
        Put32(header, 16, lay.ulCompression);
        Put32(header, 32, lay.cclrUsed);
        f.insert(f.end(), header.begin(), header.begin() + cbHeader);
        offTable = 14 + cbHeader;
    }
    f.resize(offTable);
    const size_t cbEntry = lay.variant == Variant::OS2v1 ? 3 : 4;
    for (uint32_t i = 0; i < cEntries; i++) {
        const RGB2 c = i < pic.palette.size() ? pic.palette[i] : RGB2{};
        const uint8_t ab[4] = {c.bBlue, c.bGreen, c.bRed, 0};
        f.insert(f.end(), ab, ab + cbEntry);
    }
    Put32(f, 10, (uint32_t)f.size());
    f.insert(f.end(), data.begin(), data.end());
    Put32(f, 2, (uint32_t)f.size());
    return f;
}

// The picture a block holds, in the same form.
inline Picture FromBlock(const BITMAPDATAHEADER* pbmd) {
    Picture pic;
    pic.cx = pbmd->bmp2.cx;
    pic.cy = pbmd->bmp2.cy;
    pic.palette.assign(pbmd->argbColor, pbmd->argbColor + pbmd->bmp2.cclrUsed);
    for (uint32_t y = 0; y < pic.cy; y++)
        for (uint32_t x = 0; x < pic.cx; x++) pic.pixels.push_back(BlockPixels(pbmd)[(size_t)y * Stride(pic.cx) + x]);
    return pic;
}

// RGB bytes, top row first, of a picture (what a PPM holds).
inline Bytes TopDownRgb(const Picture& pic) {
    Bytes rgb;
    for (uint32_t y = pic.cy; y-- > 0;)
        for (uint32_t x = 0; x < pic.cx; x++) {
            const RGB2& c = pic.palette[pic.At(x, y)];
            rgb.insert(rgb.end(), {c.bRed, c.bGreen, c.bBlue});
        }
    return rgb;
}

}  // namespace bmpfix
