// Pieces of the window-system test mains: a scratch folder that holds the user's profile and
// runtime folder, and a run of the tests with an anchor block and a message queue.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/pm/pm.h"

// Makes <temporary folder>/<prefix>-XXXXXX and points XDG_CONFIG_HOME and XDG_RUNTIME_DIR into
// it; empty when the folder cannot be made.
inline std::string MakeScratchHome(const std::string& prefix) {
    std::string pattern = testing::TempDir() + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    std::string runtime = pattern + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    return pattern;
}

// Runs every test on this thread with an anchor block and a message queue, then removes the
// scratch folder.
inline int RunTestsWithQueue(const std::string& scratch, HAB* phab = nullptr) {
    PmSetApplication("lumivane", "lumivane");   // as the program names itself
    HAB hab = WinInitialize(0);
    if (phab) *phab = hab;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    int rc = RUN_ALL_TESTS();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::filesystem::remove_all(scratch);
    return rc;
}
