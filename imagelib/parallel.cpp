// ForEachRange: one contiguous range per thread, the calling thread taking the first.
#include "imagelib/parallel.h"
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many bytes per thread, starting a thread costs more than it saves.
constexpr size_t cbPerThread = size_t(2) << 20;

std::atomic<unsigned> cThreadLimit{0};

unsigned ThreadsFor(ULONG cItems, ULONG cGrain, size_t cbWork) {
    static const unsigned cCores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned cLimit = cThreadLimit.load(std::memory_order_relaxed);
    size_t cThreads = std::min<size_t>({cbWork / cbPerThread, cCores, MAX_PASS_THREADS});
    if (cLimit != 0) cThreads = std::min<size_t>(cThreads, cLimit);
    const size_t cGrains = (cItems + cGrain - 1) / cGrain;
    return (unsigned)std::max<size_t>(1, std::min(cThreads, cGrains));
}

}  // namespace

void LimitPassThreads(unsigned cThreads) { cThreadLimit.store(cThreads, std::memory_order_relaxed); }

void ForEachRange(ULONG cItems, ULONG cGrain, size_t cbWork, const std::function<void(ULONG, ULONG)>& work) {
    if (cItems == 0) return;
    cGrain = std::max<ULONG>(cGrain, 1);
    const unsigned cThreads = ThreadsFor(cItems, cGrain, cbWork);
    // Whole grains per range, spread as evenly as they go.
    const size_t cGrains = (cItems + cGrain - 1) / cGrain;
    auto rangeStart = [&](unsigned i) { return (ULONG)std::min<size_t>(cGrains * i / cThreads * cGrain, cItems); };
    std::vector<std::thread> helpers;
    helpers.reserve(cThreads - 1);
    unsigned iRun = 1;   // ranges from here on are run by the caller when no thread starts
    for (; iRun < cThreads; ++iRun) {
        try {
            helpers.emplace_back(work, rangeStart(iRun), rangeStart(iRun + 1));
        } catch (const std::system_error&) {
            break;
        }
    }
    work(rangeStart(0), rangeStart(1));
    for (unsigned i = iRun; i < cThreads; ++i) work(rangeStart(i), rangeStart(i + 1));
    for (std::thread& t : helpers) t.join();
}
