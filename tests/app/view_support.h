// Helpers of the view and thread tests: memory presentation spaces, test pictures as blocks
// and system bitmaps, and the colours a bitmap or block shows.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"

namespace viewtest {

using ColorOf = std::function<ULONG(ULONG x, ULONG y)>;   // 0x00RRGGBB

// Rows are padded to whole 4-byte units: 5 pels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes for 15 of data.
inline ULONG RowBytes(ULONG cx, ULONG bits) { return ((cx * bits + 31) / 32) * 4; }

// RGB2 holds blue first, so the low byte of 0x00RRGGBB goes in first; Value reverses this and
// ignores the fourth byte.
inline RGB2 Rgb(ULONG c) { return RGB2{(BYTE)c, (BYTE)(c >> 8), (BYTE)(c >> 16), 0}; }
inline ULONG Value(RGB2 r) { return (ULONG)r.bRed << 16 | (ULONG)r.bGreen << 8 | r.bBlue; }

struct MemoryPS {
    HDC hdc;
    HPS hps;
    MemoryPS() {
        SIZEL sizl{0, 0};
        hdc = DevOpenDC(WinInitialize(0), OD_MEMORY, "*", 0, nullptr, 0);
        hps = GpiCreatePS(WinInitialize(0), hdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    }
    ~MemoryPS() {
        // The presentation space is associated with the device context, so it has to go first.
        GpiDestroyPS(hps);
        DevCloseDC(hdc);
    }
};

// Every pixel's colour, rows bottom-up, as the window system renders the bitmap.
inline std::vector<ULONG> ColorsOfBitmap(HBITMAP hbm) {
    BITMAPINFOHEADER2 hdr{};
    hdr.cbFix = sizeof hdr;
    EXPECT_TRUE(GpiQueryBitmapInfoHeader(hbm, &hdr));
    MemoryPS mps;
    GpiSetBitmap(mps.hps, hbm);
    BITMAPINFO2 bmi{};
    bmi.hdr = hdr;
    // Asking for 24 bits makes the system convert from the bitmap's own depth, so no colour table
    // has to fit behind the header.
    bmi.hdr.cBitCount = 24;
    bmi.hdr.cPlanes = 1;
    ULONG cbRow = RowBytes(hdr.cx, 24);
    std::vector<BYTE> rgb(cbRow * hdr.cy);
    EXPECT_EQ(GpiQueryBitmapBits(mps.hps, 0, (LONG)hdr.cy, rgb.data(), &bmi), (LONG)hdr.cy);
    // A bitmap can be selected into only one presentation space at a time, so it is released for
    // the caller's next use or deletion.
    GpiSetBitmap(mps.hps, 0);
    std::vector<ULONG> colors;
    for (ULONG y = 0; y < hdr.cy; ++y)
        for (ULONG x = 0; x < hdr.cx; ++x) {
            const BYTE* p = rgb.data() + y * cbRow + 3 * x;
            colors.push_back((ULONG)p[2] << 16 | (ULONG)p[1] << 8 | p[0]);
        }
    return colors;
}

// Walks the pixels in the same order as ColorsOfBitmap, so the two results can be compared
// directly.
inline std::vector<ULONG> ColorsOfBlock(const BITMAPDATAHEADER* pbmd) {
    std::vector<ULONG> colors;
    const BYTE* pb = BlockPixels(pbmd);
    for (ULONG y = 0; y < pbmd->bmp2.cy; ++y)
        for (ULONG x = 0; x < pbmd->bmp2.cx; ++x) {
            BYTE i = pb[y * Stride(pbmd->bmp2.cx) + x];
            // With a cclrUsed of 0 the limit becomes 1, so index 0 still passes.
            EXPECT_LT(i, std::max<ULONG>(1, pbmd->bmp2.cclrUsed));
            colors.push_back(Value(pbmd->argbColor[i]));
        }
    return colors;
}

// A block of the given palette and an index per pixel.
inline PBITMAPDATAHEADER MakeBlock(ULONG cx, ULONG cy, const std::vector<ULONG>& palette, const std::function<BYTE(ULONG, ULONG)>& index) {
    PBITMAPDATAHEADER pbmd = nullptr;
    EXPECT_EQ(CREATEBITMAP(&pbmd, cx, cy, 0), 0);
    for (size_t i = 0; i < palette.size(); ++i) pbmd->argbColor[i] = Rgb(palette[i]);
    pbmd->bmp2.cclrUsed = (ULONG)palette.size();
    PBYTE pb = BlockPixels(pbmd);
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x) pb[y * Stride(cx) + x] = index(x, y);
    // Worked out last, once the palette, its count and the pixels are all in place.
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    // The caller owns the block and frees it with DosFreeMem.
    return pbmd;
}

inline USHORT BitCountOf(HBITMAP hbm) {
    BITMAPINFOHEADER2 hdr{};
    hdr.cbFix = sizeof hdr;
    GpiQueryBitmapInfoHeader(hbm, &hdr);
    return hdr.cBitCount;
}

}  // namespace viewtest
