// Module resources: each module registers the constant tables compiled into it under its
// name; handles count from 1. The program's own tables are registered without a name and are
// found with module handle 0, as resources of the executable are.
#include "platform/cp/cp.h"

#include <dlfcn.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Module {
    std::string name;
    const CPRESOURCE* aResources;
    ULONG cResources;
    const void* pvLoadBase;   // where the module holding the tables was loaded
};

const void* LoadBaseOf(const void* pv) {
    Dl_info info;
    return pv != nullptr && dladdr(pv, &info) != 0 ? info.dli_fbase : nullptr;
}

struct ModuleTable {
    std::mutex lock;
    std::vector<Module> modules;            // index + 1 is the handle
    const CPRESOURCE* aProgram = nullptr;   // handle 0
    ULONG cProgram = 0;
    std::map<const void*, ULONG> handedOut;  // resource address -> gets not yet freed
};

ModuleTable& Modules() {
    static ModuleTable* pTable = new ModuleTable;   // used from static initialisers of modules
    return *pTable;
}

const CPRESOURCE* FindLocked(ModuleTable& table, HMODULE hmod, ULONG idType, ULONG idName,
                             APIRET* prc) {
    const CPRESOURCE* a = nullptr;
    ULONG c = 0;
    if (hmod == 0) {
        a = table.aProgram;
        c = table.cProgram;
    } else if (hmod <= table.modules.size()) {
        a = table.modules[hmod - 1].aResources;
        c = table.modules[hmod - 1].cResources;
    } else {
        *prc = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    for (ULONG i = 0; i < c; ++i)
        if (a[i].idType == idType && a[i].idName == idName) return &a[i];
    *prc = ERROR_RESOURCE_NOT_FOUND;
    return nullptr;
}

// An empty resource still gets an address of its own, so that it can be freed.
const void* AddressOf(const CPRESOURCE& res) {
    static const BYTE bEmpty = 0;
    return res.pData != nullptr ? res.pData : &bEmpty;
}

// Finds a resource under the table's lock and calls use(table, res) on it; the lookup's error
// when there is none.
template <typename Use>
APIRET WithResource(HMODULE hmod, ULONG idType, ULONG idName, Use use) {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    APIRET rc = NO_ERROR;
    const CPRESOURCE* pres = FindLocked(table, hmod, idType, idName, &rc);
    if (pres == nullptr) return rc;
    use(table, *pres);
    return NO_ERROR;
}

// The handle of the first registered module that matches, or rcMissing.
template <typename Match>
APIRET FindModule(Match match, APIRET rcMissing, PHMODULE phmod) {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    for (size_t i = 0; i < table.modules.size(); ++i)
        if (match(table.modules[i])) {
            *phmod = HMODULE(i + 1);
            return NO_ERROR;
        }
    return rcMissing;
}

}  // namespace

extern "C" {

// Registering the same name again with the same table returns the handle it already has.
APIRET CpRegisterModule(PCSZ pszModuleName, const CPRESOURCE* paResources, ULONG cResources,
                        PHMODULE phmod) {
    if (phmod == nullptr || (paResources == nullptr && cResources != 0)) return ERROR_INVALID_PARAMETER;
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    if (pszModuleName == nullptr || pszModuleName[0] == '\0') {
        table.aProgram = paResources;
        table.cProgram = cResources;
        *phmod = 0;
        return NO_ERROR;
    }
    for (size_t i = 0; i < table.modules.size(); ++i) {
        const Module& mod = table.modules[i];
        if (strcasecmp(mod.name.c_str(), pszModuleName) != 0) continue;
        if (mod.aResources != paResources || mod.cResources != cResources) return ERROR_DUPLICATE_NAME;
        *phmod = HMODULE(i + 1);
        return NO_ERROR;
    }
    table.modules.push_back(Module{pszModuleName, paResources, cResources, LoadBaseOf(paResources)});
    *phmod = HMODULE(table.modules.size());
    return NO_ERROR;
}

APIRET DosQueryModuleHandle(PCSZ pszModuleName, PHMODULE phmod) {
    if (pszModuleName == nullptr || phmod == nullptr) return ERROR_INVALID_PARAMETER;
    auto named = [pszModuleName](const Module& mod) { return strcasecmp(mod.name.c_str(), pszModuleName) == 0; };
    return FindModule(named, ERROR_FILE_NOT_FOUND, phmod);   // not found: the module is not loaded
}

// The module whose tables were loaded with the code at pvCode (the first one registered, when
// several modules are linked into one file).
APIRET CpQueryModuleFromAddress(const void* pvCode, PHMODULE phmod) {
    if (phmod == nullptr) return ERROR_INVALID_PARAMETER;
    const void* pvBase = LoadBaseOf(pvCode);
    if (pvBase == nullptr) return ERROR_INVALID_ADDRESS;
    auto loadedThere = [pvBase](const Module& mod) { return mod.pvLoadBase == pvBase; };
    return FindModule(loadedThere, ERROR_INVALID_ADDRESS, phmod);
}

APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
    if (ppb == nullptr) return ERROR_INVALID_PARAMETER;
    return WithResource(hmod, idType, idName, [ppb](ModuleTable& table, const CPRESOURCE& res) {
        const void* pv = AddressOf(res);
        ++table.handedOut[pv];
        *ppb = const_cast<void*>(pv);
    });
}

APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb) {
    if (pcb == nullptr) return ERROR_INVALID_PARAMETER;
    return WithResource(hmod, idType, idName, [pcb](ModuleTable&, const CPRESOURCE& res) { *pcb = res.cbData; });
}

APIRET DosFreeResource(PVOID pb) {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handedOut.find(pb);
    if (it == table.handedOut.end()) return ERROR_INVALID_ADDRESS;
    if (--it->second == 0) table.handedOut.erase(it);
    return NO_ERROR;
}

}  // extern "C"
