// The palette editor with a picture's palette and GETPALETTESTATISTICS: the swatches, the
// frequency graph and editing an entry.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <cstring>
#include <vector>
#include <string>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "resources/ids.h"
#include "support.h"

namespace {
// Three colours on 8 x 5 pixels: entry 0 unused, entry 1 on 10 pixels, entry 2 on 30.
constexpr ULONG kColors[3] = {0x102030, 0xC08040, 0x20E0A0};
// The counts add up to 40, the number of pixels in the 8 x 5 picture.
constexpr ULONG kCounts[3] = {0, 10, 30};

PALETTEDATA PaletteOfPicture() {
    // Numbers the pixels row by row and gives the first ten entry 1: all eight of row 0 and the
    // first two of row 1. The other thirty get entry 2.
    PBITMAPDATAHEADER pbmd = MakePicture(8, 5, {kColors, kColors + 3}, [](ULONG x, ULONG y) { return y * 8 + x < 10 ? 1 : 2; });
    // Returns a zeroed record, whose colour count of 0 then fails the check in SetUp.
    if (pbmd == nullptr) return PALETTEDATA{};
    // The record keeps its own colours and counts, so the picture can be freed before the record
    // is used.
    PALETTEDATA pd = PaletteRecordOf(pbmd);
    DosFreeMem(pbmd);
    return pd;
}

bool Dark(const QImage& image, int x, int y) {
    // A point outside the image counts as not dark, so callers may probe close to the edges. qGray
    // runs from 0 to 255, and values below 96 pass as dark.
    return image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 96;
}

// A dark pixel within one pixel of (x, y).
bool DarkNear(const QImage& image, int x, int y) {
    // The tolerance of one pixel absorbs rounding between the positions worked out here and the
    // ones drawn.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Dark(image, x + dx, y + dy)) return true;
    return false;
}

struct Palette : LoadedDialog<PaletteDlgProc, DLG_PALETTE> {
    PALETTEDATA pd = PaletteOfPicture();
    void SetUp() override {
        // The base class goes first because the messages below need its loaded dialog.
        LoadedDialog::SetUp();
        ASSERT_EQ(pd.cColors, 3u);
        WinSendMsg(dlg, UM_SETDATA, &pd, nullptr);
        WinShowWindow(dlg, TRUE);
        Pump();
    }
    void TearDown() override { WinShowWindow(dlg, FALSE); }
    LONG Slider(ULONG id) {
        return LONGFROMMR(WinSendDlgItemMsg(dlg, id, SLM_QUERYSLIDERINFO,
                                            MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), nullptr));
    }
    std::string Text(ULONG id) {
        char sz[16];
        WinQueryDlgItemText(dlg, id, sizeof sz, sz);
        return sz;
    }
    void Select(LONG i) { WinSendDlgItemMsg(dlg, IDC_PALETTE_LIST, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE)); }
    // Converted to a fixed format so that pixels can be compared as plain RGB values once the top
    // byte is masked off.
    QImage Picture(ULONG id) { return WidgetOf(WinWindowFromID(dlg, id))->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};
}  // namespace

TEST_F(Palette, StatisticsOfThePicture) {
    for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(pd.aulCounts[i], kCounts[i]) << i;
}

TEST_F(Palette, SwatchesShowTheEntriesWithARingOnTheSelectedOne) {
    auto* list = qobject_cast<QListWidget*>(WidgetOf(WinWindowFromID(dlg, IDC_PALETTE_LIST)));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), list->height() / 5) << "a fifth of the list box";
    QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 3; ++i) {
        QRect r = list->visualItemRect(list->item(i));
        EXPECT_EQ(image.pixel(r.center()) & 0xFFFFFF, kColors[i]) << "swatch " << i;
        // One pixel inside the left edge, at half height, lies on the ring and not on the swatch:
        // black for the selected entry, white for the others.
        EXPECT_EQ(image.pixel(r.left() + 1, r.center().y()) & 0xFFFFFF, i == 0 ? 0x000000u : 0xFFFFFFu) << "ring " << i;
    }
}

TEST_F(Palette, GraphOfThePixelCountsWithTheSelectedEntryMarked) {
    RECTL rcl;
    WinQueryWindowRect(WinWindowFromID(dlg, IDC_PALETTE_FREQUENCY), &rcl);
    // The window's rectangle starts at 0,0, so its right and top edges are its width and height.
    LONG W = rcl.xRight, H = rcl.yTop;
    // Point i of n = 3 on a page of 3 x 256 units, mapped 8 pixels inside the window.
    auto x = [&](LONG i) { return static_cast<int>(8 + i * (W - 16) / 3); };
    // Window coordinates run upwards and image rows downwards, hence the subtraction from H - 1.
    // The count is first scaled to 256 units with 30 as the highest: 10 gives 85. With H = 116
    // that is 85 * 100 / 256 = 33 pixels, so row 115 - 41 = 74. A count of 30 always lands on row
    // 7 and a count of 0 on row H - 9.
    auto y = [&](LONG count) { return static_cast<int>(H - 1 - (8 + count * 256 / 30 * (H - 16) / 256)); };
    Select(1);
    Pump();
    QImage graph = Picture(IDC_PALETTE_FREQUENCY);
    for (LONG i = 0; i < 3; ++i) EXPECT_TRUE(DarkNear(graph, x(i), y(kCounts[i]))) << "point " << i;
    EXPECT_TRUE(DarkNear(graph, x(2), 7)) << "the highest count reaches the top";
    // Halfway between points 0 and 2 the graph itself stands at the height of point 1, so a dark
    // pixel down here belongs to the base line.
    EXPECT_TRUE(DarkNear(graph, (x(0) + x(2)) / 2, H - 9)) << "the base line";
    // The marker, a diagonal cross of 3 pixels each way, on point 1 only: the ends of one of its
    // strokes lie away from the line.
    auto marked = [&](const QImage& image) { return DarkNear(image, x(1) - 3, y(10) - 3) && DarkNear(image, x(1) + 3, y(10) + 3); };
    EXPECT_TRUE(marked(graph));
    Select(2);
    Pump();
    graph = Picture(IDC_PALETTE_FREQUENCY);
    EXPECT_FALSE(marked(graph)) << "the marker moved away";
}

namespace {
// The swatches the list asks the dialog to draw, seen through a subclass of the dialog.
std::vector<LONG> drawnSwatches;
// Holds the dialog's own procedure. It sits at namespace scope like the list, since a window
// procedure is a plain function and cannot capture anything.
PFNWP pfnPalette = nullptr;
MRESULT CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DRAWITEM && SHORT1FROMMP(mp1) == IDC_PALETTE_LIST) drawnSwatches.push_back(static_cast<POWNERITEM>(mp2)->idItem);
    return pfnPalette(hwnd, msg, mp1, mp2);
}
}  // namespace

TEST_F(Palette, MovingASliderRedrawsOnlyTheCurrentSwatch) {
    Select(2);
    // Lets the repaint caused by the selection finish first, so it is not counted with the
    // slider's.
    Pump();
    pfnPalette = WinSubclassWindow(dlg, CountingProc);
    drawnSwatches.clear();
    WinSendDlgItemMsg(dlg, IDC_PALETTE_GREEN, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                      MPFROMLONG(7));
    Pump();
    // The original procedure is put back before the checks, because a failing ASSERT would leave
    // the test early with the subclass in place.
    WinSubclassWindow(dlg, pfnPalette);
    // Guards the loop below, which would pass without checking anything if nothing had been drawn.
    ASSERT_FALSE(drawnSwatches.empty());
    for (LONG i : drawnSwatches) EXPECT_EQ(i, 2);
}

TEST_F(Palette, SlidersEditTheSelectedEntryOnly) {
    Select(1);
    // Entry 1 is 0xC08040, so the sliders must stand at its three bytes; 0xC0 shows as 192 in the
    // text.
    EXPECT_EQ(Slider(IDC_PALETTE_RED), 0xC0);
    EXPECT_EQ(Slider(IDC_PALETTE_GREEN), 0x80);
    EXPECT_EQ(Slider(IDC_PALETTE_BLUE), 0x40);
    EXPECT_EQ(Text(IDC_PALETTE_REDVALUE), "192");
    WinSendDlgItemMsg(dlg, IDC_PALETTE_BLUE, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                      MPFROMLONG(255));
    // The text is checked before Pump, so it must change while the slider message is handled; the
    // swatch is painted later and needs Pump.
    EXPECT_EQ(Text(IDC_PALETTE_BLUEVALUE), "255");
    Pump();
    auto* list = qobject_cast<QListWidget*>(WidgetOf(WinWindowFromID(dlg, IDC_PALETTE_LIST)));
    QImage image = list->viewport()->grab().toImage();
    // Only the low byte changed: 0xC08040 with blue at 255 is 0xC080FF.
    EXPECT_EQ(image.pixel(list->visualItemRect(list->item(1)).center()) & 0xFFFFFF, 0xC080FFu) << "the swatch redrawn";

    PALETTEDATA out{};
    // The first slot past the three colours gets a marker that must survive the query.
    out.aulColors[3] = 0xDEADBEEF;
    WinSendMsg(dlg, UM_QUERYDATA, &out, nullptr);
    EXPECT_EQ(out.aulColors[0], kColors[0]);
    EXPECT_EQ(out.aulColors[1], 0xC080FFu);
    EXPECT_EQ(out.aulColors[2], kColors[2]);
    EXPECT_EQ(out.aulColors[3], 0xDEADBEEFu) << "only the picture's entries are written";

    WinSendMsg(dlg, UM_SETDATA, &pd, nullptr);   // the next run starts from the picture again
    Select(1);
    // The blue value is back at 0x40, so the edit stayed in the dialog and did not reach pd.
    EXPECT_EQ(Slider(IDC_PALETTE_BLUE), 0x40);
}
