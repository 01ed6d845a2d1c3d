// The system profile's print queues come from the real print server.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/runtime.h"
#include "utility/morlane1.h"

namespace {
bool ServerAnswers() {
    // Blocking connection with a limit of 3000 milliseconds, so an absent server delays a test
    // only briefly before it is skipped.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
    if (http == nullptr) return false;
    httpClose(http);
    return true;
}

// Leaves *pDefault untouched when no queue is marked as default, so the caller's empty string then
// means none.
std::set<std::string> ServerQueues(std::string* pDefault) {
    std::set<std::string> names;
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        // An instance is a saved set of options for a queue that is listed under the same name.
        if (dests[i].instance) continue;
        names.insert(dests[i].name);
        if (dests[i].is_default) *pDefault = dests[i].name;
    }
    cupsFreeDests(n, dests);
    return names;
}
}  // namespace

TEST(PrintServer, QueueListComesFromTheServer) {
    if (!ServerAnswers()) GTEST_SKIP() << "no print server answers at " << cupsServer();
    std::string serverDefault;
    std::set<std::string> expected = ServerQueues(&serverDefault);
    // Must come before the profile is read, so that the list reflects the server's present queues.
    PrfRefreshPrintQueues();
    char list[8192];
    ULONG cb = sizeof list;
    std::set<std::string> hosts;
    if (PrfQueryProfileData(HINI_SYSTEMPROFILE, "PM_SPOOLER_QUEUE", nullptr, list, &cb)) {
        // The names lie end to end, each with its terminator, and an empty name ends the list:
        // after "PDF" the pointer moves on 4 bytes.
        for (const char* p = list; *p; p += std::strlen(p) + 1) {
            EXPECT_LT(std::strlen(p), static_cast<size_t>(CCHMAXQUEUENAME - 1)) << p;
            char host[256];
            // Profile names need not equal the server's, so each is translated back before the
            // sets are compared.
            ASSERT_TRUE(SplQueryQueueHostName(p, host, sizeof host)) << p;
            hosts.insert(host);
        }
    }
    EXPECT_EQ(hosts, expected);
    char queue[CCHMAXQUEUENAME];
    ASSERT_EQ(GETPRINTQUEUEDEFAULT(queue), serverDefault.empty() ? FALSE : TRUE);
    if (!serverDefault.empty()) {
        char host[256];
        ASSERT_TRUE(SplQueryQueueHostName(queue, host, sizeof host));
        EXPECT_EQ(host, serverDefault);
    }
}

TEST(PrintServer, DetailsOfThePdfQueue) {
    if (!ServerAnswers()) GTEST_SKIP() << "no print server answers at " << cupsServer();
    std::string unused;
    if (ServerQueues(&unused).count("PDF") == 0) GTEST_SKIP() << "the print server has no queue PDF";
    char driver[CCHMAXDRIVERNAME], model[CCHMAXDEVICEMODEL];
    PDRIVDATA pdd = nullptr;
    ASSERT_TRUE(GETPRINTQUEUEDETAILS("PDF", driver, model, &pdd));
    EXPECT_STREQ(driver, "CUPS");
    EXPECT_NE(std::string(model).find("PDF"), std::string::npos) << model;
    ASSERT_NE(pdd, nullptr);
    // The 4 bytes are the three letters of "PDF" and the terminator.
    EXPECT_EQ(static_cast<size_t>(pdd->cb), offsetof(DRIVDATA, abGeneralData) + 4);
    EXPECT_STREQ(pdd->abGeneralData, "PDF");
    // The details come from the runtime's heap and belong to the caller, who must release them
    // there.
    RTFREE(pdd);
}
