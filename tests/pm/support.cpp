/*
 * Gives the window-system tests one shared anchor block and queue, loops that run Qt events, a log
 * of received messages and pictures read back as pixels. The anchor block is made at its first
 * use, and the recording class and the memory devices get it through Hab(). Messages enter the log
 * while events are pumped or calls send them, and tests read them afterwards. Bitmaps of windows
 * and of memory spaces go through the same reader, which needs them not selected anywhere else.
 */
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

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

// The condition is tested before any event is handled and once more at the end, so it runs at
// least twice and should have no side effects.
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
    // Logged before the default procedure runs, so messages which that sends to the same window
    // come later in the log.
    Log().push_back(Received{hwnd, msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

PCSZ RecordingClass() {
    static bool registered = false;
    if (!registered) registered = WinRegisterClass(Hab(), "PMTEST_RECORD", RecordingProc, 0, 8);
    return "PMTEST_RECORD";
}

// Returns at once and must be called before the modal loop starts, since the timer fires inside
// that loop.
void WhenModal(std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        // Give activation a few ticks; the offscreen platform does not always activate a
        // window shown again, and keys reach the window without it.
        if (!modal->isActiveWindow() && ++*tries < 10) {
            // Ticks 1 to 9 ask for activation and return; the tenth goes on even without it.
            modal->activateWindow();
            return;
        }
        timer->stop();
        timer->deleteLater();
        fn(modal);
    });
    timer->start(10);
}

}  // namespace pmtest

namespace pmtest {

Pixels ReadBitmap(HBITMAP hbm) {
    Pixels px;
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    if (!GpiQueryBitmapInfoHeader(hbm, &h)) return px;
    HDC dc = DevOpenDC(Hab(), OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    HPS ps = GpiCreatePS(Hab(), dc, &size, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    GpiSetBitmap(ps, hbm);
    px.cx = static_cast<LONG>(h.cx);
    px.cy = static_cast<LONG>(h.cy);
    // Rows are padded to 4 bytes: 5 pixels are 120 bits, 120 + 31 = 151, 151 / 32 = 4, so 16 bytes
    // for 15 used.
    size_t row = ((static_cast<size_t>(px.cx) * 24 + 31) / 32) * 4;
    std::vector<BYTE> bits(row * static_cast<size_t>(px.cy));
    BITMAPINFO2 info{};
    info.hdr.cbFix = 16;
    info.hdr.cx = h.cx;
    info.hdr.cy = h.cy;
    info.hdr.cPlanes = 1;
    info.hdr.cBitCount = 24;
    GpiQueryBitmapBits(ps, 0, px.cy, bits.data(), &info);
    for (LONG y = 0; y < px.cy; ++y)
        for (LONG x = 0; x < px.cx; ++x) {
            const BYTE* p = bits.data() + row * static_cast<size_t>(y) + x * 3;
            // The bytes are blue, green, red: 10 20 30 in hex becomes 0x302010.
            px.rgb.push_back((static_cast<ULONG>(p[2]) << 16) | (p[1] << 8) | p[0]);
        }
    GpiSetBitmap(ps, 0);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
    return px;
}

HBITMAP NewBitmap(HPS hps, LONG cx, LONG cy) {
    BITMAPINFOHEADER2 h{};
    h.cbFix = 16;
    h.cx = static_cast<ULONG>(cx);
    h.cy = static_cast<ULONG>(cy);
    h.cPlanes = 1;
    h.cBitCount = 24;
    return GpiCreateBitmap(hps, &h, 0, nullptr, nullptr);
}

MemoryPs::MemoryPs(LONG cx, LONG cy) {
    dc = DevOpenDC(Hab(), OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    ps = GpiCreatePS(Hab(), dc, &size, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
    if (cx <= 0 || cy <= 0) return;
    hbm = NewBitmap(ps, cx, cy);
    GpiSetBitmap(ps, hbm);
}

MemoryPs::~MemoryPs() {
    GpiSetBitmap(ps, 0);
    if (hbm) GpiDeleteBitmap(hbm);
    GpiDestroyPS(ps);
    DevCloseDC(dc);
}

Pixels MemoryPs::Read() {
    // A bitmap can be selected in only one presentation space at a time, and ReadBitmap selects it
    // in its own.
    GpiSetBitmap(ps, 0);
    Pixels p = ReadBitmap(hbm);
    GpiSetBitmap(ps, hbm);
    return p;
}

Pixels ReadWindow(HWND hwnd) {
    HBITMAP hbm = PmRenderWindow(hwnd);
    Pixels px = ReadBitmap(hbm);
    GpiDeleteBitmap(hbm);
    return px;
}

}  // namespace pmtest
