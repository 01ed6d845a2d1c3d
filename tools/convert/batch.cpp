// The work runs in worker processes rather than threads: every picture maps and unmaps memory
// objects of many megabytes, and in one process each unmapping stops every other thread for a
// flush of its address translations; separate processes scale with the cores instead. Workers
// take the next item from a counter they share, and send "started" and "done" records with
// the report through a pipe; the parent puts the reports in order.
#include "tools/convert/batch.h"
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// One record on a worker's pipe: the item, whether it is done (else just started), its result,
// and for a done item the length of the report that follows.
struct Record {
    uint32_t iItem;
    uint8_t fDone;
    uint8_t fOk;
    uint32_t cbReport;
};

bool WriteAll(int fd, const void* pv, size_t cb) {
    const char* pb = static_cast<const char*>(pv);
    while (cb > 0) {
        ssize_t n = write(fd, pb, cb);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        pb += n;
        cb -= size_t(n);
    }
    return true;
}

void SendRecord(int fd, size_t i, bool fDone, bool fOk, const std::string& strReport) {
    const Record rec{uint32_t(i), uint8_t(fDone), uint8_t(fOk), uint32_t(strReport.size())};
    std::string bytes(reinterpret_cast<const char*>(&rec), sizeof rec);
    bytes += strReport;
    WriteAll(fd, bytes.data(), bytes.size());   // the parent gone: nothing left to tell
}

[[noreturn]] void RunWorker(int fd, std::atomic<size_t>* piNext, const std::vector<size_t>& startOrder,
                            const std::function<bool(size_t, std::string*)>& work) {
    for (size_t iStart = piNext->fetch_add(1); iStart < startOrder.size(); iStart = piNext->fetch_add(1)) {
        const size_t i = startOrder[iStart];
        SendRecord(fd, i, false, false, "");
        std::string strReport;
        const bool fOk = work(i, &strReport);
        SendRecord(fd, i, true, fOk, strReport);
    }
    _exit(0);
}

// A worker as the parent sees it: its pipe, the bytes not yet taken apart, the item it works on.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    long iCurrent = -1;
};

struct Results {
    std::map<size_t, std::string> reports;   // done, not yet emitted
    bool fAllOk = true;
};

// Takes the complete records out of the worker's bytes.
void TakeRecords(Worker* pworker, Results* presults) {
    for (;;) {
        Record rec;
        if (pworker->pending.size() < sizeof rec) return;
        std::memcpy(&rec, pworker->pending.data(), sizeof rec);
        if (pworker->pending.size() < sizeof rec + rec.cbReport) return;
        if (rec.fDone) {
            presults->reports[rec.iItem] = pworker->pending.substr(sizeof rec, rec.cbReport);
            presults->fAllOk = presults->fAllOk && rec.fOk;
            pworker->iCurrent = -1;
        } else {
            pworker->iCurrent = long(rec.iItem);
        }
        pworker->pending.erase(0, sizeof rec + rec.cbReport);
    }
}

// A worker that ended while on an item: the item fails with the reason.
void ReportLostItem(Worker* pworker, size_t cItems, Results* presults) {
    int status = 0;
    waitpid(pworker->pid, &status, 0);
    if (pworker->iCurrent < 0) return;
    const std::string strWhy = WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                                   : "ended with status " + std::to_string(WEXITSTATUS(status));
    presults->reports[size_t(pworker->iCurrent)] = "lumivane-convert: input " + std::to_string(pworker->iCurrent + 1) +
                                                   " of " + std::to_string(cItems) + ": the worker process converting it " +
                                                   strWhy + "\n";
    presults->fAllOk = false;
}

// Reads one worker's pipe once; false when it has ended.
bool ReadWorker(Worker* pworker, size_t cItems, Results* presults) {
    char ach[65536];
    ssize_t n = read(pworker->fd, ach, sizeof ach);
    if (n < 0 && errno == EINTR) return true;
    if (n > 0) {
        pworker->pending.append(ach, size_t(n));
        TakeRecords(pworker, presults);
        return true;
    }
    close(pworker->fd);
    pworker->fd = -1;
    ReportLostItem(pworker, cItems, presults);
    return false;
}

// Reads what the workers send until every pipe has ended, emitting the reports in order.
bool Collect(std::vector<Worker>& workers, size_t cItems, const std::function<void(const std::string&)>& emit) {
    Results results;
    size_t iEmit = 0, cOpen = workers.size();
    std::vector<pollfd> fds(workers.size());
    while (cOpen > 0) {
        for (size_t w = 0; w < workers.size(); w++) fds[w] = pollfd{workers[w].fd, POLLIN, 0};
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return false;
        for (size_t w = 0; w < workers.size(); w++)
            if (workers[w].fd >= 0 && (fds[w].revents & (POLLIN | POLLHUP | POLLERR)) &&
                !ReadWorker(&workers[w], cItems, &results))
                cOpen--;
        for (auto it = results.reports.find(iEmit); it != results.reports.end(); it = results.reports.find(++iEmit)) {
            emit(it->second);
            results.reports.erase(it);
        }
    }
    for (; iEmit < cItems; iEmit++) {   // items no worker lived to take
        auto it = results.reports.find(iEmit);
        emit(it != results.reports.end() ? it->second
                                         : "lumivane-convert: input " + std::to_string(iEmit + 1) + " of " +
                                               std::to_string(cItems) + ": not converted, no worker process was left\n");
        results.fAllOk = false;
    }
    return results.fAllOk;
}

// Starts up to cJobs workers; fewer when the system refuses more.
std::vector<Worker> StartWorkers(unsigned cJobs, std::atomic<size_t>* piNext, const std::vector<size_t>& startOrder,
                                 const std::function<bool(size_t, std::string*)>& work) {
    std::vector<Worker> workers;
    for (unsigned w = 0; w < cJobs; w++) {
        int afd[2];
        if (pipe2(afd, O_CLOEXEC) != 0) break;
        std::fflush(nullptr);   // nothing buffered is written twice
        const pid_t pid = fork();
        if (pid == 0) {
            close(afd[0]);
            for (const Worker& other : workers) close(other.fd);
            RunWorker(afd[1], piNext, startOrder, work);
        }
        close(afd[1]);
        if (pid < 0) {
            close(afd[0]);
            break;
        }
        workers.push_back(Worker{pid, afd[0], "", -1});
    }
    return workers;
}

bool RunHere(size_t cItems, const std::function<bool(size_t, std::string*)>& work,
             const std::function<void(const std::string&)>& emit) {
    bool fAllOk = true;
    for (size_t i = 0; i < cItems; i++) {
        std::string strReport;
        fAllOk = work(i, &strReport) && fAllOk;
        emit(strReport);
    }
    return fAllOk;
}

}  // namespace

bool RunInOrder(size_t cItems, unsigned cJobs, const std::vector<size_t>& startOrder,
                const std::function<bool(size_t, std::string*)>& work,
                const std::function<void(const std::string&)>& emit) {
    cJobs = unsigned(std::min<size_t>(cJobs, cItems));
    if (cJobs <= 1) return RunHere(cItems, work, emit);
    std::vector<size_t> order = startOrder;
    if (order.size() != cItems) {
        order.resize(cItems);
        std::iota(order.begin(), order.end(), size_t{0});
    }
    void* pvShared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (pvShared == MAP_FAILED) return RunHere(cItems, work, emit);
    auto* piNext = new (pvShared) std::atomic<size_t>(0);
    std::vector<Worker> workers = StartWorkers(cJobs, piNext, order, work);
    const bool fAllOk = workers.empty() ? RunHere(cItems, work, emit) : Collect(workers, cItems, emit);
    munmap(pvShared, sizeof(std::atomic<size_t>));
    return fAllOk;
}

unsigned ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}
