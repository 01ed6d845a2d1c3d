// The print-queue applications of the system profile, made from the print server's
// destinations:
//   "PM_SPOOLER"              "QUEUE"  the default queue followed by ";"
//   "PM_SPOOLER_QUEUE"        queue    the queue's description followed by ";"
//   "PM_SPOOLER_QUEUE_DD"     queue    "driver.model;"
//   "PM_SPOOLER_QUEUE_DDDATA" queue    a DRIVDATA whose general data is the server's queue name
// A queue name must fit the 12 characters of a print job's queue field (11 and the zero) and
// must not hold the ";" that ends the profile values; any other server name gets a short name
// of its own, unique without regard to case, which SplQueryQueueHostName maps back.
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/pm/pmcore.h"
#include "platform/pm/profile.h"
#include "platform/pm/spool.h"

namespace pm {

namespace {
constexpr char kDriverName[] = "CUPS";
constexpr auto kLifetime = std::chrono::seconds(3);

struct PrintQueues {
    std::mutex lock;
    ProfileApps apps;
    std::map<std::string, std::string> hostOfQueue;   // queue name as the profile shows it
    std::chrono::steady_clock::time_point built{};
    bool valid = false;
};

PrintQueues& Queues() {
    static PrintQueues* queues = new PrintQueues;
    return *queues;
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool Taken(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
}

// The first bytes of name, at most cb, without cutting a UTF-8 character, with the
// characters a profile value cannot hold replaced.
std::string Prefix(const std::string& name, size_t cb) {
    size_t n = std::min(cb, name.size());
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    std::string p = name.substr(0, n);
    for (char& c : p)
        if (c == ';' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return p;
}

std::string ShortName(const std::string& host, const std::vector<std::string>& taken) {
    for (unsigned n = 1;; ++n) {
        std::string suffix = "~" + std::to_string(n);
        std::string candidate = Prefix(host, kQueueNameMax - suffix.size()) + suffix;
        if (!Taken(taken, candidate)) return candidate;
    }
}

std::string WithoutSemicolons(std::string s) {
    std::replace(s.begin(), s.end(), ';', ',');
    return s;
}

std::string DriverData(const std::string& host, const std::string& model) {
    const size_t cbFixed = offsetof(DRIVDATA, abGeneralData);
    std::string bytes(cbFixed + host.size() + 1, '\0');
    auto* dd = reinterpret_cast<DRIVDATA*>(bytes.data());
    dd->cb = static_cast<LONG>(bytes.size());
    dd->lVersion = 0;
    std::strncpy(dd->szDeviceName, model.c_str(), sizeof dd->szDeviceName - 1);
    std::memcpy(bytes.data() + cbFixed, host.c_str(), host.size());
    return bytes;
}

void AddQueue(PrintQueues& q, const std::string& name, const ServerQueue& d) {
    const std::string model = WithoutSemicolons(d.model);
    std::string info = WithoutSemicolons(d.info);
    if (info.empty()) info = WithoutSemicolons(d.name);
    q.apps["PM_SPOOLER_QUEUE"][name] = info + ";" + '\0';
    q.apps["PM_SPOOLER_QUEUE_DD"][name] = std::string(kDriverName) + "." + model + ";" + '\0';
    q.apps["PM_SPOOLER_QUEUE_DDDATA"][name] = DriverData(d.name, model);
    q.hostOfQueue[name] = d.name;
    if (d.isDefault) q.apps["PM_SPOOLER"]["QUEUE"] = name + ";" + '\0';
}

bool Fits(const std::string& name) {
    return name.size() <= kQueueNameMax && name.find(';') == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void Rebuild(PrintQueues& q) {
    q.apps.clear();
    q.hostOfQueue.clear();
    std::vector<ServerQueue> sorted = ListServerQueues();
    std::sort(sorted.begin(), sorted.end(),
              [](const ServerQueue& a, const ServerQueue& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    std::vector<std::string> taken;
    for (const ServerQueue& d : sorted)
        if (Fits(d.name)) taken.push_back(d.name);
    for (const ServerQueue& d : sorted) {
        std::string name = d.name;
        if (!Fits(name)) taken.push_back(name = ShortName(name, taken));
        AddQueue(q, name, d);
    }
    q.built = std::chrono::steady_clock::now();
    q.valid = true;
}

void Refresh(PrintQueues& q, bool force) {
    if (force || !q.valid || std::chrono::steady_clock::now() - q.built > kLifetime) Rebuild(q);
}
}  // namespace

ProfileApps PrintQueueProfile() {
    PrintQueues& q = Queues();
    std::lock_guard<std::mutex> guard(q.lock);
    Refresh(q, false);
    return q.apps;
}

std::string QueueShortName(const std::string& host, const std::vector<std::string>& taken) {
    return Fits(host) && !Taken(taken, host) ? host : ShortName(host, taken);
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL PrfRefreshPrintQueues(void) {
    PrintQueues& q = Queues();
    std::lock_guard<std::mutex> guard(q.lock);
    Refresh(q, true);
    return TRUE;
}

BOOL SplQueryQueueHostName(PCSZ pszQueue, PSZ pszHostName, ULONG cbHostName) {
    if (pszQueue == nullptr || pszHostName == nullptr || cbHostName == 0) return FALSE;
    PrintQueues& q = Queues();
    std::lock_guard<std::mutex> guard(q.lock);
    Refresh(q, false);
    auto it = std::find_if(q.hostOfQueue.begin(), q.hostOfQueue.end(),
                           [&](const auto& e) { return SameName(e.first, pszQueue); });
    if (it == q.hostOfQueue.end() || it->second.size() >= cbHostName) return FALSE;
    std::memcpy(pszHostName, it->second.c_str(), it->second.size() + 1);
    return TRUE;
}

}  // extern "C"
