// The checks made on a block that another process put on the clipboard in the program's own
// format, and the placed rectangle turned into picture pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/clipboard.h"
#include "platform/cp/cp.h"

namespace {
// The bytes of a real 5 x 3 block, as the clipboard hands them over: the header page and the
// pixels in their places, zeros between (the block itself leaves that gap uncommitted).
std::vector<BYTE> BlockBytes() {
    PBITMAPDATAHEADER pbmd = nullptr;
    EXPECT_EQ(CREATEBITMAP(&pbmd, 5, 3, 0x123456), 0);
    std::vector<BYTE> bytes(pbmd->cbSize, 0);
    const BYTE* pb = reinterpret_cast<const BYTE*>(pbmd);
    // Two copies, not one of cbSize bytes: a single copy would read the uncommitted gap and fault.
    std::memcpy(bytes.data(), pb, 4096);
    std::memcpy(bytes.data() + 65536, pb + 65536, pbmd->bmp2.cbImage);
    DosFreeMem(pbmd);
    return bytes;
}
// Points into the vector's own storage, so a change made through it alters the bytes under test;
// it holds until the vector is resized or destroyed.
BITMAPDATAHEADER* Header(std::vector<BYTE>& bytes) { return reinterpret_cast<BITMAPDATAHEADER*>(bytes.data()); }
}  // namespace

TEST(ClipboardBlock, ASoundBlockIsTakenAndEveryForgedFieldRefused) {
    std::vector<BYTE> sound = BlockBytes();
    // A row of 5 one-byte pixels is padded to a multiple of 4, so the stride is 8 and three rows
    // take 24 bytes.
    ASSERT_EQ(sound.size(), 65536u + 8 * 3);
    EXPECT_TRUE(ClipboardBlockValid(sound.data(), static_cast<ULONG>(sound.size())));
    // The data stays 65560 bytes long whatever the header claims. For example, cx 9 needs a stride
    // of 12, so 36 bytes where 24 exist, and 0x40000001 x 4 is 0x100000004, which 32-bit
    // arithmetic would cut to 4.
    struct Forgery {
        const char* what;
        std::function<void(BITMAPDATAHEADER*)> change;
    } forgeries[] = {
        {"cbSize beyond the data", [](BITMAPDATAHEADER* h) { h->cbSize += 4096; }},
        {"cbSize short of the pixels", [](BITMAPDATAHEADER* h) { h->cbSize -= 4; }},
        {"cbImage not stride x cy", [](BITMAPDATAHEADER* h) { h->bmp2.cbImage = 5 * 3; }},
        {"cx 0", [](BITMAPDATAHEADER* h) { h->bmp2.cx = 0; }},
        {"cy 0", [](BITMAPDATAHEADER* h) { h->bmp2.cy = 0; }},
        {"cx bigger than the pixels", [](BITMAPDATAHEADER* h) { h->bmp2.cx = 9; }},
        {"cx x cy wrapping 32 bits", [](BITMAPDATAHEADER* h) { h->bmp2.cx = 0x40000001; h->bmp2.cy = 4; }},
        {"no colours", [](BITMAPDATAHEADER* h) { h->bmp2.cclrUsed = 0; }},
        {"257 colours", [](BITMAPDATAHEADER* h) { h->bmp2.cclrUsed = 257; }},
        {"4 bits a pixel", [](BITMAPDATAHEADER* h) { h->bmp2.cBitCount = 4; }},
        {"header size", [](BITMAPDATAHEADER* h) { h->bmp2.cbFix = 40; }},
        {"compressed", [](BITMAPDATAHEADER* h) { h->bmp2.ulCompression = 1; }},
        {"top-down", [](BITMAPDATAHEADER* h) { h->bmp2.usRecording = 1; }},
    };
    for (const Forgery& f : forgeries) {
        // A fresh copy for each entry, so that changes do not add up and a refusal belongs to one
        // entry alone.
        std::vector<BYTE> forged = sound;
        f.change(Header(forged));
        EXPECT_FALSE(ClipboardBlockValid(forged.data(), static_cast<ULONG>(forged.size()))) << f.what;
    }
    // The header is the sound one here and only the length argument shrinks: cbSize says 65560,
    // the caller 65559.
    EXPECT_FALSE(ClipboardBlockValid(sound.data(), static_cast<ULONG>(sound.size() - 1))) << "data cut short";
    EXPECT_FALSE(ClipboardBlockValid(sound.data(), 4096)) << "header cut short";
}

TEST(ClipboardPlacement, WindowPelsBecomePicturePixelsAtTheZoom) {
    WINDATA w{};
    w.rclPicture = {10, 20, 0, 0};
    // Position and size are rounded separately. At zoom 300 the left edge is 1 pel in, which gives
    // 0, and the width of 94 pels gives 31, so the right edge is 31; rounding that edge by itself
    // (95 pels) would give 32. Scrolling is added before scaling: at zoom 200, (20 - 10 + 30) / 2
    // is 20.
    struct Case {
        LONG lZoom, xScroll, yScroll;
        RECTL rclWindow, rclPicture;
    } cases[] = {
        {100, 0, 0, {10, 20, 74, 84}, {0, 0, 64, 64}},
        {50, 0, 0, {10, 20, 26, 36}, {0, 0, 32, 32}},       // 16 pels: 32 pixels
        {33, 0, 0, {10, 20, 74, 84}, {0, 0, 194, 194}},     // 64 pels: 194 pixels
        {200, 30, 8, {20, 22, 84, 86}, {20, 5, 52, 37}},    // scrolled, and halves rounded
        {300, 0, 0, {11, 21, 105, 101}, {0, 0, 31, 27}},
    };
    for (const Case& c : cases) {
        w.lZoom = c.lZoom;
        w.xScroll = c.xScroll;
        w.yScroll = c.yScroll;
        RECTL r = PictureRectOf(&w, c.rclWindow);
        EXPECT_EQ(r.xLeft, c.rclPicture.xLeft) << c.lZoom;
        EXPECT_EQ(r.yBottom, c.rclPicture.yBottom) << c.lZoom;
        EXPECT_EQ(r.xRight, c.rclPicture.xRight) << c.lZoom;
        EXPECT_EQ(r.yTop, c.rclPicture.yTop) << c.lZoom;
    }
}
