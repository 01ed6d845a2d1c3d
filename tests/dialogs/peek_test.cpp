// The peek dialog and its preview: a picture is shown at its own size or reduced to fit,
// centred, from the preview's own copy; Merge only with a picture open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "resources/ids.h"
#include "support.h"

namespace {
PBITMAPDATAHEADER RedPicture(ULONG cx, ULONG cy) {
    return MakePicture(cx, cy, {0xFF0000}, [](ULONG, ULONG) { return BYTE{0}; });
}

// The rectangle of red pixels in a picture of the preview, in Qt's coordinates.
QRect RedArea(HWND hwndPreview) {
    QImage image = WidgetOf(hwndPreview)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) area |= QRect(x, y, 1, 1);
    return area;
}

struct Peek : ::testing::Test {
    MainWindow main;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, PeekDlgProc, 0, DLG_PEEK, nullptr);
    HWND preview = 0;
    LONG W = 0, H = 0;
    void SetUp() override {
        ASSERT_NE(dlg, 0u);
        preview = WinWindowFromID(dlg, IDC_PEEK_PREVIEW);
        RECTL rcl;
        WinQueryWindowRect(preview, &rcl);
        W = rcl.xRight;
        H = rcl.yTop;
        ASSERT_GT(W, 40);
        ASSERT_GT(H, 40);
    }
    void TearDown() override { WinDestroyWindow(dlg); }
    // Hands the picture over as the main window does, and releases it at once.
    void Show(ULONG cx, ULONG cy, LONG fPicture = 1) {
        PBITMAPDATAHEADER pbmd = RedPicture(cx, cy);
        ASSERT_NE(pbmd, nullptr);
        PEEKDATA pd{fPicture, pbmd};
        WinSendMsg(dlg, UM_SETDATA, &pd, nullptr);
        DosFreeMem(pbmd);
        WinShowWindow(dlg, TRUE);
        Pump();
    }
};
}  // namespace

TEST_F(Peek, PreviewPlacesThePictureCentredAndNeverEnlarged) {
    struct Case {
        const char* what;
        LONG cx, cy;        // the picture
        LONG cxShown, cyShown;
    } cases[] = {
        {"twice as wide, as high", 2 * W, H, W, H / 2},
        {"three times as high", W, 3 * H, W / 3, H},
        {"tiny", 10, 5, 10, 5},
        {"as large", W, H, W, H},
        {"a line far wider", 100 * W, 1, W, 1},
    };
    for (const Case& c : cases) {
        Show(static_cast<ULONG>(c.cx), static_cast<ULONG>(c.cy));
        LONG x = (W - c.cxShown) / 2, yBottom = (H - c.cyShown) / 2;
        EXPECT_EQ(RedArea(preview), QRect(x, H - yBottom - c.cyShown, c.cxShown, c.cyShown)) << c.what;
    }
    WNDPARAMS wp{};   // a window-parameters message without control data drops the picture
    WinSendMsg(preview, WM_SETWINDOWPARAMS, &wp, nullptr);
    EXPECT_TRUE(RedArea(preview).isEmpty());
}

TEST_F(Peek, MergeOnlyWithAPictureOpenAndEnterPastes) {
    Show(20, 20, 0);
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_MERGE)));
    WhenRunning([&] {
        Pump();
        EXPECT_EQ(WindowFocus(dlg), WinWindowFromID(dlg, DID_PASTE));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(DID_PASTE));
    Show(20, 20, 1);
    EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_MERGE)));
    PostCommand(dlg, DID_MERGE);
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(DID_MERGE));
}
