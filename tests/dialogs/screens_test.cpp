// Each dialog rendered by the real widgets into the build tree's screenshots folder, and its
// layout checked: every text fits its control, no two controls overlap, everything lies in
// the dialog, and the radio buttons sit inside their group boxes below the title. Run at the
// default scale and with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "resources/ids.h"
#include "support.h"
#include "tests/common/layout_check.h"

namespace {
using layout_check::CheckAndShoot;

void Shoot(HWND dlg, const char* name) {
    WinShowWindow(dlg, TRUE);
    Pump();
    QWidget* w = WidgetOf(dlg);
    ASSERT_NE(w, nullptr);
    CheckAndShoot(w, SCREENSHOT_DIR, name);
    WinShowWindow(dlg, FALSE);
}

// Loads a dialog over a main window, hands it pData as UM_SETDATA when given, and shoots it.
void ShootDialog(PFNWP pfnDlgProc, ULONG idDlg, const char* name, void* pData = nullptr) {
    MainWindow main;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, main.client, pfnDlgProc, 0, idDlg, nullptr);
    if (pData) WinSendMsg(dlg, UM_SETDATA, pData, nullptr);
    Shoot(dlg, name);
    WinDestroyWindow(dlg);
}
}  // namespace

TEST(Screens, SaveAs) {
    SAVEASDATA sd{9, "C:\\HOME\\PICTURES\\HOLIDAY\\BEACH.TIF"};
    ShootDialog(SaveAsDlgProc, DLG_SAVEAS, "saveas", &sd);
}

TEST(Screens, Preferences) {
    PREFSDATA pd{1, 0, 0};
    ShootDialog(PreferencesDlgProc, DLG_PREFERENCES, "preferences", &pd);
}

TEST(Screens, ProductInformation) { ShootDialog(ProdInfoDlgProc, DLG_PRODINFO, "prodinfo"); }

namespace {
// A picture of cx x cy in diagonal stripes of 64 colours of every hue.
PBITMAPDATAHEADER RampPicture(ULONG cx, ULONG cy) {
    std::vector<ULONG> colors;
    for (ULONG i = 0; i < 64; ++i) colors.push_back((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i * 4));
    return MakePicture(cx, cy, colors, [](ULONG x, ULONG y) { return static_cast<BYTE>((x + y) % 64); });
}
}  // namespace

TEST(Screens, PrintOptions) {
    PRINTJOB pj{};
    pj.bResolution = 1;
    pj.lBorder = 5;
    pj.lArea = 80;
    pj.lRed = 30;
    pj.lGreen = 59;
    pj.lBlue = 11;
    pj.lBrightness = 50;
    pj.fSharpen = TRUE;
    ShootDialog(PrintDlgProc, DLG_PRINT, "print", &pj);
}

TEST(Screens, EnlargeReduce) {
    SIZEDATA sd{640, 480};
    ShootDialog(ResizeDlgProc, DLG_RESIZE, "resize", &sd);
}

TEST(Screens, Palette) {
    PBITMAPDATAHEADER pbmd = RampPicture(40, 30);
    ASSERT_NE(pbmd, nullptr);
    PALETTEDATA pd = PaletteRecordOf(pbmd);
    DosFreeMem(pbmd);
    ShootDialog(PaletteDlgProc, DLG_PALETTE, "palette", &pd);
}

TEST(Screens, FileNew) {
    FILENEWDATA fn{640, 480, 15};
    ShootDialog(FileNewDlgProc, DLG_FILENEW, "filenew", &fn);
}

TEST(Screens, WindowBackground) {
    BACKGROUNDDATA bd{9, 12};
    ShootDialog(BackgroundDlgProc, DLG_BACKGROUND, "background", &bd);
}

TEST(Screens, Peek) {
    PBITMAPDATAHEADER pbmd = RampPicture(600, 300);
    ASSERT_NE(pbmd, nullptr);
    PEEKDATA pd{0, pbmd};
    ShootDialog(PeekDlgProc, DLG_PEEK, "peek", &pd);
    DosFreeMem(pbmd);
}
