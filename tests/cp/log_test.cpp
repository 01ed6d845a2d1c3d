/*
 * Runs the logging sequence in a child process: open the log, write the version header, duplicate
 * the handle onto handle 2, then report a failed assertion. The parent waits for the child to die
 * by SIGABRT and reads the file back.
 */
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The diagnostic log: a file opened as the program opens it and put in place of standard
// error; a failed check's report must arrive there.
TEST(DiagnosticLog, AssertionReportReachesTheFileReplacingStandardError) {
    std::string scratchDir = testing::TempDir() + "cp-log-XXXXXX";   // $TMPDIR of the run
    char* szDir = scratchDir.data();
    ASSERT_NE(mkdtemp(szDir), nullptr);
    std::string log = std::string(szDir) + "/LUMIVANE.LOG";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        HFILE hf;
        ULONG ulAction;
        if (DosOpen(log.c_str(), &hf, &ulAction, 0, FILE_NORMAL, 0x12,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
            _exit(10);
        char szHeader[128];
        ULONG cb = ULONG(RtVersion(szHeader));
        if (DosWrite(hf, szHeader, cb, &cb) != NO_ERROR) _exit(11);
        // Handle 2 is passed in as the wanted target and must come back unchanged.
        HFILE hfError = 2;
        if (DosDupHandle(hf, &hfError) != NO_ERROR || hfError != 2) _exit(12);
        RtAssertFail("pMaster->cLocks != 0", "history.cpp", 321);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // A search limited to position 0 makes this a prefix test.
    EXPECT_EQ(s.rfind("MORLANE0  1.00", 0), 0u) << s;
    EXPECT_NE(s.find("\r\nAssertion failed: pMaster->cLocks != 0, file history.cpp, line 321\r\n"), std::string::npos) << s;
    std::remove(log.c_str());
    rmdir(szDir);
}

}  // namespace
