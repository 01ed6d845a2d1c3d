// Sorted runs kept like the digits of a binary counter: each name takes part in about as many
// merges as there are doublings of the list, and the last merges are few and long.
#include "utility/name_runs.h"

#include <strings.h>

#include <algorithm>

namespace {
bool ComesFirst(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }
}  // namespace

void NameRuns::MergeLastTwo() {
    auto middle = names.begin() + static_cast<std::ptrdiff_t>(runStarts.back());
    runStarts.pop_back();
    std::inplace_merge(names.begin() + static_cast<std::ptrdiff_t>(runStarts.back()), middle, names.end(), ComesFirst);
}

void NameRuns::EndRun() {
    if (cInRuns == names.size()) return;
    std::sort(names.begin() + static_cast<std::ptrdiff_t>(cInRuns), names.end(), ComesFirst);
    runStarts.push_back(cInRuns);
    cInRuns = names.size();
    while (runStarts.size() >= 2 && cInRuns - runStarts.back() >= runStarts.back() - runStarts[runStarts.size() - 2])
        MergeLastTwo();
}

const std::vector<std::string>& NameRuns::Sorted() {
    EndRun();
    while (runStarts.size() >= 2) MergeLastTwo();
    return names;
}

void NameRuns::Clear() {
    names.clear();
    runStarts.clear();
    cInRuns = 0;
}
