// Event semaphores: a post count under a mutex with a condition variable. Handles count from 1;
// a named semaphore ("\SEM32\...") can be created once per process.
#include "platform/cp/cp.h"

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// A table maps handles to shared semaphore objects. Post, reset and wait look the object up
// through Find, let go of the table's lock and then work under the semaphore's own lock, so a
// thread blocked on one semaphore does not hold up calls on the others. Create and close change
// the table under its lock; close takes the semaphore's lock inside the table's, and nothing here
// nests them the other way round.
struct EventSem {
    std::mutex lock;
    std::condition_variable posted;
    ULONG cPosts = 0;
    // Threads blocked in DosWaitEventSem; DosCloseEventSem refuses to close while it is not 0.
    ULONG cWaiters = 0;
    std::string name;
};

struct SemTable {
    std::mutex lock;
    std::map<HEV, std::shared_ptr<EventSem>> sems;
    HEV hevNext = 1;
};

SemTable& Sems() {
    static SemTable* pTable = new SemTable;
    return *pTable;
}

// The shared reference keeps the semaphore alive if another thread closes the handle meanwhile;
// null for an unknown handle.
std::shared_ptr<EventSem> Find(HEV hev) {
    SemTable& table = Sems();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.sems.find(hev);
    return it == table.sems.end() ? nullptr : it->second;
}

// Something must follow the seven characters of the prefix: "\SEM32\" alone fails, "\sem32\a"
// passes.
bool ValidName(PCSZ psz) { return strncasecmp(psz, "\\SEM32\\", 7) == 0 && psz[7] != '\0'; }

}  // namespace

extern "C" {

APIRET DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState) {
    if (phev == nullptr || (flAttr & ~ULONG(DC_SEM_SHARED))) return ERROR_INVALID_PARAMETER;
    bool fNamed = pszName != nullptr && pszName[0] != '\0';
    if (fNamed && !ValidName(pszName)) return ERROR_INVALID_NAME;
    auto sem = std::make_shared<EventSem>();
    sem->cPosts = fState ? 1 : 0;
    if (fNamed) sem->name = pszName;
    SemTable& table = Sems();
    std::lock_guard<std::mutex> guard(table.lock);
    // Unnamed semaphores hold an empty name, which cannot equal a name that ValidName has passed.
    if (fNamed)
        for (const auto& entry : table.sems)
            if (strcasecmp(entry.second->name.c_str(), pszName) == 0) return ERROR_DUPLICATE_NAME;
    HEV hev = table.hevNext++;
    table.sems.emplace(hev, sem);
    *phev = hev;
    return NO_ERROR;
}

// A semaphore that threads still wait on is not closed.
APIRET DosCloseEventSem(HEV hev) {
    SemTable& table = Sems();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.sems.find(hev);
    if (it == table.sems.end()) return ERROR_INVALID_HANDLE;
    {
        // The inner scope gives this lock back before the erase, which may destroy the semaphore
        // and its mutex.
        std::lock_guard<std::mutex> semGuard(it->second->lock);
        if (it->second->cWaiters != 0) return ERROR_SEM_BUSY;
    }
    table.sems.erase(it);
    return NO_ERROR;
}

APIRET DosPostEventSem(HEV hev) {
    auto sem = Find(hev);
    if (!sem) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(sem->lock);
    bool fWasPosted = sem->cPosts != 0;
    // The count stops at the top: wrapping to 0 would make a posted semaphore look reset.
    if (sem->cPosts != 0xFFFFFFFFu) ++sem->cPosts;
    sem->posted.notify_all();
    return fWasPosted ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET DosResetEventSem(HEV hev, PULONG pulPostCt) {
    if (pulPostCt == nullptr) return ERROR_INVALID_PARAMETER;
    auto sem = Find(hev);
    if (!sem) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> guard(sem->lock);
    *pulPostCt = sem->cPosts;
    if (sem->cPosts == 0) return ERROR_ALREADY_RESET;
    sem->cPosts = 0;
    return NO_ERROR;
}

APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout) {
    auto sem = Find(hev);
    if (!sem) return ERROR_INVALID_HANDLE;
    std::unique_lock<std::mutex> lock(sem->lock);
    auto isPosted = [&sem] { return sem->cPosts != 0; };
    // A wait does not use up the post; later waits also return at once until a reset.
    if (isPosted()) return NO_ERROR;
    if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
    ++sem->cWaiters;
    bool fPosted = true;
    if (ulTimeout == SEM_INDEFINITE_WAIT)
        sem->posted.wait(lock, isPosted);
    else
        fPosted = sem->posted.wait_for(lock, std::chrono::milliseconds(ulTimeout), isPosted);
    --sem->cWaiters;
    return fPosted ? NO_ERROR : ERROR_TIMEOUT;
}

}  // extern "C"
