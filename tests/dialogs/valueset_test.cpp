// The file new and window background dialogs: the value sets' cells for colour indices and
// pattern symbols, the size checks of file new, and the two sets previewing each other.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/pm/pmcore.h"
#include "resources/ids.h"
#include "support.h"

namespace {
// Row and column count from 1, with {1, 1} the top left cell. They are USHORTs because
// VM_SELECTITEM takes the pair packed into one message parameter.
struct Cell {
    USHORT row, column;
    bool operator==(const Cell&) const = default;
};
// The reply carries the row in its low half and the column in its high half, the same order in
// which Choose packs them.
Cell Selected(HWND dlg, ULONG id) {
    MRESULT mr = WinSendDlgItemMsg(dlg, id, VM_QUERYSELECTEDITEM, nullptr, nullptr);
    return Cell{SHORT1FROMMR(mr), SHORT2FROMMR(mr)};
}
void Choose(HWND dlg, ULONG id, Cell c) { WinSendDlgItemMsg(dlg, id, VM_SELECTITEM, MPFROM2SHORT(c.row, c.column), nullptr); }

// Pixels of exactly the colour of index lColor in cell c of a 2 x 8 value set (cells taken as
// the set's area cut into 2 x 8).
int PixelsOfIndexInCell(HWND hwndSet, Cell c, LONG lColor) {
    QWidget* w = WidgetOf(hwndSet);
    QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The mask drops the alpha byte here and on the grabbed pixels below, so only red, green and
    // blue are compared.
    QRgb rgb = pm::ColorOfIndex(0, lColor).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Integer division gives the one-based cell: in an image 80 pixels wide, x = 9 falls
            // in column 1 and x = 10 in column 2.
            int column = x * 8 / image.width() + 1, row = y * 2 / image.height() + 1;
            n += column == c.column && row == c.row && (image.pixel(x, y) & 0xFFFFFF) == rgb;
        }
    return n;
}

// main is declared before dlg because the dialog's owner is main.client. The destructor body
// destroys the dialog before main goes, so the owner outlives it.
struct Dialog {
    MainWindow main;
    HWND dlg;
    Dialog(PFNWP proc, ULONG id) : dlg(WinLoadDlg(HWND_DESKTOP, main.client, proc, 0, id, nullptr)) {}
    ~Dialog() { WinDestroyWindow(dlg); }
};
}  // namespace

// Colour indices start at 0 and fill the rows from the left, eight to a row: index 15 is row 15 /
// 8 + 1 = 2, column 15 % 8 + 1 = 8.
TEST(FileNew, ColourIndexToCellAndBack) {
    Dialog d(FileNewDlgProc, DLG_FILENEW);
    ASSERT_NE(d.dlg, 0u);
    struct Case {
        LONG lColor;
        Cell cell;
    } cases[] = {{0, {1, 1}}, {7, {1, 8}}, {8, {2, 1}}, {15, {2, 8}}, {5, {1, 6}}};
    for (const Case& c : cases) {
        FILENEWDATA fn{320, 200, c.lColor};
        WinSendMsg(d.dlg, UM_SETDATA, &fn, nullptr);
        EXPECT_EQ(Selected(d.dlg, IDC_NEW_COLOR), c.cell) << c.lColor;
        // Moving the selection to the first cell and back makes the later query depend on the
        // selection, not just on the data set before.
        Choose(d.dlg, IDC_NEW_COLOR, {1, 1});
        Choose(d.dlg, IDC_NEW_COLOR, c.cell);
        FILENEWDATA out{};
        WinSendMsg(d.dlg, UM_QUERYDATA, &out, nullptr);
        EXPECT_EQ(out.lColor, c.lColor);
        EXPECT_EQ(out.cx, 320);
        EXPECT_EQ(out.cy, 200);
        EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(d.dlg, IDC_NEW_COLOR, VM_QUERYITEM, MPFROM2SHORT(c.cell.row, c.cell.column), nullptr)),
                  c.lColor) << "each cell holds its colour index";
    }
}

// 4096 is the largest size accepted and 4097 the first refused, while 40000 no longer fits a
// signed 16-bit number. With both fields empty the width is the one reported.
TEST(FileNew, SizesUpTo4096AndTheFirstBadFieldGetsTheFocus) {
    Dialog d(FileNewDlgProc, DLG_FILENEW);
    struct Case {
        const char *width, *height;
        ULONG idRefused;   // 0: accepted
    } cases[] = {{"4096", "1", 0},           {"0", "10", IDC_NEW_WIDTH}, {"4097", "10", IDC_NEW_WIDTH},
                 {"40000", "10", IDC_NEW_WIDTH}, {"-1", "10", IDC_NEW_WIDTH}, {"", "", IDC_NEW_WIDTH},
                 {"10", "", IDC_NEW_HEIGHT}};
    for (const Case& c : cases) {
        // One dialog serves all cases, so each starts by putting valid data back.
        FILENEWDATA fn{640, 480, 3};
        WinSendMsg(d.dlg, UM_SETDATA, &fn, nullptr);
        WinSetDlgItemText(d.dlg, IDC_NEW_WIDTH, c.width);
        WinSetDlgItemText(d.dlg, IDC_NEW_HEIGHT, c.height);
        SeenBox seen;
        HWND focus = 0;
        if (c.idRefused) {
            // This is set up before RunDialog, which does not return until the dialog ends. A
            // refused OK leaves the dialog running, so the posted cancel is what ends it, with
            // FALSE.
            AnswerNextMessageBox(&seen, [&] {
                focus = WindowFocus(d.dlg);
                PostCommand(d.dlg, DID_CANCEL);
            });
        }
        PostCommand(d.dlg, DID_OK);
        ULONG result = RunDialog(d.dlg);
        std::string what = std::string(c.width) + " x " + c.height;
        // The expected numbers below are those of the single accepted case; another accepted one
        // would need its own.
        if (c.idRefused == 0) {
            EXPECT_EQ(result, static_cast<ULONG>(TRUE)) << what;
            FILENEWDATA out{};
            WinSendMsg(d.dlg, UM_QUERYDATA, &out, nullptr);
            EXPECT_EQ(out.cx, 4096);
            EXPECT_EQ(out.cy, 1);
            EXPECT_EQ(out.lColor, 3);
            continue;
        }
        EXPECT_EQ(result, static_cast<ULONG>(FALSE)) << what;
        EXPECT_EQ(seen.text, "Invalid dimension, must be integer <= 4096.") << what;
        EXPECT_EQ(focus, WinWindowFromID(d.dlg, c.idRefused)) << what;
    }
}

// Pattern symbols start at 1 where colours start at 0, so both cell numbers come from the symbol
// less 1: pattern 9 gives 8, hence row 2, column 1.
TEST(WindowBackground, ColourAndPatternToCellsAndBack) {
    Dialog d(BackgroundDlgProc, DLG_BACKGROUND);
    ASSERT_NE(d.dlg, 0u);
    struct Case {
        LONG lColor, lPattern;
        Cell color, pattern;
    } cases[] = {{0, 1, {1, 1}, {1, 1}}, {15, 16, {2, 8}, {2, 8}}, {8, 9, {2, 1}, {2, 1}}, {7, 8, {1, 8}, {1, 8}}};
    for (const Case& c : cases) {
        BACKGROUNDDATA bd{c.lColor, c.lPattern};
        WinSendMsg(d.dlg, UM_SETDATA, &bd, nullptr);
        EXPECT_EQ(Selected(d.dlg, IDC_BACK_COLOR), c.color) << c.lColor;
        EXPECT_EQ(Selected(d.dlg, IDC_BACK_PATTERN), c.pattern) << c.lPattern;
        // -1 is neither a colour nor a pattern used here, so a field the dialog leaves unfilled
        // fails the comparison.
        BACKGROUNDDATA out{-1, -1};
        WinSendMsg(d.dlg, UM_QUERYDATA, &out, nullptr);
        EXPECT_EQ(out.lColor, c.lColor);
        EXPECT_EQ(out.lPattern, c.lPattern);
    }
}

TEST(WindowBackground, EachValueSetIsDrawnWithTheOthersChoice) {
    Dialog d(BackgroundDlgProc, DLG_BACKGROUND);
    BACKGROUNDDATA bd{CLR_BLUE, PATSYM_SOLID};
    WinSendMsg(d.dlg, UM_SETDATA, &bd, nullptr);
    WinShowWindow(d.dlg, TRUE);
    Pump();
    HWND colors = WinWindowFromID(d.dlg, IDC_BACK_COLOR), patterns = WinWindowFromID(d.dlg, IDC_BACK_PATTERN);
    Cell red{1, CLR_RED + 1}, shade{2, 2};   // pattern 10, horizontal lines
    // A solid cell must show many pixels of its colour; the lines cover just part of theirs, hence
    // the lower limit below.
    EXPECT_GT(PixelsOfIndexInCell(colors, red, CLR_RED), 100) << "solid red";
    EXPECT_GT(PixelsOfIndexInCell(patterns, shade, CLR_BLUE), 20) << "lines in blue";
    Choose(d.dlg, IDC_BACK_PATTERN, {2, 7});   // no shading: the colours show as blank cells
    Pump();
    EXPECT_EQ(PixelsOfIndexInCell(colors, red, CLR_RED), 0);
    Choose(d.dlg, IDC_BACK_COLOR, {1, CLR_RED + 1});
    Pump();
    EXPECT_EQ(PixelsOfIndexInCell(patterns, shade, CLR_BLUE), 0) << "the patterns follow the colour";
    // Red found in the same cell shows that the missing blue above means a new colour and not an
    // empty cell.
    EXPECT_GT(PixelsOfIndexInCell(patterns, shade, CLR_RED), 20);
    WinShowWindow(d.dlg, FALSE);
}
