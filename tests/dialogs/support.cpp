/*
 * Lets test code act on a dialog whose loop blocks the caller. Commands are posted and callbacks
 * are put on Qt timers before RunDialog is called, and the dialog's loop then delivers them on the
 * same thread. AnswerNextMessageBox polls for a box, clicks it away and hands over to
 * AfterALoopTurn, so the follow-up meets the dialog and not the box. The remaining helpers find
 * widgets and focus behind window handles and build pictures and palette records as test data.
 */
#include "support.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

MainWindow::MainWindow() {
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER, 0, 1};
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Lumivane", 0, 200, 150, 640, 480, 0, HWND_TOP, 1, &fcd, nullptr);
    client = WinCreateWindow(frame, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 0, 0, 640, 460, frame, HWND_BOTTOM, FID_CLIENT,
                             nullptr, nullptr);
    WinShowWindow(frame, TRUE);
}

// Destroying the frame destroys its child, the client, with it.
MainWindow::~MainWindow() { WinDestroyWindow(frame); }

QWidget* WidgetOf(HWND hwnd) {
    pm::Window* w = pm::FindWindow(hwnd);
    return w ? w->widget.data() : nullptr;
}

void Pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

ULONG RunDialog(HWND hwndDlg) {
    // A dialog still marked dismissed from its last run would not stay open for another.
    WinSetWindowBits(hwndDlg, QWS_FLAGS, 0, FF_DLGDISMISSED | FF_OWNERDISABLED);
    return WinProcessDlg(hwndDlg);
}

void PostCommand(HWND hwndDlg, USHORT id) {
    WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

namespace {
// Runs f a few timer ticks later, when the message box's own loop has ended and the dialog that
// showed it runs on.
void AfterALoopTurn(std::function<void()> f) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, f] {
        // Two ticks pass unused and the third, about 30 ms after the start, runs f once.
        if (++*ticks < 3) return;
        timer->stop();
        timer->deleteLater();
        f();
    });
    timer->start();
}
}  // namespace

void AnswerNextMessageBox(SeenBox* seen, std::function<void()> after) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, after] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            seen->title = box->windowTitle().toStdString();
            seen->text = box->text().toStdString();
            seen->icon = box->icon();
            // Stopped before the click, so one call answers one box.
            timer->stop();
            timer->deleteLater();
            box->defaultButton()->click();
            if (after) AfterALoopTurn(after);
            return;
        }
    });
    timer->start();
}

void WhenRunning(std::function<void()> f) { QTimer::singleShot(0, f); }


HWND WindowFocus(HWND hwndDlg) {
    QWidget* w = WidgetOf(hwndDlg);
    pm::Window* focus = w ? pm::WindowOfWidget(w->focusWidget()) : nullptr;
    return focus ? focus->handle : 0;
}

PBITMAPDATAHEADER MakePicture(ULONG cx, ULONG cy, const std::vector<ULONG>& aulColors,
                              const std::function<BYTE(ULONG x, ULONG y)>& index) {
    PBITMAPDATAHEADER pbmd = nullptr;
    // Pixels are one-byte indexes, hence at most 256 colours. The palette is checked before
    // CREATEBITMAP, so a refused one allocates nothing.
    if (aulColors.empty() || aulColors.size() > 256 || CREATEBITMAP(&pbmd, cx, cy, 0) != 0) return nullptr;
    pbmd->bmp2.cclrUsed = static_cast<ULONG>(aulColors.size());
    std::memcpy(pbmd->argbColor, aulColors.data(), aulColors.size() * sizeof(ULONG));
    // Rows are Stride(cx) bytes apart, not cx, so pixel (2, 1) is at offset Stride(cx) + 2.
    for (ULONG y = 0; y < cy; ++y)
        for (ULONG x = 0; x < cx; ++x) BlockPixels(pbmd)[y * Stride(cx) + x] = index(x, y);
    return pbmd;
}

PALETTEDATA PaletteRecordOf(PBITMAPDATAHEADER pbmd) {
    PALETTEDATA pd{};
    pd.cColors = pbmd->bmp2.cclrUsed;
    // The number of colours copied is cclrUsed, which must therefore be set, as MakePicture does.
    std::memcpy(pd.aulColors, pbmd->argbColor, pd.cColors * sizeof(ULONG));
    GETPALETTESTATISTICS(pbmd, pd.aulCounts);
    return pd;
}

std::string ProgramPath() {
    char drive[300];
    CpDrivePath(LUMIVANE_APP_DIR "/LUMIVANE.EXE", drive, sizeof drive);
    return drive;
}
