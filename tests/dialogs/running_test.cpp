// What every application dialog does when the main window runs it: it is centred on its owner,
// the focus is on its first button, Enter chooses that button, and Escape and Alt+C cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "resources/ids.h"
#include "support.h"

namespace {
struct Case {
    const char* name;
    PFNWP proc;
    ULONG id;
    ULONG idFocus;
    ULONG ulEnter, ulEscape;   // the results of Enter and Escape
};

const Case kCases[] = {
    {"print", PrintDlgProc, DLG_PRINT, DID_OK, TRUE, FALSE},
    {"peek", PeekDlgProc, DLG_PEEK, DID_PASTE, DID_PASTE, DID_CANCEL},
    {"resize", ResizeDlgProc, DLG_RESIZE, DID_OK, TRUE, FALSE},
    {"palette", PaletteDlgProc, DLG_PALETTE, DID_OK, TRUE, FALSE},
    {"file new", FileNewDlgProc, DLG_FILENEW, DID_OK, TRUE, FALSE},
    {"background", BackgroundDlgProc, DLG_BACKGROUND, DID_OK, TRUE, FALSE},
};

// A record each dialog accepts as it is.
void LoadRecord(HWND dlg, ULONG id, PBITMAPDATAHEADER pbmd) {
    PRINTJOB pj{};
    pj.lArea = 100;
    SIZEDATA sd{640, 480};
    PALETTEDATA pd{};
    pd.cColors = 2;
    FILENEWDATA fn{100, 100, 0};
    BACKGROUNDDATA bd{7, 16};
    PEEKDATA peek{1, pbmd};
    void* pRecord = id == DLG_PRINT ? static_cast<void*>(&pj) : id == DLG_PEEK ? static_cast<void*>(&peek)
                  : id == DLG_RESIZE ? static_cast<void*>(&sd) : id == DLG_PALETTE ? static_cast<void*>(&pd)
                  : id == DLG_FILENEW ? static_cast<void*>(&fn) : static_cast<void*>(&bd);
    WinSendMsg(dlg, UM_SETDATA, pRecord, nullptr);
}
}  // namespace

TEST(Running, CentredWithTheFocusOnTheFirstButtonEnterAndEscape) {
    MainWindow main;
    PBITMAPDATAHEADER pbmd = nullptr;
    ASSERT_EQ(CREATEBITMAP(&pbmd, 30, 20, 0), 0);
    for (const Case& c : kCases) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, c.proc, 0, c.id, nullptr);
        ASSERT_NE(dlg, 0u) << c.name;
        LoadRecord(dlg, c.id, pbmd);
        // Enter, Escape and the mnemonic of Cancel, Alt+C.
        for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_C}) {
            SWP swp{};
            HWND focus = 0;
            WhenRunning([&] {
                Pump();
                WinQueryWindowPos(dlg, &swp);
                focus = WindowFocus(dlg);
                QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                                key == Qt::Key_C ? Qt::AltModifier : Qt::NoModifier);
            });
            QTimer watchdog;   // a key that does nothing fails the case instead of hanging
            watchdog.setSingleShot(true);
            QObject::connect(&watchdog, &QTimer::timeout, [&] { WinDismissDlg(dlg, DID_ERROR); });
            watchdog.start(3000);
            ULONG result = RunDialog(dlg);
            watchdog.stop();
            EXPECT_EQ(result, key == Qt::Key_Return ? c.ulEnter : c.ulEscape) << c.name << " " << key;
            EXPECT_EQ(focus, WinWindowFromID(dlg, c.idFocus)) << c.name;
            POINTL ptl{0, 0};
            WinMapWindowPoints(main.client, HWND_DESKTOP, &ptl, 1);
            SWP client{};
            WinQueryWindowPos(main.client, &client);
            EXPECT_EQ(swp.x, ptl.x + (client.cx - swp.cx) / 2) << c.name;
            EXPECT_EQ(swp.y, ptl.y + (client.cy - swp.cy) / 2) << c.name;
        }
        WinDestroyWindow(dlg);
    }
    DosFreeMem(pbmd);
}
