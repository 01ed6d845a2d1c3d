// Each dialog rendered by the real widgets into the build tree's screenshots folder, and its
// layout checked: every text fits its control, no two controls overlap, everything lies in
// the dialog, and the radio buttons sit inside their group boxes below the title. Run at the
// default scale and with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdlib>
#include <cstring>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "resources/ids.h"
#include "support.h"

namespace {
std::string Described(QWidget* w) {
    std::string text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title().toStdString();
    return std::string(w->metaObject()->className()) + " '" + text + "'";
}

// What the control needs to show all of its text (a push button's style minimum aside).
QSize Needed(QWidget* w) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w))
        return w->minimumSizeHint();   // these scroll what does not fit
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        return b->style()->sizeFromContents(QStyle::CT_PushButton, &opt, text, b);
    }
    return w->sizeHint();
}

// A frame drawn around other controls, such as the peek dialog's preview.
bool IsBoxFrame(QWidget* w) {
    auto* f = qobject_cast<QFrame*>(w);
    return f && std::strcmp(w->metaObject()->className(), "QFrame") == 0 && f->frameShape() == QFrame::Box;
}

void CheckLayout(QWidget* dialog) {
    std::vector<QWidget*> controls, groups, frames;
    for (QObject* o : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || !w->isVisible() || w->isWindow()) continue;
        if (IsBoxFrame(w)) frames.push_back(w);
        else (qobject_cast<QGroupBox*>(w) ? groups : controls).push_back(w);
    }
    ASSERT_FALSE(controls.empty());
    const QRect inside = dialog->rect();
    for (QWidget* w : controls) {
        QSize need = Needed(w);
        EXPECT_GE(w->width(), need.width()) << Described(w) << " is clipped";
        EXPECT_GE(w->height(), need.height()) << Described(w) << " is clipped";
        EXPECT_TRUE(inside.contains(w->geometry())) << Described(w) << " leaves the dialog";
        for (QWidget* g : groups) {
            if (!g->geometry().intersects(w->geometry())) continue;
            QRect below = g->geometry().adjusted(0, g->fontMetrics().height(), 0, 0);
            EXPECT_TRUE(below.contains(w->geometry())) << Described(w) << " crosses " << Described(g);
        }
    }
    for (QWidget* g : groups) EXPECT_GE(g->width(), g->sizeHint().width()) << Described(g) << " is clipped";
    for (QWidget* f : frames)
        for (QWidget* w : controls) {
            if (!f->geometry().intersects(w->geometry())) continue;
            EXPECT_TRUE(f->geometry().contains(w->geometry())) << Described(w) << " crosses a frame";
        }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                << Described(controls[i]) << " overlaps " << Described(controls[j]);
}

void Shoot(HWND dlg, const char* name) {
    WinShowWindow(dlg, TRUE);
    Pump();
    QWidget* w = WidgetOf(dlg);
    ASSERT_NE(w, nullptr);
    CheckLayout(w);
    const char* scale = getenv("QT_SCALE_FACTOR");
    std::string suffix = scale && std::strcmp(scale, "1") != 0 ? std::string("@") + scale + "x" : "";
    QDir().mkpath(SCREENSHOT_DIR);
    std::string path = std::string(SCREENSHOT_DIR) + "/" + name + suffix + ".png";
    EXPECT_TRUE(w->grab().save(QString::fromStdString(path))) << path;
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
