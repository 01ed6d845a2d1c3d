// Thread start with a stack size, and the table that lets threads be waited for by id.
// Identifiers are small numbers as the system's code expects: 1 is the main thread, started
// threads count up from 2. An ended thread stays in the table until someone waits for it.
#include "runtime/thread.h"

#include "runtime/runtime.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Small stacks are raised to this floor: the library code and the C runtime beneath it need
// more than the few kilobytes a caller may ask for, and unused stack costs address space only.
constexpr size_t kMinStack = 1024 * 1024;

struct ThreadRecord {
    pthread_t thread{};
    long lKernelId = -1;
    bool fEnded = false;
    bool fJoined = false;
};

struct StartArgs {
    void (*pfn)(void*);
    void* pArg;
    TID tid;
};

std::mutex g_lock;
std::condition_variable g_changed;
std::map<TID, ThreadRecord> g_threads;
TID g_tidNext = 2;

void* ThreadMain(void* pv) {
    StartArgs args = *static_cast<StartArgs*>(pv);
    delete static_cast<StartArgs*>(pv);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_threads[args.tid].lKernelId = long(syscall(SYS_gettid));
    }
    g_changed.notify_all();
    args.pfn(args.pArg);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_threads[args.tid].fEnded = true;
    }
    g_changed.notify_all();
    return nullptr;
}

void JoinLocked(ThreadRecord& rec) {
    if (!rec.fJoined) {
        pthread_join(rec.thread, nullptr);
        rec.fJoined = true;
    }
}

// Releases the system resources of threads that have ended; their records stay for a wait.
void ReapEndedLocked() {
    for (auto& entry : g_threads)
        if (entry.second.fEnded) JoinLocked(entry.second);
}

std::map<TID, ThreadRecord>::iterator FindEndedLocked(TID tid) {
    if (tid != 0) {
        auto it = g_threads.find(tid);
        return (it != g_threads.end() && it->second.fEnded) ? it : g_threads.end();
    }
    for (auto it = g_threads.begin(); it != g_threads.end(); ++it)
        if (it->second.fEnded) return it;
    return g_threads.end();
}

}  // namespace

extern "C" TID RtBeginThread(void (*pfnThread)(void*), ULONG cbStack, void* pArg) {
    if (pfnThread == nullptr) return TID(-1);
    std::unique_lock<std::mutex> lock(g_lock);
    ReapEndedLocked();
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return TID(-1);
    size_t cb = cbStack < kMinStack ? kMinStack : size_t(cbStack);
    pthread_attr_setstacksize(&attr, cb);
    TID tid = g_tidNext++;
    auto* pStart = new StartArgs{pfnThread, pArg, tid};
    ThreadRecord& rec = g_threads[tid];
    int rc = pthread_create(&rec.thread, &attr, ThreadMain, pStart);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete pStart;
        g_threads.erase(tid);
        return TID(-1);
    }
    // Wait until the thread knows its kernel id, so that its priority can be set at once.
    // It may even have ended and been waited for by another thread in the meantime.
    g_changed.wait(lock, [tid] {
        auto it = g_threads.find(tid);
        return it == g_threads.end() || it->second.lKernelId != -1;
    });
    return tid;
}

RtWaitResult RtThreadWait(TID* ptid, bool fWait) {
    std::unique_lock<std::mutex> lock(g_lock);
    TID tid = *ptid;
    if (tid != 0 && g_threads.find(tid) == g_threads.end()) return RTWAIT_UNKNOWN;
    if (tid == 0 && g_threads.empty()) return RTWAIT_UNKNOWN;
    auto it = FindEndedLocked(tid);
    while (it == g_threads.end()) {
        if (!fWait) return RTWAIT_RUNNING;
        g_changed.wait(lock);
        if (tid != 0 && g_threads.find(tid) == g_threads.end()) return RTWAIT_UNKNOWN;
        if (tid == 0 && g_threads.empty()) return RTWAIT_UNKNOWN;
        it = FindEndedLocked(tid);
    }
    JoinLocked(it->second);
    *ptid = it->first;
    g_threads.erase(it);
    return RTWAIT_ENDED;
}

long RtThreadKernelId(TID tid) {
    if (tid == 0) return long(syscall(SYS_gettid));
    if (tid == 1) return long(getpid());
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_threads.find(tid);
    if (it == g_threads.end() || it->second.fEnded) return -1;
    return it->second.lKernelId;
}
