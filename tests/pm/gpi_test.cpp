// Graphics: bitmaps from 8-bit pictures with their palette (also made on a worker thread),
// reading bits back, bit-block transfers and stretched drawing, colour tables, regions,
// painting a window, bitmap resources and device capabilities.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"
#include "support.h"

using namespace pmtest;

namespace {
// A 4 x 2 picture of palette indices, rows bottom-up and padded to 4 bytes: bottom row
// 0 1 2 0, top row 2 2 1 1.
struct Picture {
    BITMAPINFOHEADER2 hdr{};
    RGB2 palette[3];
    BYTE bits[8] = {0, 1, 2, 0, 2, 2, 1, 1};
    Picture() {
        hdr.cbFix = sizeof hdr;
        hdr.cx = 4;
        hdr.cy = 2;
        hdr.cPlanes = 1;
        hdr.cBitCount = 8;
        hdr.cclrUsed = 3;
        // The RGB2 initialisers run blue, green, red and then a fourth byte, so {0, 0, 0xFF, 0} is
        // red even though its 0xFF stands third.
        palette[0] = RGB2{0, 0, 0xFF, 0};     // red
        palette[1] = RGB2{0, 0xFF, 0, 0};     // green
        palette[2] = RGB2{0xFF, 0, 0, 0};     // blue
    }
    // The result points into this object: the header and the palette right behind it are read as
    // one BITMAPINFO2. It is valid only while the Picture lives.
    const BITMAPINFO2* Info() const { return reinterpret_cast<const BITMAPINFO2*>(&hdr); }
};
// Info() depends on this. With a gap between the two members, a reader stepping past the header
// would take its colours from the wrong bytes.
static_assert(offsetof(Picture, palette) == sizeof(BITMAPINFOHEADER2), "palette follows the header");

// Two headers go into the call: the device header asks for a 24-bit bitmap, while pic.Info()
// describes the bits as 8-bit indices with a palette, so creation turns the indices into colours.
// The caller owns the returned bitmap.
HBITMAP DisplayBitmap(const Picture& pic) {
    BITMAPINFOHEADER2 device = pic.hdr;
    device.cBitCount = 24;
    return GpiCreateBitmap(0, &device, CBM_INIT, pic.bits, pic.Info());
}

// Expected colours are written as 0xRRGGBB, the reverse of the blue-first byte order in palettes
// and bitmap rows.
constexpr ULONG R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;

// Paints the update rectangle green and then a 3 x 3 red square over its lower-left corner. The
// red fill has to come second, since the green one would cover it. The square lets a test tell
// which corner is the origin.
MRESULT GreenPaintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL rcl;
    HPS hps = WinBeginPaint(hwnd, 0, &rcl);
    WinFillRect(hps, &rcl, CLR_GREEN);
    RECTL corner{0, 0, 3, 3};
    WinFillRect(hps, &corner, CLR_RED);
    WinEndPaint(hps);
    return nullptr;
}
}  // namespace

TEST(Gpi, BitmapFromAnEightBitPictureShowsItsPaletteColoursBottomUp) {
    Picture pic;
    HBITMAP hbm = DisplayBitmap(pic);
    ASSERT_NE(hbm, 0u);
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &h));
    EXPECT_EQ(h.cx, 4u);
    EXPECT_EQ(h.cy, 2u);
    EXPECT_EQ(h.cBitCount, 24);
    Pixels px = ReadBitmap(hbm);
    // The list starts with the bottom row: indices 0 1 2 0 give R G B R, then the top row's 2 2 1
    // 1 give B B G G.
    EXPECT_EQ(px.rgb, (std::vector<ULONG>{R, G, B, R, B, B, G, G}));
    GpiDeleteBitmap(hbm);
}

TEST(Gpi, EightBitBitmapGivesBackItsIndicesAndPalette) {
    Picture pic;
    // The same 8-bit header serves as bitmap format and as description of the bits, so the indices
    // are stored without conversion to colours.
    HBITMAP hbm = GpiCreateBitmap(0, &pic.hdr, CBM_INIT, pic.bits, pic.Info());
    MemoryPs mem(1, 1);
    GpiSetBitmap(mem.ps, hbm);
    Picture out;
    // A new Picture already holds the expected indices. Overwriting them makes the comparison
    // below depend on what the query really writes.
    memset(out.bits, 0xEE, sizeof out.bits);
    struct {
        BITMAPINFOHEADER2 hdr;
        // An 8-bit format can have 256 colours, so there is room for a full table although the
        // picture uses three.
        RGB2 pal[256];
    } info{};
    // The header is input to the query: it states the format in which the bits are wanted. The
    // palette stays zeroed, so the colours checked below must come from the call.
    info.hdr = pic.hdr;
    EXPECT_EQ(GpiQueryBitmapBits(mem.ps, 0, 2, out.bits, reinterpret_cast<PBITMAPINFO2>(&info)), 2);
    EXPECT_EQ(memcmp(out.bits, pic.bits, sizeof pic.bits), 0);
    EXPECT_EQ(info.pal[2].bBlue, 0xFF);
    EXPECT_EQ(info.pal[0].bRed, 0xFF);
    EXPECT_FALSE(GpiDeleteBitmap(hbm)) << "a selected bitmap is not deleted";
    // Putting the memory space's own bitmap back deselects hbm, and only then does deleting it
    // succeed.
    GpiSetBitmap(mem.ps, mem.hbm);
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
}

// A picture of many megabytes with an odd width (each row padded): the bits come back as they
// went in, the indices of an 8-bit bitmap and the colours of a 24-bit one.
TEST(Gpi, LargeBitmapsKeepTheirBitsRowByRow) {
    constexpr LONG cx = 3001, cy = 3000;
    // Rows are rounded up to a multiple of 4 bytes: 3001 indices take 3004 bytes, and 3001 pels of
    // 3 bytes, 9003 in all, take 9004.
    const size_t cbRow8 = (cx + 3) & ~size_t{3}, cbRow24 = (cx * 3 + 3) & ~size_t{3};
    struct {
        BITMAPINFOHEADER2 hdr;
        RGB2 pal[256];
    } info{};
    info.hdr.cbFix = sizeof info.hdr;
    info.hdr.cx = cx;
    info.hdr.cy = cy;
    info.hdr.cPlanes = 1;
    info.hdr.cBitCount = 8;
    // Every index has its own colour, so a wrong index also shows in the 24-bit pass. Index 10,
    // for example, is blue 10, green 245, red 7.
    for (int i = 0; i < 256; ++i) info.pal[i] = RGB2{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    std::vector<BYTE> bits(cbRow8 * cy);
    // Neighbouring pels differ by 7 and neighbouring rows by 13, modulo 256. As 13 is odd, a row's
    // pattern recurs only after 256 rows, so a row stored near its proper place but not in it is
    // noticed. The padding bytes stay zero.
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x) bits[y * cbRow8 + x] = static_cast<BYTE>(x * 7 + y * 13);
    for (USHORT cBitCount : {8, 24}) {
        BITMAPINFOHEADER2 device = info.hdr;
        device.cBitCount = cBitCount;
        HBITMAP hbm = GpiCreateBitmap(0, &device, CBM_INIT, bits.data(), reinterpret_cast<PBITMAPINFO2>(&info));
        ASSERT_NE(hbm, 0u) << cBitCount;
        MemoryPs mem(1, 1);
        GpiSetBitmap(mem.ps, hbm);
        // The copy carries the source palette along, and the bit count set next selects the format
        // of the bits that come back.
        auto back = info;
        back.hdr.cBitCount = cBitCount;
        const size_t cbRow = cBitCount == 8 ? cbRow8 : cbRow24;
        std::vector<BYTE> out(cbRow * cy, 0xEE);
        EXPECT_EQ(GpiQueryBitmapBits(mem.ps, 0, cy, out.data(), reinterpret_cast<PBITMAPINFO2>(&back)), cy);
        // Big bitmaps are filled on several threads: every row of the indices is in its place.
        if (cBitCount == 8) {
            // Only cx bytes of a row are compared. The padding after them carries no picture data.
            for (LONG y = 0; y < cy; ++y) {
                ASSERT_EQ(memcmp(&out[y * cbRow], &bits[y * cbRow8], cx), 0) << "row " << y;
            }
        }
        // The step of 997 samples rows 0, 997, 1994 and 2991, and in them the first two columns,
        // the middle one (1500) and the last (3000), where a wrong row length or padding would
        // show.
        for (LONG y = 0; y < cy; y += 997) {
            for (LONG x : {LONG{0}, LONG{1}, cx / 2, cx - 1}) {
                BYTE index = bits[y * cbRow8 + x];
                const BYTE* px = &out[y * cbRow + x * (cBitCount / 8)];
                if (cBitCount == 8) EXPECT_EQ(px[0], index) << "row " << y << " column " << x;
                else
                    EXPECT_TRUE(px[0] == info.pal[index].bBlue && px[1] == info.pal[index].bGreen && px[2] == info.pal[index].bRed)
                        << "row " << y << " column " << x;
            }
        }
        GpiSetBitmap(mem.ps, mem.hbm);
        EXPECT_TRUE(GpiDeleteBitmap(hbm));
    }
}

// Pictures may be far longer than 32767 pels one way (GIF and BMP allow 65535): their bitmaps
// are made and their far ends blitted like any other's.
TEST(Gpi, BitmapsLongerThanSixteenBitCoordinatesAreMadeAndBlitted) {
    constexpr LONG kLong = 40000;
    for (bool fWide : {true, false}) {
        const LONG cx = fWide ? kLong : 1, cy = fWide ? 1 : kLong;
        const size_t cbRow = (cx + 3) & ~size_t{3};
        Picture pic;   // its palette: red, green, blue
        pic.hdr.cx = cx;
        pic.hdr.cy = cy;
        std::vector<BYTE> bits(cbRow * cy, 1);   // green, with blue at the far end
        // The last pel lies at offset 39999 in the wide picture. In the tall one a row is 4 bytes
        // long, so its top row starts at 39999 * 4 = 159996.
        bits[fWide ? cx - 1 : (cy - 1) * cbRow] = 2;
        BITMAPINFOHEADER2 device = pic.hdr;
        device.cBitCount = 24;
        HBITMAP hbm = GpiCreateBitmap(0, &device, CBM_INIT, bits.data(), pic.Info());
        ASSERT_NE(hbm, 0u) << (fWide ? "wide" : "tall");
        MemoryPs src(1, 1), dst(2, 2);
        GpiSetBitmap(src.ps, hbm);
        const LONG xEnd = cx - 1, yEnd = cy - 1;
        // The first two points are the target's lower-left and exclusive upper-right corners, the
        // third is the source's lower left. This copies the single blue pel at the far end to (0,
        // 0). Held in 16 signed bits, the source coordinate 39999 would become -25537.
        POINTL far[3] = {{0, 0}, {1, 1}, {xEnd, yEnd}};
        // The control case: the green pel at the source's origin goes to (1, 1), so the two blits
        // do not overlap in the 2 x 2 target.
        POINTL near[3] = {{1, 1}, {2, 2}, {0, 0}};
        EXPECT_EQ(GpiBitBlt(dst.ps, src.ps, 3, far, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        EXPECT_EQ(GpiBitBlt(dst.ps, src.ps, 3, near, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
        Pixels p = dst.Read();
        EXPECT_EQ(p.At(0, 0), B) << (fWide ? "wide" : "tall");
        EXPECT_EQ(p.At(1, 1), G) << (fWide ? "wide" : "tall");
        GpiSetBitmap(src.ps, src.hbm);
        EXPECT_TRUE(GpiDeleteBitmap(hbm));
    }
}

TEST(Gpi, BitmapMadeOnAWorkerIsBlittedAndStretchedOnTheInterfaceThread) {
    Picture pic;
    HBITMAP hbm = 0;
    // The join comes before any use of hbm, so the worker's write through the reference is
    // complete and visible when this thread reads the handle.
    std::thread([&] { hbm = DisplayBitmap(pic); }).join();
    ASSERT_NE(hbm, 0u);
    MemoryPs src(4, 2), dst(8, 4);
    // The memory space's first bitmap is deselected before its deletion, because a selected bitmap
    // is not deleted. hbm then takes its place in src.hbm as well as in the presentation space.
    GpiSetBitmap(src.ps, 0);
    GpiDeleteBitmap(src.hbm);
    src.hbm = hbm;
    GpiSetBitmap(src.ps, hbm);

    POINTL copy[3] = {{0, 0}, {4, 2}, {0, 0}};
    EXPECT_EQ(GpiBitBlt(dst.ps, src.ps, 3, copy, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    Pixels p = dst.Read();
    EXPECT_EQ(p.At(0, 0), R);
    EXPECT_EQ(p.At(2, 1), G);
    EXPECT_EQ(p.At(3, 0), R);

    // The target is the 4 x 2 area to the right of the first copy. Source pel (0, 0) lands on (4,
    // 0), and red 0xFF0000 inverted is 0x00FFFF.
    POINTL inverse[3] = {{4, 0}, {8, 2}, {0, 0}};
    GpiBitBlt(dst.ps, src.ps, 3, inverse, ROP_NOTSRCCOPY, BBO_IGNORE);
    EXPECT_EQ(dst.Read().At(4, 0), 0x00FFFFu) << "inverted red";

    // With DBM_STRETCH the target argument is read as a whole rectangle, hence the cast from RECTL
    // to POINTL. The null source rectangle means the entire 4 x 2 bitmap, so target pel (x, y)
    // shows source pel (x / 2, y / 2): (7, 3) shows (3, 1), which is green.
    RECTL whole{0, 0, 8, 4};
    WinDrawBitmap(dst.ps, hbm, nullptr, reinterpret_cast<const POINTL*>(&whole), 0, 0, DBM_STRETCH | DBM_IMAGEATTRS);
    p = dst.Read();
    EXPECT_EQ(p.At(0, 0), R);
    EXPECT_EQ(p.At(1, 1), R) << "each pel doubled";
    EXPECT_EQ(p.At(2, 0), G);
    EXPECT_EQ(p.At(7, 3), G);
}

TEST(Gpi, ColourIndicesFollowTheLogicalColourTable) {
    MemoryPs mem(4, 4);
    RECTL all{0, 0, 4, 4}, one{1, 1, 2, 2};
    // The cases share one presentation space and run in order, so each starts from the table the
    // one before it left. The third replaces the entry at index 1, CLR_BLUE, and the fourth shows
    // that LCOL_RESET brings blue back. In the last, LCOLF_RGB makes the index itself the colour.
    struct Case { ULONG options; LONG format; std::vector<LONG> table; LONG index; ULONG expected; };
    const Case cases[] = {
        {0, LCOLF_DEFAULT, {}, CLR_BLUE, B},
        {0, LCOLF_DEFAULT, {}, CLR_PALEGRAY, 0xCCCCCC},
        {0, LCOLF_CONSECRGB, {0x123456}, CLR_BLUE, 0x123456},
        {LCOL_RESET, LCOLF_DEFAULT, {}, CLR_BLUE, B},
        {0, LCOLF_RGB, {}, 0x00ABCDEF, 0xABCDEF},
    };
    for (const Case& c : cases) {
        // An empty table is passed as a null pointer with a count of 0. The cast only removes
        // const to suit the parameter type.
        LONG* table = c.table.empty() ? nullptr : const_cast<LONG*>(c.table.data());
        ASSERT_TRUE(GpiCreateLogColorTable(mem.ps, c.options, c.format, 1, static_cast<LONG>(c.table.size()), table));
        WinFillRect(mem.ps, &all, CLR_WHITE);
        WinFillRect(mem.ps, &one, c.index);
        Pixels p = mem.Read();
        EXPECT_EQ(p.At(1, 1), c.expected) << "index " << c.index;
        EXPECT_EQ(p.At(0, 0), 0xFFFFFFu);
        EXPECT_EQ(p.At(2, 2), 0xFFFFFFu) << "the upper right edge is exclusive";
    }
}

TEST(Gpi, RegionsCombineAndPaintOnlyTheirArea) {
    MemoryPs mem(10, 10);
    RECTL all{0, 0, 10, 10}, left{0, 0, 5, 10}, bottom{0, 0, 10, 3};
    HRGN a = GpiCreateRegion(mem.ps, 1, &all), b = GpiCreateRegion(mem.ps, 1, &left), out = GpiCreateRegion(mem.ps, 0, nullptr);
    // The whole area minus its left half leaves x from 5 to 10, still a single rectangle.
    EXPECT_EQ(GpiCombineRegion(mem.ps, out, a, b, CRGN_DIFF), RGN_RECT);
    RECTL box;
    GpiQueryRegionBox(mem.ps, out, &box);
    EXPECT_EQ(box.xLeft, 5);
    EXPECT_EQ(box.xRight, 10);
    HRGN c = GpiCreateRegion(mem.ps, 1, &bottom);
    // Here out is both source and target. Adding the bottom three rows to the right half makes an
    // L shape, which one rectangle cannot describe.
    EXPECT_EQ(GpiCombineRegion(mem.ps, out, out, c, CRGN_OR), RGN_COMPLEX);
    // Subtracting b from itself empties c. This does not affect out, which has already taken in
    // the bottom strip.
    EXPECT_EQ(GpiCombineRegion(mem.ps, c, b, b, CRGN_DIFF), RGN_NULL);

    WinFillRect(mem.ps, &all, CLR_WHITE);
    GpiSetColor(mem.ps, CLR_RED);
    GpiSetPattern(mem.ps, PATSYM_SOLID);
    EXPECT_EQ(GpiPaintRegion(mem.ps, out), GPI_OK);
    Pixels p = mem.Read();
    // (7, 7) lies in the right half and (1, 1) in the bottom strip. (1, 7) lies in neither and
    // must keep the white background.
    EXPECT_EQ(p.At(7, 7), R);
    EXPECT_EQ(p.At(1, 1), R);
    EXPECT_EQ(p.At(1, 7), 0xFFFFFFu);
    POINTL inside{8, 8}, outside{1, 8};
    EXPECT_EQ(GpiPtInRegion(mem.ps, out, &inside), PRGN_INSIDE);
    EXPECT_EQ(GpiPtInRegion(mem.ps, out, &outside), PRGN_OUTSIDE);
    for (HRGN h : {a, b, c, out}) EXPECT_TRUE(GpiDestroyRegion(mem.ps, h));
    // The handle was destroyed in the loop above, so a second attempt must fail.
    EXPECT_FALSE(GpiDestroyRegion(mem.ps, a));
}

TEST(Gpi, LinesAndBoxesIncludeBothCorners) {
    MemoryPs mem(8, 8);
    RECTL all{0, 0, 8, 8};
    WinFillRect(mem.ps, &all, CLR_WHITE);
    GpiSetColor(mem.ps, CLR_BLUE);
    // The box runs from the current position set by GpiMove to the given point, both included: x 1
    // to 3 and y 1 to 2, or 3 x 2 pels. WinFillRect with the same corners would leave out the
    // upper and right edges.
    POINTL from{1, 1}, to{3, 2};
    GpiMove(mem.ps, &from);
    GpiBox(mem.ps, DRO_FILL, &to, 0, 0);
    Pixels p = mem.Read();
    EXPECT_EQ(p.At(1, 1), B);
    EXPECT_EQ(p.At(3, 2), B);
    EXPECT_EQ(p.At(4, 2), 0xFFFFFFu);
    EXPECT_EQ(p.At(3, 3), 0xFFFFFFu);
    POINTL a{0, 6}, b{7, 6};
    GpiSetColor(mem.ps, CLR_RED);
    GpiMove(mem.ps, &a);
    GpiLine(mem.ps, &b);
    p = mem.Read();
    EXPECT_EQ(p.At(0, 6), R);
    EXPECT_EQ(p.At(7, 6), R);
    EXPECT_EQ(p.At(4, 5), 0xFFFFFFu);
}

TEST(Gpi, WindowPaintsThroughTheBeginPaintPresentationSpace) {
    WinRegisterClass(Hab(), "PMTEST_GREEN", GreenPaintProc, CS_SIZEREDRAW, 4);
    HWND w = WinCreateWindow(HWND_DESKTOP, "PMTEST_GREEN", nullptr, WS_VISIBLE, 0, 0, 20, 10, 0, HWND_TOP, 0, nullptr, nullptr);
    Pixels p = ReadWindow(w);
    ASSERT_EQ(p.cx, 20);
    EXPECT_EQ(p.At(10, 5), G);
    EXPECT_EQ(p.At(1, 1), R) << "origin at the lower left";
    // In a window 10 pels high, row 8 from the bottom is row 1 from the top. If the origin were at
    // the upper left, the red square would appear here.
    EXPECT_EQ(p.At(1, 8), G);
    WinDestroyWindow(w);
}

TEST(Gpi, BitmapResourcesLoadAndBrokenOnesFail) {
    // An OS/2 1.x bitmap file: 2 x 1 pels, 24 bits, blue then red.
    static const BYTE kGood[] = {'B', 'M', 32, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0,
                                 0xFF, 0, 0, 0, 0, 0xFF, 0, 0};
    // The headers announce 200 x 100 pels, but the 26 bytes end right after them, with no picture
    // data at all.
    static const BYTE kTruncated[] = {'B', 'M', 32, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 200, 0, 100, 0, 1, 0, 24, 0};
    static const CPRESOURCE kResources[] = {{RT_BITMAP, 1, kGood, sizeof kGood}, {RT_BITMAP, 2, kTruncated, sizeof kTruncated}};
    HMODULE hmod = 0;
    ASSERT_EQ(CpRegisterModule("PMTESTBMP", kResources, 2, &hmod), NO_ERROR);
    HBITMAP hbm = GpiLoadBitmap(0, hmod, 1, 0, 0);
    ASSERT_NE(hbm, 0u);
    Pixels p = ReadBitmap(hbm);
    EXPECT_EQ(p.rgb, (std::vector<ULONG>{B, R}));
    GpiDeleteBitmap(hbm);
    EXPECT_EQ(GpiLoadBitmap(0, hmod, 2, 0, 0), 0u);
    // No resource has the id 3. This call comes last so that the error checked below is the one
    // for a missing resource, not for the truncated bitmap.
    EXPECT_EQ(GpiLoadBitmap(0, hmod, 3, 0, 0), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), PMERR_RESOURCE_NOT_FOUND);
}

// A Windows bitmap file of 2 x 1 pels at 32 bits: blue then red, with the given fourth bytes.
std::vector<BYTE> Bitmap32(BYTE a0, BYTE a1) {
    // The pels start at 54, after a 14-byte file header and a 40-byte info header, and two pels of
    // 4 bytes bring the file to 62. The list stops after the bit count, and the resize below
    // zeroes the remaining header fields.
    std::vector<BYTE> f = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0};
    f.resize(54, 0);
    for (BYTE b : {BYTE{0xFF}, BYTE{0}, BYTE{0}, a0, BYTE{0}, BYTE{0}, BYTE{0xFF}, a1}) f.push_back(b);
    return f;
}

TEST(Gpi, ThirtyTwoBitBitmapsCarryAlphaUnlessTheirFourthBytesAreAllZero) {
    // Whether the fourth bytes count as alpha is decided for the picture as a whole. In the last
    // case the first pel's 0 means fully clear because the second pel's byte is not zero, while
    // with two zeros both pels are opaque.
    struct Case {
        BYTE a0, a1;
        QImage::Format format;
        QRgb first, second;
    } const cases[] = {
        {0, 0, QImage::Format_RGB32, qRgb(0, 0, 255), qRgb(255, 0, 0)},              // padding only: opaque
        {0xFF, 0x80, QImage::Format_ARGB32, qRgba(0, 0, 255, 255), qRgba(255, 0, 0, 0x80)},
        {0, 0xFF, QImage::Format_ARGB32, qRgba(0, 0, 255, 0), qRgba(255, 0, 0, 255)},   // one clear pel
    };
    for (const Case& c : cases) {
        std::vector<BYTE> file = Bitmap32(c.a0, c.a1);
        QImage image;
        ASSERT_TRUE(pm::DecodeBitmapFile(file.data(), static_cast<ULONG>(file.size()), &image));
        EXPECT_EQ(image.format(), c.format) << int(c.a0) << " " << int(c.a1);
        EXPECT_EQ(image.pixel(0, 0), c.first) << int(c.a0) << " " << int(c.a1);
        EXPECT_EQ(image.pixel(1, 0), c.second) << int(c.a0) << " " << int(c.a1);
    }
}

TEST(Gpi, TheDisplayIsATrueColourDeviceWithoutPaletteManagement) {
    HWND w = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    HDC dc = WinOpenWindowDC(w);
    // Starting at -1 makes the expected 0 below proof that the query wrote a value.
    LONG value = -1, bits = 0;
    EXPECT_TRUE(DevQueryCaps(dc, 256, 1, &value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(DevQueryCaps(dc, CAPS_COLOR_BITCOUNT, 1, &bits));
    EXPECT_EQ(bits, 24);
    SIZEL size{0, 0};
    HPS ps = GpiCreatePS(Hab(), dc, &size, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    // A format is a pair of plane count and bits per pel, so two elements hold just the first one:
    // 1 plane, 24 bits.
    LONG formats[2] = {0, 0};
    EXPECT_TRUE(GpiQueryDeviceBitmapFormats(ps, 2, formats));
    EXPECT_EQ(formats[0], 1);
    EXPECT_EQ(formats[1], 24);
    FONTMETRICS fm{};
    EXPECT_TRUE(GpiQueryFontMetrics(ps, sizeof fm, &fm));
    EXPECT_GT(fm.lMaxBaselineExt, 0);
    EXPECT_GT(fm.lAveCharWidth, 0);
    EXPECT_STRNE(fm.szFamilyname, "") << "a font was found";
    GpiDestroyPS(ps);
    WinDestroyWindow(w);
}

TEST(Gpi, PageViewportScalesPageUnitsAndPalettesGiveIndexColours) {
    HDC dc = DevOpenDC(Hab(), OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL page{1000, 1000};
    HPS ps = GpiCreatePS(Hab(), dc, &page, PU_ARBITRARY | GPIA_ASSOC | GPIT_MICRO);
    BITMAPINFOHEADER2 h{};
    // A header may be cut short: 16 bytes reach through cBitCount, and the fields after it are
    // left out.
    h.cbFix = 16;
    h.cx = h.cy = 100;
    h.cPlanes = 1;
    h.cBitCount = 24;
    HBITMAP hbm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
    GpiSetBitmap(ps, hbm);
    // A page of 1000 x 1000 units maps onto 100 x 100 pels, ten units to a pel, so the point (500,
    // 250) becomes (50, 25).
    RECTL viewport{0, 0, 100, 100};
    ASSERT_TRUE(GpiSetPageViewport(ps, &viewport));
    POINTL corner{500, 250};
    ASSERT_TRUE(GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &corner));
    EXPECT_EQ(corner.x, 50);
    EXPECT_EQ(corner.y, 25);

    const ULONG colours[3] = {0x102030, 0x405060, 0x708090};
    HPAL pal = GpiCreatePalette(Hab(), 0, LCOLF_CONSECRGB, 3, colours);
    ASSERT_NE(pal, 0u);
    // The return value is the palette selected before, and 0 shows there was none.
    EXPECT_EQ(GpiSelectPalette(ps, pal), 0u);
    GpiSetColor(ps, 2);
    // At ten units to a pel, 499 falls just short of pel 50, so the box covers (10, 10) but not
    // (60, 60).
    POINTL from{0, 0}, to{499, 499};
    GpiMove(ps, &from);
    GpiBox(ps, DRO_FILL, &to, 0, 0);
    // The bitmap is taken out of this presentation space before ReadBitmap works on it.
    GpiSetBitmap(ps, 0);
    Pixels p = ReadBitmap(hbm);
    EXPECT_EQ(p.At(10, 10), 0x708090u) << "index 2 of the selected palette";
    EXPECT_EQ(p.At(60, 60), 0u) << "outside the scaled box";
    // The palette is deselected before it is deleted, and the presentation space goes before the
    // device context it is associated with.
    GpiSelectPalette(ps, 0);
    EXPECT_TRUE(GpiDeletePalette(pal));
    GpiDeleteBitmap(hbm);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
}

TEST(Gpi, ABitmapAStaticControlLoadedGoesWithTheControl) {
    static const BYTE kBitmap[] = {'B', 'M', 32, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0,
                                   0xFF, 0, 0, 0, 0, 0xFF, 0, 0};
    // The first entry is the dialog frame and the second its child. With SS_BITMAP the text "#5"
    // names bitmap resource 5, which the control loads itself while the dialog is created.
    static const DLGTITEM kItems[] = {
        {WC_FRAME, "Picture", FS_DLGBORDER, 0, 0, 100, 60, 700, FCF_DLGBORDER, nullptr},
        {WC_STATIC, "#5", WS_VISIBLE | SS_BITMAP, 4, 4, 20, 20, 701, 0, nullptr},
    };
    static const DLGTEMPLATE kTemplate = {2, kItems};
    static const CPRESOURCE kResources[] = {{RT_DIALOG, 700, &kTemplate, sizeof kTemplate},
                                            {RT_BITMAP, 5, kBitmap, sizeof kBitmap}};
    HMODULE hmod = 0;
    ASSERT_EQ(CpRegisterModule("PMTESTSTATICBMP", kResources, 2, &hmod), NO_ERROR);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, hmod, 700, nullptr);
    ASSERT_NE(dlg, 0u);
    auto loaded = reinterpret_cast<HBITMAP>(WinSendDlgItemMsg(dlg, 701, SM_QUERYHANDLE, nullptr, nullptr));
    ASSERT_NE(loaded, 0u);
    EXPECT_EQ(ReadBitmap(loaded).rgb, (std::vector<ULONG>{B, R}));
    // A handle the caller gives stays the caller's.
    HBITMAP given = GpiLoadBitmap(0, hmod, 5, 0, 0);
    WinSendDlgItemMsg(dlg, 701, SM_SETHANDLE, MPFROMLONG(given), nullptr);
    WinDestroyWindow(dlg);
    // By now the control has been given another handle and destroyed, so a failed delete shows
    // that the bitmap it loaded is gone. The delete of the caller's handle must still succeed
    // after the same steps.
    EXPECT_FALSE(GpiDeleteBitmap(loaded)) << "the control's own bitmap is already released";
    EXPECT_TRUE(GpiDeleteBitmap(given));
}

TEST(Gpi, SetPsGivesThePageANewSizeAndUnitsAndDropsTheViewport) {
    HDC dc = DevOpenDC(Hab(), OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL none{0, 0};
    HPS ps = GpiCreatePS(Hab(), dc, &none, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    // This small viewport is set only so that its disappearance can be seen: after GpiSetPS the
    // right edge must be 1000, not 10.
    RECTL viewport{0, 0, 10, 10};
    GpiSetPageViewport(ps, &viewport);
    SIZEL page{1000, 500};
    ASSERT_TRUE(GpiSetPS(ps, &page, PU_ARBITRARY));
    SIZEL back{};
    EXPECT_EQ(GpiQueryPS(ps, &back) & PU_ARBITRARY, static_cast<ULONG>(PU_ARBITRARY));
    EXPECT_EQ(back.cx, 1000);
    EXPECT_EQ(back.cy, 500);
    RECTL now{};
    GpiQueryPageViewport(ps, &now);
    EXPECT_EQ(now.xRight, 1000) << "the viewport of the new page";
    viewport = RECTL{0, 0, 200, 100};
    GpiSetPageViewport(ps, &viewport);
    // The 1000 x 500 page now maps onto 200 x 100 pels, five units to a pel: 500 * 200 / 1000 =
    // 100 and 250 * 100 / 500 = 50.
    POINTL p{500, 250};
    GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 50);
    EXPECT_FALSE(GpiSetPS(ps, nullptr, PU_ARBITRARY));
    GpiDestroyPS(ps);
    DevCloseDC(dc);
}
