// The print server's queue list and which queue is the user's default: the environment, the
// user's lpoptions over the machine's, else the server's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/pm/spool.h"
#include "tests/print/server.h"

namespace {
// Checks what ListServerQueues reports against a live print server: the PDF queue with its model,
// and which queue carries the default mark. For the default, a second queue is added and HOME and
// CUPS_SERVERROOT are pointed at scratch folders; each case then sets LPDEST, PRINTER and the two
// lpoptions files before the list is fetched anew. The environment belongs to the whole process,
// so every change to it is undone when its scope ends.
constexpr char kSecond[] = "LvSecondQueue";

// Sets a variable for the life of the object and puts the old value back.
class ScopedVariable {
public:
    // The old value is copied before the change, since setenv may invalidate what getenv returned.
    // No value means the variable is removed, which is not the same as setting it empty.
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

std::string Folder(const std::string& name) {
    const std::string path = testing::TempDir() + "queues_" + std::to_string(getpid()) + "_" + name;
    mkdir(path.c_str(), 0700);
    return path;
}

// An lpoptions file in the folder (under .cups when it stands for a home), or none.
void WriteOptions(const std::string& folder, const std::string& text) {
    // Removing first keeps one case's file from reaching the next, and makes empty text mean no
    // file at all.
    std::remove((folder + "/lpoptions").c_str());
    if (!text.empty()) std::ofstream(folder + "/lpoptions") << text;
}

// Empty when no queue is marked. The loop runs on after a match so that a second default is
// noticed.
std::string DefaultQueue() {
    std::string name;
    for (const pm::ServerQueue& q : pm::ListServerQueues())
        if (q.isDefault) {
            EXPECT_TRUE(name.empty()) << "two defaults: " << name << " and " << q.name;
            name = q.name;
        }
    return name;
}
}  // namespace

TEST(QueueList, TheServersQueuesWithTheirModels) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    const std::vector<pm::ServerQueue> queues = pm::ListServerQueues();
    const auto pdf = std::find_if(queues.begin(), queues.end(), [](const auto& q) { return q.name == kPdfQueue; });
    ASSERT_NE(pdf, queues.end());
    EXPECT_NE(pdf->model.find("PDF"), std::string::npos) << pdf->model;
    EXPECT_FALSE(pdf->info.empty());
}

TEST(QueueList, TheUsersDefaultComesBeforeTheServers) {
    if (!ServerIsTheRunsOwn()) GTEST_SKIP() << "queues are added only on the test run's own print server";
    // Made before the variables below are changed and destroyed after they are put back, so both
    // lpadmin calls run with the original environment.
    ScratchQueue second(kSecond);
    ASSERT_TRUE(second.Made());
    const std::string home = Folder("home"), root = Folder("root");
    // WriteOptions creates files but no folders, so .cups has to exist before the first case.
    mkdir((home + "/.cups").c_str(), 0700);
    ScopedVariable homeVariable("HOME", home), rootVariable("CUPS_SERVERROOT", root);
    struct Case {
        const char* what;
        std::optional<std::string> lpdest, printer;
        std::string rootOptions, userOptions, expected;
    };
    const std::string other = std::string("Default ") + kSecond + "\n";
    // An LPDEST that matches no queue leaves no default at all; it does not fall back to the
    // server's.
    const Case cases[] = {
        {"nothing chosen: the server's", {}, {}, "", "", kPdfQueue},
        {"LPDEST, in any case", "lvsecondqueue", {}, "", "", kSecond},
        {"LPDEST naming no queue", "NoSuchQueue", {}, "", "", ""},
        {"PRINTER", {}, kSecond, "", "", kSecond},
        {"PRINTER lp is none", {}, "lp", "", "", kPdfQueue},
        {"LPDEST before PRINTER", kPdfQueue, kSecond, "", "", kPdfQueue},
        {"the machine's lpoptions", {}, {}, "Dest PDF media=a4\n" + other, "", kSecond},
        {"the user's lpoptions over the machine's", {}, {}, other, "Default PDF\n", kPdfQueue},
        {"the environment over lpoptions", kPdfQueue, {}, "", other, kPdfQueue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are set or removed in every case, so values from the caller's environment or the
        // previous case cannot decide the result.
        ScopedVariable lpdest("LPDEST", c.lpdest), printer("PRINTER", c.printer);
        WriteOptions(root, c.rootOptions);
        WriteOptions(home + "/.cups", c.userOptions);
        EXPECT_EQ(DefaultQueue(), c.expected);
    }
    WriteOptions(root, "");
    WriteOptions(home + "/.cups", "");
}
