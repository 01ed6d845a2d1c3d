// A folder for a test's scratch files under the run's temporary folder ($TMPDIR through
// testing::TempDir()), removed with everything in it when the test is done.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir() {
        std::string strPattern = testing::TempDir() + "lumivane-XXXXXX";
        if (mkdtemp(strPattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder under " << testing::TempDir();
            return;
        }
        strPath_ = strPattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!strPath_.empty()) std::filesystem::remove_all(strPath_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return strPath_; }
    std::string File(const std::string& strName) const { return strPath_ + "/" + strName; }
    // The names of what the folder holds, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(strPath_, ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string strPath_;
};
