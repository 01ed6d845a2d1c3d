// Message queues. The interface thread's queue is fed into Qt's event loop: every post also
// posts a wake-up event to a dispatcher object, and each wake-up dispatches the oldest
// message for a window, so posted messages run in posting order in any loop Qt runs
// (dialogs, message boxes, menus). Queue messages without a window (WM_QUIT, requests) stay
// for WinGetMsg. Other threads' queues are plain blocking queues.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x3A1);
constexpr size_t kDefaultQueueLimit = 100000;

// Live queues by handle. A sender across threads holds its own reference, so that a queue
// destroyed while a send waits on it stays valid memory until the sender is done with it.
std::unordered_map<HMQ, std::shared_ptr<Queue>>& Queues() {
    static std::unordered_map<HMQ, std::shared_ptr<Queue>> queues;
    return queues;
}
HMQ nextQueueHandle = 0x4000;

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override;
};
Dispatcher* uiDispatcher = nullptr;
Queue* uiQueue = nullptr;

ULONG NowMs() {
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return static_cast<ULONG>(clock.elapsed());
}

bool Matches(const QMSG& m, HWND hwndFilter, ULONG first, ULONG last) {
    if (hwndFilter != 0 && m.hwnd != hwndFilter) return false;
    if (first == 0 && last == 0) return true;
    if (first <= last) return m.msg >= first && m.msg <= last;
    return m.msg >= first || m.msg <= last;
}

void WakeUi() {
    if (uiDispatcher) QCoreApplication::postEvent(uiDispatcher, new QEvent(kWakeEvent));
}

// Runs the messages other threads have sent to this queue's windows.
void RunSentCalls(Queue* q) {
    for (;;) {
        SentCall* call = nullptr;
        {
            std::lock_guard<std::mutex> g(q->lock);
            if (q->sent.empty()) return;
            call = q->sent.front();
            q->sent.pop_front();
        }
        MRESULT r = nullptr;
        if (call->fn)
            call->fn();
        else
            r = WinSendMsg(call->hwnd, call->msg, call->mp1, call->mp2);
        std::lock_guard<std::mutex> g(q->lock);
        call->result = r;
        call->done = true;
        q->wake.notify_all();
    }
}

// A destroyed queue takes no more sent messages; those still waiting are answered with 0.
void CloseQueue(Queue* q) {
    std::lock_guard<std::mutex> g(q->lock);
    q->closed = true;
    for (SentCall* call : q->sent) {
        call->result = nullptr;
        call->done = true;
    }
    q->sent.clear();
    q->wake.notify_all();
}

// Takes the oldest message for a window off the interface queue and dispatches it. Queue
// messages ahead of it stay where they are for WinGetMsg; they must not hold back the window
// messages behind them while a dialog or menu runs its own loop.
void DispatchOneWindowMessage() {
    if (uiQueue == nullptr) return;
    QMSG m;
    {
        std::lock_guard<std::mutex> g(uiQueue->lock);
        auto& posted = uiQueue->posted;
        auto it = std::find_if(posted.begin(), posted.end(), [](const QMSG& q) { return q.hwnd != 0; });
        if (it == posted.end()) return;
        m = *it;
        posted.erase(it);
    }
    WinDispatchMsg(0, &m);
}

bool Dispatcher::event(QEvent* e) {
    if (e->type() != kWakeEvent) return QObject::event(e);
    if (uiQueue) RunSentCalls(uiQueue);
    DispatchOneWindowMessage();
    return true;
}

bool PushMessage(Queue* q, const QMSG& m) {
    {
        std::lock_guard<std::mutex> g(q->lock);
        if (q->posted.size() >= q->limit) return false;
        q->posted.push_back(m);
        q->wake.notify_all();
    }
    if (q->ui) WakeUi();
    return true;
}

bool TakeMessage(Queue* q, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
    std::lock_guard<std::mutex> g(q->lock);
    for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (!Matches(*it, hwndFilter, first, last)) continue;
        *pqmsg = *it;
        if (remove) q->posted.erase(it);
        return true;
    }
    return false;
}

// Waits for a message on the interface thread, running Qt's loop meanwhile.
void WaitUi(Queue* q) {
    RunSentCalls(q);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// While the thread waits for another thread to end (DosWaitThread), the messages sent to its
// windows are answered: a worker sending to the interface thread as it is being stopped
// must not hang both.
void ServeSentCallsBriefly() {
    Queue* q = CurrentQueue();
    if (q == nullptr) return;
    {
        std::unique_lock<std::mutex> g(q->lock);
        q->wake.wait_for(g, std::chrono::milliseconds(2), [q] { return !q->sent.empty(); });
    }
    RunSentCalls(q);
}

void WaitWorker(Queue* q, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(q->lock);
    q->wake.wait_for(g, timeout, [q] { return !q->posted.empty() || !q->sent.empty(); });
}
}  // namespace

Queue* FindQueue(HMQ hmq) {
    auto it = Queues().find(hmq);
    return it == Queues().end() ? nullptr : it->second.get();
}

std::shared_ptr<Queue> SharedQueue(const Queue* q) {
    if (q == nullptr) return nullptr;
    auto it = Queues().find(q->handle);
    return it == Queues().end() ? nullptr : it->second;
}

bool Post(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinPostMsg(w->handle, msg, mp1, mp2) != FALSE;
}

// A message sent across threads waits until the owning thread has run it; the waiting
// thread keeps answering messages sent to its own windows so two threads cannot deadlock.
MRESULT SendAcrossThreads(const std::shared_ptr<Queue>& target, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SentCall call;
    call.hwnd = hwnd;
    call.msg = msg;
    call.mp1 = mp1;
    call.mp2 = mp2;
    return DeliverAndWait(target, call);
}

void RunOnInterfaceThread(const std::function<void()>& fn) {
    std::shared_ptr<Queue> ui;
    if (!OnInterfaceThread()) {
        std::lock_guard<std::mutex> g(RegistryLock());
        ui = SharedQueue(uiQueue);
    }
    if (!ui) {
        fn();
        return;
    }
    SentCall call;
    call.fn = fn;
    DeliverAndWait(ui, call);
}

MRESULT DeliverAndWait(const std::shared_ptr<Queue>& target, SentCall& call) {
    {
        std::lock_guard<std::mutex> g(target->lock);
        if (target->closed) {
            SetError(PMERR_INVALID_HWND);
            return nullptr;
        }
        target->sent.push_back(&call);
        target->wake.notify_all();
    }
    if (target->ui) WakeUi();
    Queue* own = CurrentQueue();
    for (;;) {
        {
            std::unique_lock<std::mutex> g(target->lock);
            target->wake.wait_for(g, std::chrono::milliseconds(2), [&] { return call.done; });
            if (call.done) return call.result;
        }
        if (own && own != target.get()) RunSentCalls(own);
    }
}

}  // namespace pm

using namespace pm;

extern "C" {

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
    Anchor* a = CurrentAnchor();
    if (a == nullptr || hab != AnchorHandle(a)) {
        SetError(PMERR_INVALID_HAB);
        return 0;
    }
    if (a->queue) return a->queue->handle;
    auto shared = std::make_shared<Queue>();
    Queue* q = shared.get();
    q->anchor = a;
    q->tid = std::this_thread::get_id();
    q->tidOs = static_cast<TID>(syscall(SYS_gettid));
    q->ui = a->ui;
    q->limit = cmsg > 0 ? static_cast<size_t>(cmsg) : kDefaultQueueLimit;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        q->handle = nextQueueHandle++;
        Queues()[q->handle] = shared;
    }
    a->queue = q;
    CpSetWaitService(ServeSentCallsBriefly);
    if (q->ui) {
        if (uiDispatcher == nullptr) uiDispatcher = new Dispatcher;
        {
            std::lock_guard<std::mutex> g(RegistryLock());   // other threads read it under the lock
            uiQueue = q;
        }
        StartClipboardWatch();
    }
    return q->handle;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    std::shared_ptr<Queue> kept;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        Queue* q = FindQueue(hmq);
        if (q == nullptr || q->tid != std::this_thread::get_id()) {
            SetError(PMERR_INVALID_HMQ);
            return FALSE;
        }
        kept = SharedQueue(q);
        Queues().erase(hmq);
        ForgetQueue(q);
        if (q->ui) uiQueue = nullptr;
    }
    Queue* q = kept.get();
    RunSentCalls(q);
    CloseQueue(q);
    CpSetWaitService(nullptr);
    if (q->anchor) q->anchor->queue = nullptr;
    return TRUE;   // the memory goes with the last sender still holding the queue
}

BOOL WinQueryQueueInfo(HMQ hmq, PMQINFO pmqi, ULONG cbCopy) {
    std::lock_guard<std::mutex> g(RegistryLock());
    Queue* q = FindQueue(hmq);
    if (q == nullptr) {
        SetError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    MQINFO info{};
    info.cb = sizeof(MQINFO);
    info.pid = static_cast<PID>(getpid());
    info.tid = q->tidOs;
    {
        std::lock_guard<std::mutex> gq(q->lock);
        info.cmsgs = static_cast<ULONG>(q->posted.size());
    }
    if (pmqi) memcpy(pmqi, &info, cbCopy < sizeof(info) ? cbCopy : sizeof(info));
    return TRUE;
}

HMQ WinQueryWindowQueue(HWND hwnd) {
    std::lock_guard<std::mutex> g(RegistryLock());
    Window* w = FindWindow(hwnd);
    return (w && w->queue) ? w->queue->handle : 0;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::lock_guard<std::mutex> g(RegistryLock());
    Queue* q = FindQueue(hmq);
    if (q == nullptr) {
        SetError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    QMSG m{0, msg, mp1, mp2, NowMs(), {0, 0}, 0};
    if (!PushMessage(q, m)) {
        SetError(PMERR_QUEUE_FULL);
        return FALSE;
    }
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (hwnd == 0) {
        Queue* q = CurrentQueue();
        return q ? WinPostQueueMsg(q->handle, msg, mp1, mp2) : FALSE;
    }
    std::lock_guard<std::mutex> g(RegistryLock());
    Window* w = FindWindow(hwnd);
    if (w == nullptr || w->queue == nullptr || w->destroying) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    QMSG m{hwnd, msg, mp1, mp2, NowMs(), {0, 0}, 0};
    if (!PushMessage(w->queue, m)) {
        SetError(PMERR_QUEUE_FULL);
        return FALSE;
    }
    return TRUE;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
    Queue* q = CurrentQueue();
    if (q == nullptr || pqmsg == nullptr) {
        SetError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    RunSentCalls(q);
    if (q->ui) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return TakeMessage(q, pqmsg, hwndFilter, first, last, (fl & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    Queue* q = CurrentQueue();
    if (q == nullptr || pqmsg == nullptr) {
        SetError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    for (;;) {
        RunSentCalls(q);
        if (TakeMessage(q, pqmsg, hwndFilter, first, last, true)) return pqmsg->msg != WM_QUIT;
        if (q->ui) WaitUi(q);
        else WaitWorker(q, std::chrono::milliseconds(1000));
    }
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (pqmsg == nullptr || pqmsg->hwnd == 0) return nullptr;
    if (FindWindow(pqmsg->hwnd) == nullptr) return nullptr;
    return WinSendMsg(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

ULONG WinWaitEventSem(HEV hev, ULONG ulTimeout) {
    Queue* q = CurrentQueue();
    QElapsedTimer t;
    t.start();
    for (;;) {
        APIRET rc = DosWaitEventSem(hev, q ? 2 : ulTimeout);
        if (rc != ERROR_TIMEOUT || q == nullptr) return rc;
        if (ulTimeout != SEM_INDEFINITE_WAIT && static_cast<ULONG>(t.elapsed()) >= ulTimeout)
            return ERROR_TIMEOUT;
        RunSentCalls(q);
    }
}

}  // extern "C"

// ---- Timers ------------------------------------------------------------------------------
namespace {
std::map<std::pair<HWND, ULONG>, QTimer*>& Timers() {
    static std::map<std::pair<HWND, ULONG>, QTimer*> timers;
    return timers;
}
}  // namespace

namespace pm {
void StopWindowTimers(HWND hwnd) {
    if (!OnInterfaceThread()) return;   // no other thread's window has a timer
    auto& timers = Timers();
    for (auto it = timers.lower_bound(std::make_pair(hwnd, ULONG{0})); it != timers.end() && it->first.first == hwnd;) {
        delete it->second;
        it = timers.erase(it);
    }
}
}  // namespace pm

extern "C" {

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
    // Timers are Qt's, on the interface thread, for its own windows.
    Window* w = FindWindow(hwnd);
    if (w == nullptr || !OnInterfaceThread() || w->queue != CurrentQueue()) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    auto key = std::make_pair(hwnd, idTimer);
    QTimer*& t = Timers()[key];
    if (t == nullptr) {
        t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [hwnd, idTimer] {
            WinPostMsg(hwnd, WM_TIMER, MPFROMSHORT(idTimer), nullptr);
        });
    }
    t->start(static_cast<int>(dtTimeout));
    return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
    if (!OnInterfaceThread()) return FALSE;
    auto it = Timers().find(std::make_pair(hwnd, idTimer));
    if (it == Timers().end()) return FALSE;
    delete it->second;
    Timers().erase(it);
    return TRUE;
}

}  // extern "C"
