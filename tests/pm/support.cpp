#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace pmtest {

namespace {
HAB hab = 0;
}

HAB Hab() {
    if (hab == 0) {
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
    }
    return hab;
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

std::vector<Received> LogOf(ULONG msg) {
    std::vector<Received> out;
    for (const Received& r : Log())
        if (r.msg == msg) out.push_back(r);
    return out;
}

MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Log().push_back(Received{hwnd, msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

PCSZ RecordingClass() {
    static bool registered = false;
    if (!registered) registered = WinRegisterClass(Hab(), "PMTEST_RECORD", RecordingProc, 0, 8);
    return "PMTEST_RECORD";
}

void WhenModal(std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        fn(modal);
    });
    timer->start(10);
}

}  // namespace pmtest
