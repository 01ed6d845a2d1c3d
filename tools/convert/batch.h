// Work on many files at once whose report reads as if done one after another.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Runs work(i, &report) for every i below cItems in up to cJobs worker processes (in this one
// for a single job), and hands each report to emit in the order of i, as soon as it and all
// reports before it are complete. Returns true when every call of work returned true; an item
// whose worker died fails with a report that says so. With several workers the items start in
// the order startOrder gives (a permutation of 0 .. cItems - 1; empty: in the order of i).
bool RunInOrder(size_t cItems, unsigned cJobs, const std::vector<size_t>& startOrder,
                const std::function<bool(size_t, std::string*)>& work,
                const std::function<void(const std::string&)>& emit);

// The number of processors this process may run on.
unsigned ProcessorCount();
