// Exchange of pictures with the window system's bitmaps: LOADBITMAP and UNLOADBITMAP keep
// every pixel's colour both ways, and true-colour bitmaps are reduced to a good palette.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/app/view_support.h"

namespace {
using namespace viewtest;

// A system bitmap of 1, 4 or 8 bits from a palette and an index per pixel, or of 24 bits
// from a colour per pixel.
HBITMAP MakeBitmap(ULONG bits, ULONG cx, ULONG cy, const std::vector<ULONG>& palette,
                   const std::function<ULONG(ULONG, ULONG)>& value) {
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER2) + 256 * sizeof(RGB2));
    auto* pbmi = reinterpret_cast<PBITMAPINFO2>(info.data());
    pbmi->hdr.cbFix = sizeof(BITMAPINFOHEADER2);
    pbmi->hdr.cx = cx;
    pbmi->hdr.cy = cy;
    pbmi->hdr.cPlanes = 1;
    pbmi->hdr.cBitCount = (USHORT)bits;
    pbmi->hdr.cclrUsed = (ULONG)palette.size();
    for (size_t i = 0; i < palette.size(); ++i) pbmi->argbColor[i] = Rgb(palette[i]);
    ULONG cbRow = RowBytes(cx, bits);
    std::vector<BYTE> pixels(cbRow * cy, 0);
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x) {
            BYTE* row = pixels.data() + y * cbRow;
            ULONG v = value(x, y);
            if (bits == 24) {
                row[3 * x] = (BYTE)v;
                row[3 * x + 1] = (BYTE)(v >> 8);
                row[3 * x + 2] = (BYTE)(v >> 16);
            } else if (bits == 8) {
                row[x] = (BYTE)v;
            } else if (bits == 4) {
                row[x / 2] |= (BYTE)((x & 1) ? v : v << 4);
            } else {
                row[x / 8] |= (BYTE)((v & 1) << (7 - x % 8));
            }
        }
    MemoryPS mps;
    return GpiCreateBitmap(mps.hps, &pbmi->hdr, CBM_INIT, pixels.data(), pbmi);
}

std::vector<ULONG> Expected(ULONG cx, ULONG cy, const ColorOf& color) {
    std::vector<ULONG> colors;
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x) colors.push_back(color(x, y));
    return colors;
}

struct DepthCase {
    ULONG bits;
    std::vector<ULONG> palette;
};

class UnloadDepth : public ::testing::TestWithParam<DepthCase> {};

// A system bitmap of each palette depth comes back with every colour exact, and goes out
// again to the same colours.
TEST_P(UnloadDepth, ColoursExactBothWays) {
    const DepthCase& c = GetParam();
    const ULONG cx = 37, cy = 11;   // odd width: packed rows end mid-byte
    const ULONG n = (ULONG)c.palette.size();
    auto index = [n](ULONG x, ULONG y) { return (x * 7 + y * 3) % n; };
    HBITMAP hbm = MakeBitmap(c.bits, cx, cy, c.palette, index);
    ASSERT_NE(hbm, 0u);
    std::vector<ULONG> want = Expected(cx, cy, [&](ULONG x, ULONG y) { return c.palette[index(x, y)]; });

    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(UNLOADBITMAP(WinInitialize(0), hbm, &pbmd), 0);
    EXPECT_EQ(pbmd->bmp2.cx, cx);
    EXPECT_EQ(pbmd->bmp2.cBitCount, 8);
    EXPECT_EQ(pbmd->cbSize, 65536 + Stride(cx) * cy);
    EXPECT_EQ(ColorsOfBlock(pbmd), want);

    HBITMAP hbmBack = 0;
    ASSERT_EQ(LOADBITMAP(WinInitialize(0), pbmd, &hbmBack), 0);
    EXPECT_EQ(ColorsOfBitmap(hbmBack), want);
    EXPECT_EQ(BitCountOf(hbmBack), n == 2 ? 1 : 8);
    GpiDeleteBitmap(hbmBack);
    GpiDeleteBitmap(hbm);
    DosFreeMem(pbmd);
}

INSTANTIATE_TEST_SUITE_P(Depths, UnloadDepth, ::testing::Values(
    DepthCase{1, {0x000000, 0xFFFFFF}},
    DepthCase{1, {0xFFFFFF, 0x000000}},
    DepthCase{4, {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                  0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF}},
    DepthCase{8, [] {
        std::vector<ULONG> p;
        for (ULONG i = 0; i < 256; ++i) p.push_back((i * 0x10307u) & 0xFFFFFF);
        return p;
    }()}));

// The palette of a pasted bitmap holds only the colours that occur, the most frequent first.
TEST(Unload, PaletteCompactedMostFrequentFirst) {
    std::vector<ULONG> palette(256, 0x123456);
    palette[7] = 0xFF0000;
    palette[200] = 0x00FF00;
    palette[9] = 0x0000FF;
    auto index = [](ULONG x, ULONG) { return x < 2 ? 9u : x < 10 ? 200u : 7u; };   // 9 least, 7 most
    HBITMAP hbm = MakeBitmap(8, 30, 4, palette, index);
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(UNLOADBITMAP(WinInitialize(0), hbm, &pbmd), 0);
    ASSERT_EQ(pbmd->bmp2.cclrUsed, 3u);
    EXPECT_EQ(Value(pbmd->argbColor[0]), 0xFF0000u);
    EXPECT_EQ(Value(pbmd->argbColor[1]), 0x00FF00u);
    EXPECT_EQ(Value(pbmd->argbColor[2]), 0x0000FFu);
    EXPECT_EQ(pbmd->ulColorMode, (ULONG)MODE_COLOR16);   // red, green and blue are standard colours
    GpiDeleteBitmap(hbm);
    DosFreeMem(pbmd);
}

// Black-and-white blocks go out as 1-bit bitmaps, whatever their palette's length, and keep
// every pixel's colour; a third colour keeps 8 bits. The block given is never changed.
TEST(Load, MonoPacksAndKeepsColours) {
    struct Case {
        std::vector<ULONG> palette;
        USHORT bits;
    } cases[] = {
        {{0x000000, 0xFFFFFF}, 1},
        {{0xFFFFFF, 0x000000}, 1},
        {{0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF}, 1},   // repeated entries: bit 0 alone would be wrong
        {{0x000000, 0xFFFFFF, 0x808080}, 8},
    };
    for (const Case& c : cases) {
        const ULONG n = (ULONG)c.palette.size();
        PBITMAPDATAHEADER pbmd = MakeBlock(45, 9, c.palette, [n](ULONG x, ULONG y) { return (BYTE)((x + 2 * y) % n); });
        std::vector<BYTE> before(reinterpret_cast<BYTE*>(pbmd), reinterpret_cast<BYTE*>(pbmd) + 4096);
        std::vector<BYTE> pixelsBefore(BlockPixels(pbmd), BlockPixels(pbmd) + pbmd->bmp2.cbImage);
        std::vector<ULONG> want = ColorsOfBlock(pbmd);
        DosSetMem(pbmd, pbmd->cbSize, PAG_READ);   // a stray write would fault
        HBITMAP hbm = 0;
        ASSERT_EQ(LOADBITMAP(WinInitialize(0), pbmd, &hbm), 0);
        EXPECT_EQ(BitCountOf(hbm), c.bits);
        EXPECT_EQ(ColorsOfBitmap(hbm), want);
        EXPECT_EQ(memcmp(before.data(), pbmd, 4096), 0);
        EXPECT_EQ(memcmp(pixelsBefore.data(), BlockPixels(pbmd), pbmd->bmp2.cbImage), 0);
        GpiDeleteBitmap(hbm);
        DosFreeMem(pbmd);
    }
}

TEST(Unload, InvalidBitmapFailsWithoutBlock) {
    PBITMAPDATAHEADER pbmd = nullptr;
    EXPECT_EQ(UNLOADBITMAP(WinInitialize(0), 0x7777, &pbmd), ERR_PMCALL);
    EXPECT_EQ(pbmd, nullptr);
}

// ---- True-colour bitmaps ----------------------------------------------------------------

double RmsError(const std::vector<ULONG>& a, const std::vector<ULONG>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            double d = (double)((a[i] >> shift) & 0xFF) - (double)((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    return std::sqrt(sum / (3.0 * (double)a.size()));
}

// The error of mapping each colour to the nearest of a uniform 6 x 6 x 6 cube (216 colours),
// the simplest fixed palette: a quantiser that fits the picture must beat it clearly.
double UniformCubeError(const std::vector<ULONG>& colors) {
    std::vector<ULONG> mapped;
    for (ULONG c : colors) {
        ULONG out = 0;
        for (int shift = 0; shift < 24; shift += 8) out |= (ULONG)(std::lround(((c >> shift) & 0xFF) / 51.0) * 51) << shift;
        mapped.push_back(out);
    }
    return RmsError(colors, mapped);
}

TEST(UnloadTrueColour, FewColoursStayExact) {
    const ULONG colors[] = {0x102030, 0xFFFFFF, 0xABCDEF, 0x000001, 0x7F7F80};
    ColorOf color = [&](ULONG x, ULONG y) { return colors[(x / 3 + y) % 5]; };
    HBITMAP hbm = MakeBitmap(24, 50, 20, {}, color);
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(UNLOADBITMAP(WinInitialize(0), hbm, &pbmd), 0);
    EXPECT_EQ(pbmd->bmp2.cclrUsed, 5u);
    EXPECT_EQ(ColorsOfBlock(pbmd), Expected(50, 20, color));
    GpiDeleteBitmap(hbm);
    DosFreeMem(pbmd);
}

// A picture of thousands of colours: smooth gradients and a photo-like mix of a few hues.
TEST(UnloadTrueColour, ManyColoursReducedWithSmallError) {
    const ULONG cx = 320, cy = 240;
    struct Picture {
        const char* name;
        ColorOf color;
        double maxRms;
    } pictures[] = {
        {"gradient", [](ULONG x, ULONG y) { return (x * 255 / (cx - 1)) << 16 | (y * 255 / (cy - 1)) << 8 | ((x + y) * 255 / (cx + cy - 2)); }, 5.0},
        {"hues", [](ULONG x, ULONG y) {
             double t = std::sin(x * 0.05) * std::cos(y * 0.07);
             ULONG r = (ULONG)(128 + 127 * t), g = (ULONG)(128 + 100 * std::sin(y * 0.03)), b = (ULONG)((x ^ y) & 0x3F) + 96;
             return r << 16 | g << 8 | b;
         }, 6.0},   // about 23 levels a palette cell: 6.6 if the cells were cubes
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        HBITMAP hbm = MakeBitmap(24, cx, cy, {}, p.color);
        PBITMAPDATAHEADER pbmd = nullptr;
        ASSERT_EQ(UNLOADBITMAP(WinInitialize(0), hbm, &pbmd), 0);
        EXPECT_LE(pbmd->bmp2.cclrUsed, 256u);
        EXPECT_GT(pbmd->bmp2.cclrUsed, 200u);   // the palette is used, not left mostly empty
        std::vector<ULONG> want = Expected(cx, cy, p.color);
        double rms = RmsError(want, ColorsOfBlock(pbmd));
        EXPECT_LT(rms, p.maxRms) << "cube " << UniformCubeError(want);
        EXPECT_LT(rms, UniformCubeError(want) / 2) << "no better than a fixed 216-colour cube";
        GpiDeleteBitmap(hbm);
        DosFreeMem(pbmd);
    }
}

}  // namespace
