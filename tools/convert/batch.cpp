#include "tools/convert/batch.h"
#include <sched.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The reports so far, and which of them are complete.
struct Reports {
    std::mutex lock;
    std::condition_variable ready;
    std::vector<std::string> texts;
    std::vector<char> afDone;
    bool fAllOk = true;
};

void Work(Reports* preports, std::atomic<size_t>* piNext, const std::function<bool(size_t, std::string*)>& work) {
    for (size_t i = piNext->fetch_add(1); i < preports->texts.size(); i = piNext->fetch_add(1)) {
        std::string strReport;
        const bool fOk = work(i, &strReport);
        std::lock_guard<std::mutex> guard(preports->lock);
        preports->texts[i] = std::move(strReport);
        preports->afDone[i] = 1;
        preports->fAllOk = preports->fAllOk && fOk;
        preports->ready.notify_one();
    }
}

}  // namespace

bool RunInOrder(size_t cItems, unsigned cJobs, const std::function<bool(size_t, std::string*)>& work,
                const std::function<void(const std::string&)>& emit) {
    if (cJobs <= 1 || cItems <= 1) {
        bool fAllOk = true;
        for (size_t i = 0; i < cItems; i++) {
            std::string strReport;
            fAllOk = work(i, &strReport) && fAllOk;
            emit(strReport);
        }
        return fAllOk;
    }
    Reports reports;
    reports.texts.resize(cItems);
    reports.afDone.resize(cItems);
    std::atomic<size_t> iNext{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < std::min<size_t>(cJobs, cItems); t++) threads.emplace_back(Work, &reports, &iNext, std::cref(work));
    for (size_t i = 0; i < cItems; i++) {
        std::string strReport;
        {
            std::unique_lock<std::mutex> guard(reports.lock);
            reports.ready.wait(guard, [&] { return reports.afDone[i] != 0; });
            strReport = std::move(reports.texts[i]);
        }
        emit(strReport);
    }
    for (std::thread& thread : threads) thread.join();
    return reports.fAllOk;
}

unsigned ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}
