// Names gathered in sorted runs as they arrive and merged as the runs grow, so that sorting a
// folder of many thousand files is spread over the listing instead of delaying its end.
#pragma once

#include <string>
#include <vector>

class NameRuns {
public:
    void Add(const char* pszName) { names.emplace_back(pszName); }
    // Sorts the names added since the last run; a run as long as the one before it joins it.
    void EndRun();
    // Every name, in order without regard to case.
    const std::vector<std::string>& Sorted();
    size_t Count() const { return names.size(); }
    void Clear();

private:
    void MergeLastTwo();
    std::vector<std::string> names;
    std::vector<size_t> runStarts;   // where each sorted run begins
    size_t cInRuns = 0;              // the names behind these have not been sorted yet
};
