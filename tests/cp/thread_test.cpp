/*
 * Starts threads through the runtime and checks waiting for them, their stack size and their
 * priority. A Gate keeps a thread alive for as long as a test needs it: the thread records its
 * kernel id, sleeps on the event and counts itself done once the test posts. Since the Gate is a
 * local of the test, its threads are waited for before the event is closed. Another test lets two
 * waiters compete for threads that end at once and compares the ids collected with the ids
 * started.
 */
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <cstring>

namespace {

struct Gate {
    HEV hevGo = 0;
    std::atomic<int> cDone{0};
    // Stays 0 until the thread runs; a test that needs the id for host calls has to poll for it.
    std::atomic<long> lKernelId{0};
};

void WaitAtGate(void* pv) {
    auto* p = static_cast<Gate*>(pv);
    p->lKernelId = long(syscall(SYS_gettid));
    DosWaitEventSem(p->hevGo, SEM_INDEFINITE_WAIT);
    ++p->cDone;
}

// Uses most of a small requested stack: the runtime must give enough.
void UseStack(void* pv) {
    // 200 KiB is far more than the 16384 bytes the test asks for, so this only works if the
    // runtime raises small requests.
    volatile char ach[200 * 1024];
    std::memset(const_cast<char*>(ach), 1, sizeof ach);
    // Every byte was set to 1, so this adds exactly 1 and shows that the thread got through the
    // whole function.
    static_cast<std::atomic<int>*>(pv)->fetch_add(ach[1000]);
}

TEST(Threads, WaitForOneOrAnyAndUnknownIds) {
    Gate gate;
    ASSERT_EQ(DosCreateEventSem(nullptr, &gate.hevGo, 0, FALSE), NO_ERROR);
    TID tid1 = RtBeginThread(WaitAtGate, 16384, &gate);
    TID tid2 = RtBeginThread(WaitAtGate, 65536, &gate);
    ASSERT_NE(tid1, TID(-1));
    ASSERT_NE(tid2, TID(-1));
    EXPECT_NE(tid1, tid2);
    EXPECT_GT(tid1, 1u);
    // The call writes the id of the ended thread through the pointer, so a copy is passed and tid1
    // keeps its value for later checks.
    TID tid = tid1;
    EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    DosPostEventSem(gate.hevGo);
    // Collecting tid2 by name first leaves tid1 as the only candidate for the wait for any thread,
    // whichever of the two ends first.
    tid = tid2;
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(tid, tid2);
    tid = 0;   // any thread
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(tid, tid1);
    EXPECT_EQ(gate.cDone.load(), 2);
    tid = tid1;
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), ERROR_INVALID_THREADID);   // already waited for
    tid = 12345;
    EXPECT_EQ(DosWaitThread(&tid, DCWW_NOWAIT), ERROR_INVALID_THREADID);
    // The id is unknown too, but the bad option is what gets reported.
    EXPECT_EQ(DosWaitThread(&tid, 7), ERROR_INVALID_PARAMETER);
    DosCloseEventSem(gate.hevGo);
}

void Nothing(void*) {}

// Two waiters take ended threads while more are being started; an empty table between two
// starts answers ERROR_INVALID_THREADID, after which the waiter simply asks again.
TEST(Threads, ShortThreadsAreEachWaitedForOnceByConcurrentWaiters) {
    constexpr size_t kThreads = 64;
    std::mutex lock;
    // Both sets are touched only under lock while the waiters run.
    std::set<TID> started, ended;
    std::atomic<int> cBadResults{0};
    std::atomic<bool> fAllStarted{false};
    auto waitAny = [&] {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                // Without the flag a waiter would leave at once, as both sets start empty. A
                // thread can also be collected before its id is entered in started, so the sizes
                // mean something only once the starting loop is over.
                if (fAllStarted && ended.size() == started.size()) return;
            }
            TID tid = 0;
            APIRET rc = DosWaitThread(&tid, DCWW_WAIT);
            if (rc == ERROR_INVALID_THREADID) {
                DosSleep(0);
                continue;
            }
            if (rc != NO_ERROR) ++cBadResults;
            std::lock_guard<std::mutex> guard(lock);
            if (!ended.insert(tid).second) ++cBadResults;   // waited for twice
        }
    };
    // The waiters run before the first thread is started, so they can meet the empty table.
    std::thread waiter1(waitAny), waiter2(waitAny);
    for (size_t i = 0; i < kThreads; ++i) {
        TID tid = RtBeginThread(Nothing, 16384, nullptr);
        EXPECT_NE(tid, TID(-1));
        // Leaves the loop instead of the test: the flag below must still be set and both waiters
        // joined.
        if (tid == TID(-1)) break;
        std::lock_guard<std::mutex> guard(lock);
        // A repeated id fails here even if its first thread has already been collected.
        EXPECT_TRUE(started.insert(tid).second);
    }
    fAllStarted = true;
    waiter1.join();
    waiter2.join();
    EXPECT_EQ(cBadResults.load(), 0);
    EXPECT_EQ(ended, started);
    EXPECT_EQ(started.size(), kThreads);
}

TEST(Threads, SmallRequestedStackStillRunsLibraryCode) {
    std::atomic<int> c{0};
    TID tid = RtBeginThread(UseStack, 16384, &c);
    ASSERT_NE(tid, TID(-1));
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(c.load(), 1);
    // A missing thread function is refused with the same value that reports a failed start.
    EXPECT_EQ(RtBeginThread(nullptr, 16384, nullptr), TID(-1));
}

TEST(Threads, PriorityOfAThreadChangesItsNiceValueAndChecksArguments) {
    Gate gate;
    ASSERT_EQ(DosCreateEventSem(nullptr, &gate.hevGo, 0, FALSE), NO_ERROR);
    TID tid = RtBeginThread(WaitAtGate, 16384, &gate);
    ASSERT_NE(tid, TID(-1));
    // The thread may not have run yet, so the priority has to take effect even this early.
    ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 0, tid), NO_ERROR);
    while (gate.lKernelId.load() == 0) DosSleep(1);
    // On Linux this call accepts a kernel thread id and then concerns that thread alone; 19 is the
    // weakest nice value.
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gate.lKernelId.load())), 19);
    // Raising the calling thread one step succeeds even where the host refuses it.
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 1, 0), NO_ERROR);
    // The largest step allowed is 31, so 32 is the first one out of range.
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 32, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, 9, 0, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_NOCHANGE, 0, 54321), ERROR_INVALID_THREADID);
    DosPostEventSem(gate.hevGo);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    DosCloseEventSem(gate.hevGo);
    // Puts the calling thread back to nice value 0 in case the raise above took effect, so that
    // later tests run unchanged.
    setpriority(PRIO_PROCESS, 0, 0);
}

}  // namespace
