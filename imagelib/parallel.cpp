// ForEachRange: the ranges go to whichever thread is free to take the next one, the calling
// thread among them. On a busy machine a helper may start late or not at all; the caller then
// takes its ranges itself and never waits for a thread that has not begun, so a pass is never
// much slower than the serial one.
#include "imagelib/parallel.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Below this many bytes per thread, starting a thread costs more than it saves.
constexpr size_t cbPerThread = size_t(2) << 20;

std::atomic<unsigned> cThreadLimit{0};

unsigned ThreadsFor(size_t cbWork) {
    static const unsigned cCores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned cLimit = cThreadLimit.load(std::memory_order_relaxed);
    size_t cThreads = std::min<size_t>({cbWork / cbPerThread, cCores, MAX_PASS_THREADS});
    if (cLimit != 0) cThreads = std::min<size_t>(cThreads, cLimit);
    return (unsigned)std::max<size_t>(1, cThreads);
}

// One pass: its ranges, the next one to take and how many are done. Helpers hold it too, so a
// helper that starts after the pass has ended finds nothing left and touches nothing else.
struct Pass {
    std::function<void(ULONG, ULONG)> work;
    std::vector<ULONG> starts;   // range i is starts[i] to starts[i + 1]
    std::atomic<unsigned> iNext{0}, cDone{0};
    std::mutex lock;
    std::condition_variable done;

    unsigned RangeCount() const { return unsigned(starts.size() - 1); }

    void TakeRanges() {
        for (unsigned i; (i = iNext.fetch_add(1)) < RangeCount();) {
            work(starts[i], starts[i + 1]);
            if (cDone.fetch_add(1) + 1 == RangeCount()) {
                std::lock_guard<std::mutex> guard(lock);
                done.notify_one();
            }
        }
    }
};

}  // namespace

unsigned PassRangesFor(size_t cbWork) { return ThreadsFor(cbWork); }

void LimitPassThreads(unsigned cThreads) { cThreadLimit.store(cThreads, std::memory_order_relaxed); }

void ForEachRange(ULONG cItems, ULONG cGrain, size_t cbWork, const std::function<void(ULONG, ULONG)>& work) {
    if (cItems == 0) return;
    cGrain = std::max<ULONG>(cGrain, 1);
    const size_t cGrains = (cItems + cGrain - 1) / cGrain;
    const unsigned cRanges = (unsigned)std::min<size_t>(ThreadsFor(cbWork), cGrains);
    if (cRanges == 1) return work(0, cItems);
    auto pass = std::make_shared<Pass>();
    pass->work = work;
    // Whole grains per range, spread as evenly as they go.
    for (unsigned i = 0; i <= cRanges; ++i)
        pass->starts.push_back((ULONG)std::min<size_t>(cGrains * i / cRanges * cGrain, cItems));
    for (unsigned i = 1; i < cRanges; ++i) {
        try {
            std::thread([pass] { pass->TakeRanges(); }).detach();
        } catch (const std::system_error&) {
            break;   // the ranges are taken by the threads there are
        }
    }
    pass->TakeRanges();
    std::unique_lock<std::mutex> guard(pass->lock);
    pass->done.wait(guard, [&] { return pass->cDone.load() == pass->RangeCount(); });
}
