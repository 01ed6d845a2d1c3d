// Threads meeting windows and queues as they go: sends to a worker's window while the worker
// destroys it and its queue, and timers that must go with their window. Meant to be run under
// ThreadSanitizer and AddressSanitizer too; plain runs catch hangs and crashes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "support.h"

using namespace pmtest;

namespace {
MRESULT EchoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 7) return MRFROMLONG(LONGFROMMP(mp1) + 1);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Fails the run when fn has not returned after seconds: a hang must not block the tests.
void WithinSeconds(int seconds, const std::function<void()>& fn) {
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < seconds * 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            fprintf(stderr, "still running after %d s: hang\n", seconds);
            std::abort();
        }
    });
    fn();
    done = true;
    watchdog.join();
}
}  // namespace

TEST(Races, SendsToAWorkerWhoseWindowAndQueueGoAwayEndCleanly) {
    WinRegisterClass(Hab(), "PMTEST_ECHO", EchoProc, 0, 0);
    WithinSeconds(60, [] {
        for (int round = 0; round < 200; ++round) {
            std::atomic<HWND> target{0};
            std::atomic<bool> gone{false};
            std::thread worker([&] {
                HAB hab = WinInitialize(0);
                HMQ hmq = WinCreateMsgQueue(hab, 0);
                HWND h = WinCreateWindow(HWND_OBJECT, "PMTEST_ECHO", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
                target = h;
                QMSG qmsg;
                for (int i = 0; i < 3; ++i) WinPeekMsg(hab, &qmsg, 0, 0, 0, PM_REMOVE);   // answers a few sends
                WinDestroyMsgQueue(hmq);   // the window outlives its queue for a moment
                WinDestroyWindow(h);
                WinTerminate(hab);
                gone = true;
            });
            while (target == 0) std::this_thread::yield();
            std::vector<std::thread> senders;
            std::atomic<int> wrong{0};
            for (int s = 0; s < 3; ++s)
                senders.emplace_back([&] {
                    while (!gone) {
                        LONG r = LONGFROMMR(WinSendMsg(target, WM_USER + 7, MPFROMLONG(41), nullptr));
                        if (r != 42 && r != 0) ++wrong;
                        WinQueryWindowQueue(target);
                    }
                });
            worker.join();
            for (auto& t : senders) t.join();
            ASSERT_EQ(wrong, 0) << "round " << round;
            EXPECT_EQ(WinSendMsg(target, WM_USER + 7, MPFROMLONG(41), nullptr), nullptr) << "the window is gone";
        }
    });
}

TEST(Races, TimersGoWithTheirWindow) {
    HWND h = WinCreateWindow(HWND_DESKTOP, RecordingClass(), nullptr, 0, 0, 0, 10, 10, 0, HWND_TOP, 0, nullptr, nullptr);
    ASSERT_EQ(WinStartTimer(Hab(), h, 5, 1), 5u);
    WinDestroyWindow(h);
    EXPECT_FALSE(WinStopTimer(Hab(), h, 5)) << "the timer went with its window";
    std::thread other([h] { EXPECT_EQ(WinStartTimer(0, h, 6, 1), 0u) << "not from another thread"; });
    other.join();
}
