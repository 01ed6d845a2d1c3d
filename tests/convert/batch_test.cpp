// Several files at once: the items start in the order asked for, the reports come in the order
// of the items, and a worker that dies fails its item.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>
#include "tests/common/scratch_dir.h"
#include "tools/convert/batch.h"

namespace {

// Each item appends its number to the log as it starts, then takes a while.
std::function<bool(size_t, std::string*)> LoggingWork(const std::string& strLog) {
    return [strLog](size_t i, std::string* pstrReport) {
        const int fd = open(strLog.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        const char ch = char('0' + i);
        EXPECT_EQ(write(fd, &ch, 1), 1);
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        *pstrReport = "item " + std::to_string(i) + "\n";
        return i != 2;
    };
}

std::string ReadAll(const std::string& strPath) {
    std::ifstream in(strPath);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RunInOrder, StartsInTheGivenOrderAndReportsInItemOrder) {
    const ScratchDir dir;
    const std::string strLog = dir.File("started");
    std::string strEmitted;
    const bool fAllOk = RunInOrder(5, 2, {4, 3, 0, 1, 2}, LoggingWork(strLog),
                                   [&](const std::string& str) { strEmitted += str; });
    EXPECT_FALSE(fAllOk);   // item 2 failed
    EXPECT_EQ(strEmitted, "item 0\nitem 1\nitem 2\nitem 3\nitem 4\n");
    const std::string strStarted = ReadAll(strLog);
    ASSERT_EQ(strStarted.size(), 5u);
    // Two workers: the first two of the order start first, the last one last.
    EXPECT_NE(strStarted.substr(0, 2).find('4'), std::string::npos) << strStarted;
    EXPECT_NE(strStarted.substr(0, 2).find('3'), std::string::npos) << strStarted;
    EXPECT_EQ(strStarted.back(), '2') << strStarted;
}

TEST(RunInOrder, WithoutAnOrderItemsStartInTheirOwnOrder) {
    const ScratchDir dir;
    const std::string strLog = dir.File("started");
    std::string strEmitted;
    RunInOrder(4, 3, {}, LoggingWork(strLog), [&](const std::string& str) { strEmitted += str; });
    EXPECT_EQ(strEmitted, "item 0\nitem 1\nitem 2\nitem 3\n");
    EXPECT_EQ(ReadAll(strLog).back(), '3');
}

TEST(RunInOrder, AWorkerThatDiesFailsItsItemOnly) {
    std::string strEmitted;
    const bool fAllOk = RunInOrder(3, 2, {1, 0, 2},
                                   [](size_t i, std::string* pstrReport) {
                                       if (i == 1) raise(SIGKILL);
                                       *pstrReport = "item " + std::to_string(i) + "\n";
                                       return true;
                                   },
                                   [&](const std::string& str) { strEmitted += str; });
    EXPECT_FALSE(fAllOk);
    EXPECT_NE(strEmitted.find("item 0\n"), std::string::npos) << strEmitted;
    EXPECT_NE(strEmitted.find("input 2 of 3: the worker process converting it was killed by signal 9"), std::string::npos)
        << strEmitted;
    EXPECT_NE(strEmitted.find("item 2\n"), std::string::npos) << strEmitted;
}

}  // namespace
