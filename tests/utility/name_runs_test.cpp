// The file dialog's sorted runs: names added in batches of any size come out in order.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "utility/name_runs.h"

namespace {
bool ComesFirst(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

TEST(NameRuns, BatchesOfAnySizeComeOutInOrderWithoutRegardToCase) {
    std::mt19937 random(7);
    std::vector<std::string> added;
    NameRuns runs;
    for (int batch = 0; batch < 200; ++batch) {
        int cNames = static_cast<int>(random() % 40);   // empty batches and single names too
        for (int i = 0; i < cNames; ++i) {
            std::string name = (random() % 2 ? "P" : "p") + std::to_string(random() % 100000) + ".bmp";
            added.push_back(name);
            runs.Add(name.c_str());
        }
        runs.EndRun();
        if (batch == 100) {   // taken in the middle, as a refill of the list does
            const std::vector<std::string>& sorted = runs.Sorted();
            ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), ComesFirst));
            ASSERT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), added.begin(), added.end()));
        }
    }
    for (int i = 0; i < 5; ++i) runs.Add(("tail" + std::to_string(4 - i)).c_str());   // no EndRun: Sorted sorts them
    for (int i = 0; i < 5; ++i) added.push_back("tail" + std::to_string(4 - i));
    const std::vector<std::string>& sorted = runs.Sorted();
    EXPECT_EQ(runs.Count(), added.size());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), ComesFirst));
    EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), added.begin(), added.end()));
}

TEST(NameRuns, ClearStartsAgain) {
    NameRuns runs;
    for (const char* psz : {"c", "a", "b"}) runs.Add(psz);
    runs.EndRun();
    runs.Clear();
    for (const char* psz : {"z", "Y"}) runs.Add(psz);
    EXPECT_EQ(runs.Sorted(), (std::vector<std::string>{"Y", "z"}));
}
}  // namespace
