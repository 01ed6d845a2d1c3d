// Helpers of the window-system tests: the interface thread's anchor block and queue, event
// pumping, and small window procedures that record what they receive.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/pm/pm.h"

class QWidget;

namespace pmtest {

HAB Hab();
// Runs the event loop until pred holds or timeoutMs passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 3000);
void Pump(int ms);

struct Received {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1, mp2;
};
// Every message the recording procedure sees, in order.
std::vector<Received>& Log();
std::vector<Received> LogOf(ULONG msg);
MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A registered class "PMTEST_RECORD" with 8 bytes of window words using RecordingProc.
PCSZ RecordingClass();

// Runs fn once the next modal loop (dialog or message box) is showing.
void WhenModal(std::function<void(QWidget*)> fn);

}  // namespace pmtest

namespace pmtest {
// The pixels of a bitmap as 0x00RRGGBB, bottom row first, read through GpiQueryBitmapBits.
struct Pixels {
    LONG cx = 0, cy = 0;
    std::vector<ULONG> rgb;
    ULONG At(LONG x, LONG y) const { return rgb[static_cast<size_t>(y * cx + x)]; }
};
Pixels ReadBitmap(HBITMAP hbm);
Pixels ReadWindow(HWND hwnd);

// A bitmap of cx x cy in the device's format (24 bits), black.
HBITMAP NewBitmap(HPS hps, LONG cx, LONG cy);

// A memory presentation space in pels of this thread; with a size, a bitmap of that size of its
// own is selected in it (and deleted with it).
struct MemoryPs {
    HDC dc = 0;
    HPS ps = 0;
    HBITMAP hbm = 0;
    MemoryPs(LONG cx = 0, LONG cy = 0);
    ~MemoryPs();
    MemoryPs(const MemoryPs&) = delete;
    MemoryPs& operator=(const MemoryPs&) = delete;
    Pixels Read();   // the pixels of its own bitmap
};
}  // namespace pmtest
