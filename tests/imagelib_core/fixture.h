// Small blocks built in the tests, freed automatically.
#pragma once
#include <memory>
#include <vector>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

struct BlockFree {
    void operator()(BITMAPDATAHEADER* pbmd) const { DosFreeMem(pbmd); }
};
using Block = std::unique_ptr<BITMAPDATAHEADER, BlockFree>;

inline RGB2 Rgb(BYTE r, BYTE g, BYTE b) { return RGB2{b, g, r, 0}; }
inline ULONG Value(BYTE r, BYTE g, BYTE b) { return PaletteValue(Rgb(r, g, b)); }

// A cx x cy block with the given palette; pixel (x, y) (y from the bottom) is index(x, y).
// Padding bytes are set to 0xEE so that a routine that reads or writes them shows.
template <class F>
Block MakeBlock(ULONG cx, ULONG cy, const std::vector<RGB2>& palette, F index) {
    PBITMAPDATAHEADER pbmd = nullptr;
    if (AllocateBlock(cx, cy, &pbmd) != 0) return Block();
    pbmd->bmp2.cclrUsed = (ULONG)palette.size();
    for (size_t i = 0; i < palette.size(); ++i) pbmd->argbColor[i] = palette[i];
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    PBYTE pb = BlockPixels(pbmd);
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < Stride(cx); ++x) pb[y * Stride(cx) + x] = x < cx ? (BYTE)index(x, y) : 0xEE;
    return Block(pbmd);
}

inline BYTE Pixel(const BITMAPDATAHEADER* pbmd, ULONG x, ULONG y) {
    return BlockPixels(pbmd)[y * Stride(pbmd->bmp2.cx) + x];
}

inline std::vector<RGB2> Palette(const BITMAPDATAHEADER* pbmd) {
    return std::vector<RGB2>(pbmd->argbColor, pbmd->argbColor + pbmd->bmp2.cclrUsed);
}

inline bool operator==(RGB2 a, RGB2 b) { return PaletteValue(a) == PaletteValue(b); }

// Memory objects alive now: an operation that fails must not change it.
inline ULONG LiveObjects() {
    ULONG c = 0, cb = 0;
    CpQueryMemObjects(&c, &cb);
    return c;
}
