// Message queues: posting order across threads, posts dispatched while a dialog runs its
// own loop, worker queues that block and end with WM_QUIT, and sends across threads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/cp/cp.h"
#include "runtime/runtime.h"
#include "support.h"

using namespace pmtest;

namespace {
// Exercises posts and sends between threads. Windows of the PMTEST_ORDER class append each message
// from WM_USER upwards to a global list, noting whether it ran on the interface thread, and the
// tests compare order and count. The list has no lock: these windows are created on the interface
// thread and the tests read it there, after pumping or after a dialog's loop. Tests with a dialog
// set dialogToDismiss before the loop starts, and a posted WM_USER + 99 ends it. Workers hand over
// their handles and results through atomics or are joined first.
struct Seen {
    ULONG msg;
    LONG a, b;
    bool onInterfaceThread;
};
std::vector<Seen> seen;
HWND dialogToDismiss = 0;

MRESULT OrderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER) {
        seen.push_back(Seen{msg, LONGFROMMP(mp1), LONGFROMMP(mp2), QThread::currentThread() == qApp->thread()});
        // The message is recorded before the dialog is dismissed, so it appears as the last entry.
        // Result 7 differs from DID_OK and from the timeout's 13, which shows who ended the
        // dialog.
        if (msg == WM_USER + 99 && dialogToDismiss) WinDismissDlg(dialogToDismiss, 7);
        // Doubling the argument lets a sender check that the answer really came from here: 21
        // gives 42.
        if (msg == WM_USER + 50) return MRFROMLONG(LONGFROMMP(mp1) * 2);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

HWND OrderWindow() {
    WinRegisterClass(Hab(), "PMTEST_ORDER", OrderProc, 0, 4);
    return WinCreateWindow(HWND_OBJECT, "PMTEST_ORDER", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
}

const DLGTITEM kEmptyDialogItems[] = {
    {WC_FRAME, "Modal", FS_DLGBORDER, 10, 10, 120, 60, 42, FCF_TITLEBAR | FCF_DLGBORDER, nullptr},
    {WC_BUTTON, "~OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 8, 40, 14, DID_OK, 0, nullptr},
};
const DLGTEMPLATE kEmptyDialog = {2, kEmptyDialogItems};
}  // namespace

TEST(Queue, PostsFromManyThreadsKeepEachProducersOrderAndRunOnTheInterfaceThread) {
    HWND target = OrderWindow();
    seen.clear();
    const int producers = 4, each = 2000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([=] {
            // A post that fails is tried again with the same i, so a producer neither skips nor
            // repeats a number.
            for (int i = 0; i < each; ++i)
                while (!WinPostMsg(target, WM_USER + 1, MPFROMLONG(p), MPFROMLONG(i))) std::this_thread::yield();
        });
    // The interface thread dispatches nothing while it joins, so all 8000 messages are queued
    // before the first one runs.
    for (auto& t : threads) t.join();
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == static_cast<size_t>(producers * each); }));
    std::vector<LONG> next(producers, 0);
    // Producers may interleave freely, but each one's numbers must rise without gaps: next holds
    // the number expected from each.
    for (const Seen& s : seen) {
        ASSERT_TRUE(s.onInterfaceThread);
        ASSERT_EQ(s.b, next[static_cast<size_t>(s.a)]++) << "producer " << s.a;
    }
    WinDestroyWindow(target);
}

TEST(Queue, PostedMessagesRunInPostingOrderWhileADialogRunsItsLoop) {
    HWND target = OrderWindow();
    seen.clear();
    HWND dlg = WinCreateDlg(HWND_DESKTOP, 0, nullptr, &kEmptyDialog, nullptr);
    ASSERT_NE(dlg, 0u);
    dialogToDismiss = dlg;
    std::thread worker;
    WhenModal([&](QWidget*) {
        // Numbers 0 to 2 are posted here before the worker starts, so they must come ahead of its
        // 3 to 199.
        for (int i = 0; i < 3; ++i) WinPostMsg(target, WM_USER + 1, MPFROMLONG(-1), MPFROMLONG(i));
        worker = std::thread([&] {
            for (int i = 3; i < 200; ++i) WinPostMsg(target, WM_USER + 1, MPFROMLONG(-1), MPFROMLONG(i));
            // Posted last, so the dialog can end only after the 200 numbered posts have run;
            // together they make 201.
            WinPostMsg(target, WM_USER + 99, nullptr, nullptr);
        });
    });
    ULONG result = WinProcessDlg(dlg);
    worker.join();
    // Cleared so that a later WM_USER + 99 cannot dismiss a dialog that is gone.
    dialogToDismiss = 0;
    EXPECT_EQ(result, 7u);
    ASSERT_EQ(seen.size(), 201u) << "all posts ran inside the dialog's loop";
    for (size_t i = 0; i < 200; ++i) EXPECT_EQ(seen[i].b, static_cast<LONG>(i));
    EXPECT_EQ(seen.back().msg, static_cast<ULONG>(WM_USER + 99));
    // Dismissing only ends the loop and sets this flag; the window exists until WinDestroyWindow.
    EXPECT_TRUE(WinQueryWindowUShort(dlg, QWS_FLAGS) & FF_DLGDISMISSED);
    WinDestroyWindow(dlg);
    WinDestroyWindow(target);
}

TEST(Queue, WorkerQueueBlocksUntilPostedAndEndsWithQuit) {
    HWND target = OrderWindow();
    seen.clear();
    std::atomic<HMQ> hmq{0};
    std::vector<LONG> got;
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        QMSG q;
        // WinGetMsg returns FALSE for WM_QUIT, so the quit ends the loop and does not appear in
        // got.
        while (WinGetMsg(hab, &q, 0, 0, 0)) {
            got.push_back(LONGFROMMP(q.mp1));
            WinPostMsg(target, WM_USER + 2, q.mp1, nullptr);
        }
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    while (hmq == 0) std::this_thread::yield();
    HMQ h = hmq;
    MQINFO info{};
    EXPECT_TRUE(WinQueryQueueInfo(h, &info, sizeof info));
    for (LONG i = 1; i <= 3; ++i) EXPECT_TRUE(WinPostQueueMsg(h, WM_USER + 5, MPFROMLONG(i), nullptr));
    EXPECT_TRUE(WinPostQueueMsg(h, WM_QUIT, nullptr, nullptr));
    worker.join();
    // The vector has no lock and is read only after the join.
    EXPECT_EQ(got, (std::vector<LONG>{1, 2, 3}));
    EXPECT_FALSE(WinQueryQueueInfo(h, &info, sizeof info)) << "the queue is gone";
    EXPECT_FALSE(WinPostQueueMsg(h, WM_USER, nullptr, nullptr));
    // The worker's posts to the window wait in the interface thread's queue until it pumps.
    ASSERT_TRUE(PumpUntil([&] { return seen.size() == 3; }));
    WinDestroyWindow(target);
}

TEST(Queue, SendFromAWorkerRunsOnTheInterfaceThreadAndReturnsItsResult) {
    HWND target = OrderWindow();
    seen.clear();
    std::atomic<LONG> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = LONGFROMMR(WinSendMsg(target, WM_USER + 50, MPFROMLONG(21), nullptr));
        done = true;
    });
    // The send blocks the worker until this thread dispatches the message, so pumping has to come
    // before the join; the other way round both would wait forever.
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].onInterfaceThread);
    WinDestroyWindow(target);
}

TEST(Queue, CloseEndsTheMessageLoopThroughQuit) {
    HWND w = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    Log().clear();
    WinPostMsg(w, WM_USER + 3, nullptr, nullptr);
    WinPostMsg(w, WM_CLOSE, nullptr, nullptr);
    QMSG q;
    int dispatched = 0;
    while (WinGetMsg(Hab(), &q, 0, 0, 0)) {
        // The quit is posted only when WM_CLOSE is handled, so without dispatching the loop would
        // not end.
        WinDispatchMsg(Hab(), &q);
        ++dispatched;
    }
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
    ASSERT_EQ(LogOf(WM_USER + 3).size(), 1u);
    ASSERT_EQ(LogOf(WM_CLOSE).size(), 1u);
    WinDestroyWindow(w);
}

TEST(Queue, WindowsOfADestroyedQueueTakeNoMorePosts) {
    std::atomic<HWND> orphan{0};
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        // A window belongs to the queue of the thread that creates it. This one is left alive on
        // purpose while its queue is destroyed.
        orphan = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    worker.join();
    ASSERT_NE(orphan.load(), 0u);
    EXPECT_FALSE(WinPostMsg(orphan, WM_USER, nullptr, nullptr));
    WinDestroyWindow(orphan);
}

// A message for the queue itself (a quit, a request) waits for the program's own loop; the
// window posts behind it still run while a dialog holds the interface thread.
TEST(Queue, AQueueMessageAheadHoldsBackNoWindowPostsDuringADialog) {
    HWND target = OrderWindow();
    seen.clear();
    HMQ hmq = WinQueryWindowQueue(target);
    HWND dlg = WinCreateDlg(HWND_DESKTOP, 0, nullptr, &kEmptyDialog, nullptr);
    ASSERT_NE(dlg, 0u);
    dialogToDismiss = dlg;
    WhenModal([&](QWidget*) {
        // This message names no window, so no dispatch inside the dialog can deliver it; it sits
        // ahead of the four window posts.
        WinPostQueueMsg(hmq, WM_USER + 7, nullptr, nullptr);
        for (int i = 0; i < 3; ++i) WinPostMsg(target, WM_USER + 1, MPFROMLONG(-1), MPFROMLONG(i));
        WinPostMsg(target, WM_USER + 99, nullptr, nullptr);
    });
    // If the posts are held back, the dialog ends with 13 after 3 s instead of hanging the run.
    QTimer::singleShot(3000, [dlg] { WinDismissDlg(dlg, 13); });
    ULONG result = WinProcessDlg(dlg);
    dialogToDismiss = 0;
    EXPECT_EQ(result, 7u) << "the posts behind the queue message never ran";
    // Three numbered posts and the dismissing one; the queue message never reaches the window.
    EXPECT_EQ(seen.size(), 4u);
    QMSG q;
    // PM_REMOVE takes the message out, so it does not turn up in a later loop.
    ASSERT_TRUE(WinPeekMsg(Hab(), &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.hwnd, 0u);
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 7)) << "the queue message is kept for the program's loop";
    WinDestroyWindow(dlg);
    WinDestroyWindow(target);
}

namespace {
HWND shutdownTarget = 0;
std::atomic<bool> workerAnswered{false};
std::atomic<HMQ> workerQueue{0};

// A worker as the program stops it: it runs its queue until WM_QUIT and then, on its way out,
// sends to a window of the interface thread, which is waiting for it in DosWaitThread.
void SendingWorker(void*) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Published only once the queue exists, because the test posts WM_QUIT as soon as it sees a
    // handle.
    workerQueue = hmq;
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    workerAnswered = LONGFROMMR(WinSendMsg(shutdownTarget, WM_USER + 50, MPFROMLONG(21), nullptr)) == 42;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
}  // namespace

TEST(Queue, AWorkerSendingDuringShutdownIsAnsweredWhileTheInterfaceThreadWaitsForIt) {
    shutdownTarget = OrderWindow();
    workerAnswered = false;
    std::atomic<bool> done{false};
    // A hang fails the test instead of blocking the run.
    std::thread watchdog([&] {
        // 1000 naps of 10 ms make the 10 s limit, and the short nap lets the thread notice done
        // quickly. It has to be a thread of its own, as the interface thread is blocked in the
        // wait.
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            fprintf(stderr, "DosWaitThread still waits for the worker after 10 s: deadlock\n");
            std::abort();
        }
    });
    // Reset before the worker starts, so the loop below cannot pick up an old handle.
    workerQueue = 0;
    TID tid = RtBeginThread(SendingWorker, 65536, nullptr);
    ASSERT_NE(tid, 0u);
    while (workerQueue == 0) std::this_thread::yield();
    WinPostQueueMsg(workerQueue, WM_QUIT, nullptr, nullptr);
    // The wait has to answer sent messages while it lasts: the worker cannot end before its send
    // returns, and this thread does not go on before the worker ends.
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    done = true;
    watchdog.join();
    EXPECT_TRUE(workerAnswered) << "the interface thread answered the worker's message";
    WinDestroyWindow(shutdownTarget);
}
