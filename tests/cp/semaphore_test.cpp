/*
 * Steps event semaphores through create, post, reset, wait and close, and checks the result code
 * at each point, so the order of the calls is part of what is tested. One test works across two
 * threads that share a WaitArgs: the new thread stores its kernel id and then waits, while the
 * test polls that thread's state until it sleeps. Only then does it try to close the semaphore and
 * post it. The thread is waited for before the semaphore is closed and the shared record goes out
 * of scope.
 */
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

TEST(EventSemaphores, PostResetAndWaitFollowTheCounts) {
    HEV hev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    EXPECT_EQ(DosWaitEventSem(hev, 20), ERROR_TIMEOUT);
    // Starts at 9 so that the 0 checked below must have been written by the call, even though the
    // call reports an error.
    ULONG cPosts = 9;
    EXPECT_EQ(DosResetEventSem(hev, &cPosts), ERROR_ALREADY_RESET);
    EXPECT_EQ(cPosts, 0u);
    EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
    // The second post reports that the semaphore is already posted but is still counted, which is
    // why the reset below returns 2.
    EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev, 0), NO_ERROR);   // stays posted until reset
    ASSERT_EQ(DosResetEventSem(hev, &cPosts), NO_ERROR);
    EXPECT_EQ(cPosts, 2u);
    EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
    // After the close the handle is dead for posting and for closing alike.
    EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseEventSem(hev), ERROR_INVALID_HANDLE);
}

TEST(EventSemaphores, NamesAreCheckedAndUnique) {
    HEV hev1 = 0, hev2 = 0;
    EXPECT_EQ(DosCreateEventSem("NOPREFIX", &hev1, 0, FALSE), ERROR_INVALID_NAME);
    ASSERT_EQ(DosCreateEventSem("\\SEM32\\LUMIVANE\\TEST", &hev1, DC_SEM_SHARED, TRUE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev1, 0), NO_ERROR);   // created posted
    // Differs from the open semaphore's name in case only and still counts as the same name.
    EXPECT_EQ(DosCreateEventSem("\\sem32\\lumivane\\test", &hev2, 0, FALSE), ERROR_DUPLICATE_NAME);
    // A null name is accepted elsewhere in these tests, so it is the flags argument that is
    // refused here.
    EXPECT_EQ(DosCreateEventSem(nullptr, &hev2, 0x100, FALSE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCloseEventSem(hev1), NO_ERROR);
}

// Lives on the test's stack while another thread uses it, so that thread must end before the test
// returns. hev is set before the thread starts and needs no atomic; rc stays -1 until the wait has
// returned.
struct WaitArgs {
    HEV hev;
    std::atomic<int> rc{-1};
    std::atomic<pid_t> tidKernel{0};   // set just before the thread starts to wait
};

void WaitForPost(void* pv) {
    auto* p = static_cast<WaitArgs*>(pv);
    p->tidKernel = pid_t(syscall(SYS_gettid));
    p->rc = int(DosWaitEventSem(p->hev, SEM_INDEFINITE_WAIT));
}

// The scheduler state of one of this process's threads ('R' running, 'S' sleeping, ...).
char ThreadState(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string strStat((std::istreambuf_iterator<char>(in)), {});
    // The second field is the thread's name in parentheses and may itself contain spaces or
    // parentheses, so the search runs from the end. In "12 (a) b) S 1" the last parenthesis is
    // followed by a space and then the state S. A file that is missing or too short gives '?'.
    const size_t iParen = strStat.rfind(')');
    return iParen == std::string::npos || iParen + 2 >= strStat.size() ? '?' : strStat[iParen + 2];
}

// Once the thread has said it is about to wait, the only place where it can sleep is inside
// DosWaitEventSem: wait for that rather than for a guessed time.
bool WaitUntilAsleep(const WaitArgs& args) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t tid = args.tidKernel.load();
        if (tid != 0 && ThreadState(tid) == 'S') return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(EventSemaphores, PostWakesAWaitingThreadAndBusySemaphoreStaysOpen) {
    WaitArgs args;
    ASSERT_EQ(DosCreateEventSem(nullptr, &args.hev, 0, FALSE), NO_ERROR);
    TID tid = RtBeginThread(WaitForPost, 16384, &args);
    ASSERT_NE(tid, TID(-1));
    ASSERT_TRUE(WaitUntilAsleep(args)) << "the thread never started to wait";
    EXPECT_EQ(args.rc.load(), -1);
    // Closing is refused while a thread sleeps on the semaphore, and the handle stays usable for
    // the post that follows.
    EXPECT_EQ(DosCloseEventSem(args.hev), ERROR_SEM_BUSY);
    ASSERT_EQ(DosPostEventSem(args.hev), NO_ERROR);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(args.rc.load(), int(NO_ERROR));
    EXPECT_EQ(DosCloseEventSem(args.hev), NO_ERROR);
}

}  // namespace
