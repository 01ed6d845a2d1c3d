// The print options dialog: the record both ways, the queue list, the colour-bias
// redistribution and the controls that colour printing turns off.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstring>
#include <string>

#include "resources/ids.h"
#include "support.h"

namespace {
// All tests here share one dialog window, so whatever a test leaves in the controls is still there
// for the next one; a test that depends on the record calls Load first.
struct PrintOptions : LoadedDialog<PrintDlgProc, DLG_PRINT> {
    static PRINTJOB Job(LONG lRed, LONG lGreen, LONG lBlue, BOOL fColor = FALSE) {
        PRINTJOB pj{};
        std::strcpy(pj.szQueue, "PDF");
        pj.bResolution = 2;
        pj.lBorder = 10;
        pj.lArea = 75;
        pj.lRed = lRed;
        pj.lGreen = lGreen;
        pj.lBlue = lBlue;
        pj.lBrightness = 40;
        pj.fSharpen = TRUE;
        pj.fColor = fColor;
        return pj;
    }
    void Load(PRINTJOB pj) { WinSendMsg(dlg, UM_SETDATA, &pj, nullptr); }
    PRINTJOB Query() {
        PRINTJOB pj{};
        // No resolution button stands for 9, so a 9 in the result means that the dialog left the
        // field alone.
        pj.bResolution = 9;
        WinSendMsg(dlg, UM_QUERYDATA, &pj, nullptr);
        return pj;
    }
    // As the user moves an arm: the slider reports the completed change to the dialog.
    void Move(ULONG id, LONG lPosition) {
        WinSendDlgItemMsg(dlg, id, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                          MPFROMLONG(lPosition));
    }
    LONG QueueCount() { return LONGFROMMR(WinSendDlgItemMsg(dlg, IDC_PRINT_QUEUE, LM_QUERYITEMCOUNT, nullptr, nullptr)); }
    std::string QueueItem(LONG i) {
        char sz[64];
        WinSendDlgItemMsg(dlg, IDC_PRINT_QUEUE, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), sz);
        return sz;
    }
};

constexpr ULONG kMonochromeOnly[] = {IDC_PRINT_LOW,   IDC_PRINT_MEDIUM, IDC_PRINT_HIGH,       IDC_PRINT_RED,
                                     IDC_PRINT_GREEN, IDC_PRINT_BLUE,   IDC_PRINT_BRIGHTNESS, IDC_PRINT_SHARPEN};
}  // namespace

TEST_F(PrintOptions, RecordToControlsAndBack) {
    Load(Job(30, 59, 11));
    EXPECT_TRUE(WinQueryButtonCheckstate(dlg, IDC_PRINT_HIGH));
    PRINTJOB pj = Query();
    EXPECT_EQ(pj.bResolution, 2);
    EXPECT_EQ(pj.lBorder, 10);
    EXPECT_EQ(pj.lArea, 75);
    EXPECT_EQ(pj.lRed, 30);
    EXPECT_EQ(pj.lGreen, 59);
    EXPECT_EQ(pj.lBlue, 11);
    EXPECT_EQ(pj.lBrightness, 40);
    EXPECT_EQ(pj.fSharpen, 1);
    EXPECT_EQ(pj.fColor, 0);
    EXPECT_EQ(pj.rc, 0) << "the request header is the main window's";

    PRINTJOB none = Job(30, 59, 11);
    none.bResolution = 7;   // checks no button; the stored value stays
    Load(none);
    for (ULONG id : {IDC_PRINT_LOW, IDC_PRINT_MEDIUM, IDC_PRINT_HIGH}) EXPECT_FALSE(WinQueryButtonCheckstate(dlg, id));
    // The 9 is the preset from Query; a 2 here would mean that the button from the first load was
    // still checked, and a 7 that the record was passed through.
    EXPECT_EQ(Query().bResolution, 9);
}

TEST_F(PrintOptions, SpinButtonsKeepToTheirRanges) {
    PRINTJOB pj = Job(30, 59, 11);
    // Both values lie outside their spin button's range and come back as its nearest limit: 80
    // becomes 49, the most a border can be, and 0 becomes 1, the least an area can be.
    pj.lBorder = 80;
    pj.lArea = 0;
    Load(pj);
    EXPECT_EQ(Query().lBorder, 49);
    EXPECT_EQ(Query().lArea, 1);
}

TEST_F(PrintOptions, QueueOfTheRecordOrTheFirstOne) {
    LONG c = QueueCount();
    if (c == 0) GTEST_SKIP() << "no print queue known to the platform";
    // Strict comparison, so a name listed twice fails too; with a single queue the loop has
    // nothing to compare.
    for (LONG i = 1; i < c; ++i) EXPECT_LT(QueueItem(i - 1), QueueItem(i)) << "sorted";
    PRINTJOB pj = Job(30, 59, 11);
    // The last queue is used because it differs from the first whenever there are two or more,
    // which tells a real match from the fallback to item 0 below.
    std::strcpy(pj.szQueue, QueueItem(c - 1).c_str());
    Load(pj);
    EXPECT_EQ(std::string(Query().szQueue), QueueItem(c - 1));
    std::strcpy(pj.szQueue, "NOSUCHQUEUE");
    Load(pj);
    EXPECT_EQ(std::string(Query().szQueue), QueueItem(0));
}

TEST_F(PrintOptions, MovingABiasSliderGivesTheDifferenceToTheOtherTwo) {
    // With d as the old position minus the new, the next slider takes d times its value over the
    // sum of the other two, cut towards zero, and the last takes the rest, so the total holds. Red
    // 30 to 50 gives d -20: green 59 - 16 = 43, blue 11 - 4 = 7. Green 59 to 9 gives d 50: blue
    // gets 50 x 11 / 41 = 13 and becomes 24, red gets 37 and becomes 67.
    struct Case {
        LONG r, g, b;
        ULONG moved;
        LONG to;
        LONG r2, g2, b2;
    } cases[] = {
        {30, 59, 11, IDC_PRINT_RED, 50, 50, 43, 7},       // d -20, share -20 x 59 / 70 = -16
        {30, 59, 11, IDC_PRINT_RED, 100, 100, 0, 0},      // d -70, share -59
        {100, 0, 0, IDC_PRINT_RED, 40, 40, 30, 30},       // both others 0: half each
        {30, 59, 11, IDC_PRINT_GREEN, 9, 67, 9, 24},      // after green: blue, then red
        {30, 59, 11, IDC_PRINT_BLUE, 31, 24, 45, 31},     // after blue: red, then green; -6.7 truncates to -6
        {20, 20, 20, IDC_PRINT_GREEN, 20, 20, 20, 20},    // no move, no change
    };
    for (const Case& c : cases) {
        Load(Job(c.r, c.g, c.b));
        Move(c.moved, c.to);
        PRINTJOB pj = Query();
        EXPECT_EQ(pj.lRed, c.r2) << c.r << " " << c.g << " " << c.b << " -> " << c.moved << "=" << c.to;
        EXPECT_EQ(pj.lGreen, c.g2) << c.r << " " << c.g << " " << c.b << " -> " << c.moved << "=" << c.to;
        EXPECT_EQ(pj.lBlue, c.b2) << c.r << " " << c.g << " " << c.b << " -> " << c.moved << "=" << c.to;
    }
}

TEST_F(PrintOptions, ColorTurnsOffTheBlackAndWhiteControls) {
    auto expectEnabled = [&](bool fMonochrome, const char* when) {
        for (ULONG id : kMonochromeOnly) EXPECT_EQ(WinIsWindowEnabled(WinWindowFromID(dlg, id)) != 0, fMonochrome) << id << " " << when;
        for (ULONG id : {IDC_PRINT_QUEUE, IDC_PRINT_AREA, IDC_PRINT_BORDER, IDC_PRINT_COLOR})
            EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, id))) << id << " " << when;
    };
    Load(Job(30, 59, 11, TRUE));
    expectEnabled(false, "loaded with colour on");
    // A click toggles the box, so the same message clears it here and checks it again below.
    WinSendDlgItemMsg(dlg, IDC_PRINT_COLOR, BM_CLICK, MPFROMSHORT(FALSE), nullptr);
    expectEnabled(true, "colour cleared");
    EXPECT_EQ(Query().fColor, 0);
    WinSendDlgItemMsg(dlg, IDC_PRINT_COLOR, BM_CLICK, MPFROMSHORT(FALSE), nullptr);
    expectEnabled(false, "colour checked");
    // The controls are disabled at this point, so this shows that loading turns them back on as
    // well as off.
    Load(Job(30, 59, 11, FALSE));
    expectEnabled(true, "loaded with colour off");
}

TEST_F(PrintOptions, BiasRibbonsInTheirColourAndWhiteWhenDisabled) {
    // Only exact matches count, so blended edge pixels do not; the mask drops the alpha byte,
    // which is 0xFF in the grabbed image and 0 in the constants below.
    auto countPure = [](HWND hwnd, QRgb rgb) {
        QImage image = WidgetOf(hwnd)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    };
    struct Case {
        ULONG id;
        QRgb rgb;
    } cases[] = {{IDC_PRINT_RED, 0xFF0000}, {IDC_PRINT_GREEN, 0x00FF00}, {IDC_PRINT_BLUE, 0x0000FF}};
    WinShowWindow(dlg, TRUE);
    for (const Case& c : cases) {
        Load(Job(30, 59, 11, FALSE));
        Pump();
        HWND slider = WinWindowFromID(dlg, c.id);
        EXPECT_GT(countPure(slider, c.rgb), 20) << c.id;
        Load(Job(30, 59, 11, TRUE));
        Pump();
        EXPECT_EQ(countPure(slider, c.rgb), 0) << c.id;
        EXPECT_GT(countPure(slider, 0xFFFFFF), 20) << c.id << " white ribbon";
    }
    WinShowWindow(dlg, FALSE);
}
