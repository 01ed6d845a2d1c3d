// The clipboard read of Paste, Merge and Peek: the private format is taken only when its sizes
// and its real length hold together, otherwise the system bitmap is used; and the rectangle of
// Crop and Merge in picture pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/clipboard.h"
#include "app/workers_internal.h"
#include "tests/app/view_support.h"

namespace {
using namespace viewtest;

TEST(PictureRect, WindowPelsToPicturePixels) {
    struct Case {
        LONG lZoom, xScroll, yScroll;
        RECTL rclPicture, rclWindow, rclWant;
    } cases[] = {
        {100, 0, 0, {150, 125, 250, 175}, {160, 130, 176, 146}, {10, 5, 26, 21}},   // a centred picture
        {100, 40, 24, {0, 0, 626, 458}, {0, 0, 64, 64}, {40, 24, 104, 88}},         // scrolled
        {50, 0, 0, {0, 0, 400, 300}, {100, 50, 116, 66}, {200, 100, 232, 132}},     // 16 pels at 50 %: 32
        {33, 0, 0, {0, 0, 400, 300}, {0, 0, 64, 64}, {0, 0, 194, 194}},             // 64 pels at 33 %: 194
        {200, 30, 8, {10, 20, 0, 0}, {20, 22, 84, 86}, {20, 5, 52, 37}},            // halves rounded up
    };
    for (const Case& c : cases) {
        WINDATA w{};
        w.lZoom = c.lZoom;
        w.xScroll = c.xScroll;
        w.yScroll = c.yScroll;
        w.rclPicture = c.rclPicture;
        RECTL r = PictureRectOf(&w, c.rclWindow);
        EXPECT_EQ(r.xLeft, c.rclWant.xLeft) << c.lZoom;
        EXPECT_EQ(r.yBottom, c.rclWant.yBottom) << c.lZoom;
        EXPECT_EQ(r.xRight, c.rclWant.xRight) << c.lZoom;
        EXPECT_EQ(r.yTop, c.rclWant.yTop) << c.lZoom;
    }
}

// ---- The private format from another process ------------------------------------------------

constexpr char kPrivateFormat[] = "LUMIVANE_BITMAP";

// The private format's memory object for a block, cb bytes long (the block's cbSize unless
// forged shorter), with a change applied to the copied header.
PVOID PrivateObject(const BITMAPDATAHEADER* pbmd, ULONG cb, const std::function<void(PBITMAPDATAHEADER)>& forge) {
    PVOID pv = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&pv, nullptr, cb, OBJ_GIVEABLE | PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
    memcpy(pv, pbmd, BITMAPDATA_HEADER_PAGE);
    ULONG cbPixels = std::min<ULONG>(pbmd->bmp2.cbImage, cb > BITMAPDATA_HEADER_SIZE ? cb - BITMAPDATA_HEADER_SIZE : 0);
    memcpy(static_cast<PBYTE>(pv) + BITMAPDATA_HEADER_SIZE, BlockPixels(pbmd), cbPixels);
    forge(static_cast<PBITMAPDATAHEADER>(pv));
    return pv;
}

// Puts a system bitmap of the first picture and the private format of the second one on the
// clipboard, and reads it back as Paste does.
PBITMAPDATAHEADER PasteOf(const BITMAPDATAHEADER* pbmdSystem, PVOID pvPrivate) {
    HAB hab = WinInitialize(0);
    ULONG atom = WinAddAtom(WinQuerySystemAtomTable(), kPrivateFormat);
    HBITMAP hbm = 0;
    EXPECT_EQ(LOADBITMAP(hab, const_cast<PBITMAPDATAHEADER>(pbmdSystem), &hbm), 0);
    EXPECT_TRUE(WinOpenClipbrd(hab));
    WinEmptyClipbrd(hab);
    EXPECT_TRUE(WinSetClipbrdData(hab, hbm, CF_BITMAP, CFI_HANDLE));
    EXPECT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<LHANDLE>(pvPrivate), atom, CFI_POINTER));
    WinCloseClipbrd(hab);
    PREQUEST preq = NewClipboardRequest(atom, UM_LOADDONE, 0);
    ReadClipboard(hab, preq);
    EXPECT_EQ(preq->rc, 0);
    PBITMAPDATAHEADER pbmd = preq->rc == 0 ? preq->pbmd : nullptr;
    FreeRequest(preq);
    return pbmd;
}

std::vector<BYTE> Indices(const BITMAPDATAHEADER* pbmd) {
    return std::vector<BYTE>(BlockPixels(pbmd), BlockPixels(pbmd) + pbmd->bmp2.cbImage);
}

TEST(ClipboardRead, SoundPrivateFormatIsTakenExactly) {
    // Ten colours in an order the system bitmap's compaction would change: only the private
    // format gives back the very palette and indices.
    std::vector<ULONG> palette;
    for (ULONG i = 0; i < 10; ++i) palette.push_back(0x101010 * i + 0x0F0000);
    PBITMAPDATAHEADER pbmdOwn = MakeBlock(13, 7, palette, [](ULONG x, ULONG y) { return (BYTE)(x * y % 10); });
    PBITMAPDATAHEADER pbmdOther = MakeBlock(5, 5, {0x00FF00}, [](ULONG, ULONG) { return (BYTE)0; });
    PBITMAPDATAHEADER pbmd = PasteOf(pbmdOther, PrivateObject(pbmdOwn, pbmdOwn->cbSize, [](PBITMAPDATAHEADER) {}));
    ASSERT_NE(pbmd, nullptr);
    EXPECT_EQ(pbmd->bmp2.cx, 13u);
    EXPECT_EQ(memcmp(pbmd->argbColor, pbmdOwn->argbColor, 10 * sizeof(RGB2)), 0);
    EXPECT_EQ(Indices(pbmd), Indices(pbmdOwn));
    DosFreeMem(pbmd);
    DosFreeMem(pbmdOwn);
    DosFreeMem(pbmdOther);
}

// Every forged size is refused in favour of the system bitmap; nothing reads past the data.
TEST(ClipboardRead, ForgedPrivateFormatFallsBackToTheSystemBitmap) {
    struct Forgery {
        const char* what;
        LONG cbLess;   // bytes short of cbSize
        std::function<void(PBITMAPDATAHEADER)> forge;
    } forgeries[] = {
        {"data shorter than cbSize", 4096, [](PBITMAPDATAHEADER) {}},
        {"only the header", 0, [](PBITMAPDATAHEADER p) { p->cbSize = BITMAPDATA_HEADER_SIZE; }},
        {"cbImage too large", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cbImage *= 4; }},
        {"cbImage not stride x cy", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cbImage -= 1; p->cbSize -= 1; }},
        {"sizes agree, pixels missing", 0, [](PBITMAPDATAHEADER p) {
             p->bmp2.cy *= 2;
             p->bmp2.cbImage *= 2;
             p->cbSize = BITMAPDATA_HEADER_SIZE + p->bmp2.cbImage;
         }},
        {"height beyond any picture", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cy = 0x10000; }},
        {"width 0", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cx = 0; }},
        {"no colours", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cclrUsed = 0; }},
        {"300 colours", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cclrUsed = 300; }},
        {"4 bits a pel", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cBitCount = 4; }},
        // fields the master registry insists on: a block with them wrong would stop the program
        {"header size", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cbFix = 40; }},
        {"compressed", 0, [](PBITMAPDATAHEADER p) { p->bmp2.ulCompression = 1; }},
        {"top-down rows", 0, [](PBITMAPDATAHEADER p) { p->bmp2.usRecording = 1; }},
        {"important colours", 0, [](PBITMAPDATAHEADER p) { p->bmp2.cclrImportant = 2; }},
    };
    PBITMAPDATAHEADER pbmdOwn = MakeBlock(64, 48, {0xFF0000, 0x0000FF}, [](ULONG x, ULONG) { return (BYTE)(x & 1); });
    PBITMAPDATAHEADER pbmdOther = MakeBlock(5, 3, {0x00FF00, 0x808080}, [](ULONG x, ULONG) { return (BYTE)(x % 2); });
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        PBITMAPDATAHEADER pbmd = PasteOf(pbmdOther, PrivateObject(pbmdOwn, pbmdOwn->cbSize - f.cbLess, f.forge));
        ASSERT_NE(pbmd, nullptr);
        EXPECT_EQ(pbmd->bmp2.cx, 5u);
        EXPECT_EQ(ColorsOfBlock(pbmd), ColorsOfBlock(pbmdOther));
        DosFreeMem(pbmd);
    }
    DosFreeMem(pbmdOwn);
    DosFreeMem(pbmdOther);
}

TEST(ClipboardRead, EmptyClipboardIsAFailure) {
    HAB hab = WinInitialize(0);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    WinEmptyClipbrd(hab);
    WinCloseClipbrd(hab);
    PREQUEST preq = NewClipboardRequest(WinAddAtom(WinQuerySystemAtomTable(), kPrivateFormat), UM_LOADDONE, 0);
    ReadClipboard(hab, preq);
    EXPECT_EQ(preq->rc, ERR_PMCALL);
    EXPECT_EQ(preq->pbmd, nullptr);
    FreeRequest(preq);
}

}  // namespace
