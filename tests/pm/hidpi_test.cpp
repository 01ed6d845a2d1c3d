// At a device pixel ratio of 2 (run with QT_SCALE_FACTOR=2 as pm_hidpi): a bitmap blitted
// into half its size in pels shows one bitmap pixel per device pixel; 1:1 covers 2 x 2.
#include <gtest/gtest.h>

#include "support.h"

using namespace pmtest;

namespace {
constexpr LONG kSide = 8;
HBITMAP picture = 0;
LONG stretchTo = kSide / 2;

ULONG ColourAt(LONG x, LONG y) { return (static_cast<ULONG>(x * 31) << 16) | (static_cast<ULONG>(y * 29) << 8) | 0x40; }

// Distinct colours in every pixel, made through a memory presentation space.
HBITMAP MakePicture() {
    MemoryPs m;
    HBITMAP hbm = NewBitmap(m.ps, kSide, kSide);
    GpiSetBitmap(m.ps, hbm);
    GpiCreateLogColorTable(m.ps, 0, LCOLF_RGB, 0, 0, nullptr);
    for (LONG y = 0; y < kSide; ++y)
        for (LONG x = 0; x < kSide; ++x) {
            RECTL pel{x, y, x + 1, y + 1};
            WinFillRect(m.ps, &pel, static_cast<LONG>(ColourAt(x, y)));
        }
    GpiSetBitmap(m.ps, 0);
    return hbm;
}

MRESULT BlitProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL rcl;
    HPS hps = WinBeginPaint(hwnd, 0, &rcl);
    WinFillRect(hps, &rcl, CLR_WHITE);
    POINTL pts[4] = {{0, 0}, {stretchTo - 1, stretchTo - 1}, {0, 0}, {kSide, kSide}};   // target corners inclusive
    GpiWCBitBlt(hps, picture, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
    WinEndPaint(hps);
    return nullptr;
}
}  // namespace

TEST(HiDpi, HalfTheSizeInPelsIsOnePixelPerDevicePixel) {
    if (PmQueryDevicePixelRatio(HWND_DESKTOP) != 200) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
    picture = MakePicture();
    WinRegisterClass(Hab(), "PMTEST_HIDPI", BlitProc, 0, 0);
    HWND w = WinCreateWindow(HWND_DESKTOP, "PMTEST_HIDPI", nullptr, 0, 0, 0, 40, 40, 0, HWND_TOP, 0, nullptr, nullptr);
    WinShowWindow(w, TRUE);
    Pump(50);
    EXPECT_EQ(PmQueryDevicePixelRatio(w), 200);
    struct Case { LONG pels; LONG devicePerPixel; };
    for (Case c : {Case{kSide / 2, 1}, Case{kSide, 2}}) {
        stretchTo = c.pels;
        WinInvalidateRect(w, nullptr, FALSE);
        WinUpdateWindow(w);
        Pixels px = ReadWindow(w);   // device pixels, bottom row first
        ASSERT_EQ(px.cx, 80) << "the window in device pixels";

        for (LONG y = 0; y < kSide * c.devicePerPixel; ++y)
            for (LONG x = 0; x < kSide * c.devicePerPixel; ++x)
                ASSERT_EQ(px.At(x, y), ColourAt(x / c.devicePerPixel, y / c.devicePerPixel))
                    << "device pixel " << x << "," << y << " of a blit into " << c.pels << " pels";
    }
    WinDestroyWindow(w);
    GpiDeleteBitmap(picture);
}
