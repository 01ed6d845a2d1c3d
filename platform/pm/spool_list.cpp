// The print server's queues and the user's default among them, in one request that asks only
// for the few attributes the system profile shows: the library's destination list asks for
// every attribute of every queue and browses the network besides, which costs a print job
// several times as long.
#include <cups/cups.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pm/spool.h"

namespace pm {

namespace {
constexpr int kServerDefault = 0x20000;   // the printer-type bit of the server's default queue

// The default that LPDEST or PRINTER names ("lp" in PRINTER means none).
std::string DefaultOfEnvironment() {
    const char* psz = getenv("LPDEST");
    if (psz == nullptr && (psz = getenv("PRINTER")) != nullptr && strcmp(psz, "lp") == 0) psz = nullptr;
    return psz ? psz : "";
}

// The last "Default name" line of an lpoptions file, or the default given.
std::string DefaultOfOptionsFile(const std::string& path, std::string fallback) {
    FILE* file = fopen(path.c_str(), "re");
    if (file == nullptr) return fallback;
    char line[1024];
    while (fgets(line, sizeof line, file)) {
        if (strncasecmp(line, "Default", 7) != 0 || (line[7] != ' ' && line[7] != '\t')) continue;
        const char* name = line + 7 + strspn(line + 7, " \t");
        fallback.assign(name, strcspn(name, " \t\r\n"));
    }
    fclose(file);
    return fallback;
}

// The user's own default, as the print commands take it: the environment, else the user's
// lpoptions over the machine's. Empty when the user chose none.
std::string UserDefault() {
    std::string name = DefaultOfEnvironment();
    if (!name.empty()) return name;
    const char* pszRoot = getenv("CUPS_SERVERROOT");
    name = DefaultOfOptionsFile(std::string(pszRoot ? pszRoot : "/etc/cups") + "/lpoptions", "");
    const char* pszHome = getenv("HOME");
    return pszHome ? DefaultOfOptionsFile(std::string(pszHome) + "/.cups/lpoptions", name) : name;
}

std::string StringOf(ipp_attribute_t* a) {
    const char* psz = ippGetString(a, 0, nullptr);
    return psz ? psz : "";
}
}  // namespace

std::vector<ServerQueue> ListServerQueues() {
    std::vector<ServerQueue> queues;
    ServerConnection http(kServerQuerySeconds);
    if (!http) return queues;
    static const char* const kAttributes[] = {"printer-name", "printer-info", "printer-make-and-model", "printer-type"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = cupsDoRequest(http, request, "/");
    // Each queue is a group of printer attributes of its own.
    ServerQueue queue;
    const auto endOfGroup = [&] {
        if (!queue.name.empty()) queues.push_back(queue);
        queue = ServerQueue{};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* pszName = ippGetName(a);
        if (pszName == nullptr) {
            endOfGroup();
        } else if (ippGetGroupTag(a) == IPP_TAG_PRINTER) {
            if (!strcmp(pszName, "printer-name")) queue.name = StringOf(a);
            else if (!strcmp(pszName, "printer-info")) queue.info = StringOf(a);
            else if (!strcmp(pszName, "printer-make-and-model")) queue.model = StringOf(a);
            else if (!strcmp(pszName, "printer-type")) queue.isDefault = (ippGetInteger(a, 0) & kServerDefault) != 0;
        }
    }
    endOfGroup();
    ippDelete(response);
    const std::string chosen = UserDefault();
    if (!chosen.empty())
        for (ServerQueue& q : queues) q.isDefault = strcasecmp(q.name.c_str(), chosen.c_str()) == 0;
    return queues;
}

}  // namespace pm
