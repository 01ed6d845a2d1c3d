// The picture view of the real program at a device pixel ratio of 2 (QT_SCALE_FACTOR=2) on the
// X server of DISPLAY, checked on grabs, which are in device pixels: at 100 % every device
// pixel of the client is one picture pixel, lines scroll by 8 device pixels and pages by the
// client, and Scale to window picks the table's zoom for the client in device pixels.
#include "tests/app/view_x11_support.h"

namespace {
using namespace viewx11;

// The programs started while it lives see a screen twice as dense as its pels.
class ViewHiDpiX11 : public ViewX11 {
protected:
    void SetUp() override {
        ViewX11::SetUp();
        setenv("QT_SCALE_FACTOR", "2", 1);
    }
    void TearDown() override { unsetenv("QT_SCALE_FACTOR"); }
};

TEST_F(ViewHiDpiX11, OwnSizeIsOnePicturePixelPerDevicePixel) {
    Started started;
    ASSERT_TRUE(StartOn(1600, 1200, &started)) << "the picture's top-left corner is not shown 1:1";
    const Picture& pic = started.pic;
    const Rect rc = started.client;
    ASSERT_GT(rc.w, 200);
    ASSERT_GT(rc.h, 200);
    ASSERT_TRUE(WaitUntil(started.win, [&](const Image& img) { return Shows(img, rc, pic, 0, 0); }))
        << "the client is not the picture's top-left part, pixel for pixel";
    const struct {
        const char* input;
        int x, y;   // the picture's pixel then at the client's top-left corner
    } steps[] = {
        {"key Down Down Down", 0, 24},
        {"key Right", 8, 24},
        {"key Next", 8, 24 + rc.h},
        {"key End", 8, 1200 - rc.h},
        {"key ctrl+Next", 8 + rc.w, 1200 - rc.h},
    };
    for (const auto& s : steps) {
        Xdo(s.input);
        EXPECT_TRUE(WaitUntil(started.win, [&](const Image& img) { return Shows(img, rc, pic, s.x, s.y); }))
            << "after " << s.input << " expected the picture from " << s.x << "," << s.y;
    }
}

TEST_F(ViewHiDpiX11, ScaleToWindowZoomsInDevicePixels) {
    Started started;
    ASSERT_TRUE(StartOn(800, 600, &started));
    PBITMAPDATAHEADER pbmd = TestPicture(800, 600);
    Xdo("key ctrl+s");
    // 75 % for this client in device pixels; in pels it would have been 33 %.
    Xdo("windowsize --sync " + started.win + " 700 560");
    // Centred in pels: the client's size in device pixels is the picture's and twice a gap,
    // to the pel of rounding. Checked on every grab until the new size is shown.
    auto consistent = [&](const Rect& at, int zoom) {
        const int gapLeft = at.x - started.client.x, gapTop = at.y - started.client.y;
        for (int dx = 0; dx <= 2; ++dx)
            for (int dy = 0; dy <= 2; ++dy)
                if (ZoomFor(2 * gapLeft + at.w + dx, 2 * gapTop + at.h + dy, 800, 600) == zoom) return true;
        return false;
    };
    int found = 0;
    Rect at{};
    EXPECT_TRUE(WaitUntil(started.win, [&](const Image& img) { return (found = FindScaled(img, pbmd, &at)) == 75 && consistent(at, found); }))
        << "not shown pixel for pixel at 75 %, the table's zoom for the client in device pixels (last seen: " << found << " %)";
    DosFreeMem(pbmd);
}

}  // namespace
