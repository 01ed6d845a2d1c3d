// Splitting a pass over a large picture across the processor's cores. The threads are started
// and joined inside the call, so callers see an ordinary function that returns when all of the
// work is done; small work runs on the calling thread alone.
#pragma once
#include <cstddef>
#include <functional>
#include "platform/cp/cpdefs.h"

// The most ranges a pass is split into: memory bandwidth, not the core count, bounds these
// passes, and more threads would only add their starts.
constexpr unsigned MAX_PASS_THREADS = 8;

// Runs work(first, last) over consecutive ranges that cover 0 to cItems - 1, each range a
// multiple of cGrain items (the last one excepted). cbWork is the number of bytes the whole pass
// touches; it decides how many threads repay their start. The ranges run concurrently, so work
// must write only what belongs to its own range.
void ForEachRange(ULONG cItems, ULONG cGrain, size_t cbWork, const std::function<void(ULONG, ULONG)>& work);

// How many ranges ForEachRange makes of a pass of cbWork bytes (of at least as many items), for
// callers whose per-range work is dearer than their serial work and pays only when split widely.
unsigned PassRangesFor(size_t cbWork);

// The most threads a pass may use: 0 (the default) as many as the processor has, 1 none beside
// the caller's. Lets tests and benchmarks reach both the parallel and the serial path.
void LimitPassThreads(unsigned cThreads);
