// Work that must finish before the interface thread goes on, but must not freeze the windows
// while it runs: it runs on a thread of its own while the interface thread keeps painting and
// running posted and sent messages. Input waits until the work is done, so no command can
// start in the middle of the one that asked for it.
#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <thread>

#include "platform/pm/pmcore.h"

namespace pm {

void RunBeside(const std::function<void()>& fn) {
    if (!OnInterfaceThread() || QCoreApplication::instance() == nullptr) {
        fn();
        return;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));   // wakes the wait
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

}  // namespace pm
