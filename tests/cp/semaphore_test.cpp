#include "platform/cp/cp.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(EventSemaphores, PostResetAndWaitFollowTheCounts) {
    HEV hev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), ERROR_TIMEOUT);
    EXPECT_EQ(DosWaitEventSem(hev, 20), ERROR_TIMEOUT);
    ULONG cPosts = 9;
    EXPECT_EQ(DosResetEventSem(hev, &cPosts), ERROR_ALREADY_RESET);
    EXPECT_EQ(cPosts, 0u);
    EXPECT_EQ(DosPostEventSem(hev), NO_ERROR);
    EXPECT_EQ(DosPostEventSem(hev), ERROR_ALREADY_POSTED);
    EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev, 0), NO_ERROR);   // stays posted until reset
    ASSERT_EQ(DosResetEventSem(hev, &cPosts), NO_ERROR);
    EXPECT_EQ(cPosts, 2u);
    EXPECT_EQ(DosCloseEventSem(hev), NO_ERROR);
    EXPECT_EQ(DosPostEventSem(hev), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCloseEventSem(hev), ERROR_INVALID_HANDLE);
}

TEST(EventSemaphores, NamesAreCheckedAndUnique) {
    HEV hev1 = 0, hev2 = 0;
    EXPECT_EQ(DosCreateEventSem("NOPREFIX", &hev1, 0, FALSE), ERROR_INVALID_NAME);
    ASSERT_EQ(DosCreateEventSem("\\SEM32\\LUMIVANE\\TEST", &hev1, DC_SEM_SHARED, TRUE), NO_ERROR);
    EXPECT_EQ(DosWaitEventSem(hev1, 0), NO_ERROR);   // created posted
    EXPECT_EQ(DosCreateEventSem("\\sem32\\lumivane\\test", &hev2, 0, FALSE), ERROR_DUPLICATE_NAME);
    EXPECT_EQ(DosCreateEventSem(nullptr, &hev2, 0x100, FALSE), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosCloseEventSem(hev1), NO_ERROR);
}

struct WaitArgs {
    HEV hev;
    std::atomic<int> rc{-1};
};

void WaitForPost(void* pv) {
    auto* p = static_cast<WaitArgs*>(pv);
    p->rc = int(DosWaitEventSem(p->hev, SEM_INDEFINITE_WAIT));
}

TEST(EventSemaphores, PostWakesAWaitingThreadAndBusySemaphoreStaysOpen) {
    WaitArgs args;
    ASSERT_EQ(DosCreateEventSem(nullptr, &args.hev, 0, FALSE), NO_ERROR);
    TID tid = RtBeginThread(WaitForPost, 16384, &args);
    ASSERT_NE(tid, TID(-1));
    DosSleep(30);
    EXPECT_EQ(args.rc.load(), -1);
    EXPECT_EQ(DosCloseEventSem(args.hev), ERROR_SEM_BUSY);
    ASSERT_EQ(DosPostEventSem(args.hev), NO_ERROR);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(args.rc.load(), int(NO_ERROR));
    EXPECT_EQ(DosCloseEventSem(args.hev), NO_ERROR);
}

}  // namespace
