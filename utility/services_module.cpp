// The library's load and unload routine and its version line. The library registers its
// resources (the file dialogs' templates) when it is loaded and keeps the handle.
#include <cstdint>
#include <cstdio>

#include "platform/cp/cp.h"
#include "utility/filedlg.h"
#include "utility/services.h"

namespace {
constexpr char kModuleName[] = "MORLANE1";
constexpr char kVersion[] = LUMIVANE_VERSION_TEXT;
constexpr char kBuildDate[] = "Sep 22 1992";

HMODULE hmodMorlane1 = 0;

__attribute__((constructor)) void LoadMorlane1() {
    HMODULE hmod = 0;
    ULONG cResources = 0;
    const CPRESOURCE* paResources = Morlane1Resources(&cResources);
    if (CpRegisterModule(kModuleName, paResources, cResources, &hmod) == NO_ERROR) MORLANE1INITTERM(hmod, 0);
}

__attribute__((destructor)) void UnloadMorlane1() { MORLANE1INITTERM(0, 1); }
}  // namespace

HMODULE Morlane1Module() { return hmodMorlane1; }

extern "C" ULONG MORLANE1INITTERM(HMODULE hmod, ULONG ulFlag) {
    switch (ulFlag) {
    case 0: hmodMorlane1 = hmod; return 1;
    case 1: hmodMorlane1 = 0; return 1;
    default: return 0;
    }
}

// Like the other modules' lines, the address is its low 32 bits, so that every line keeps its
// fixed width of 45 characters.
extern "C" ULONG GETVERSIONMORLANE1(PSZ pszBuffer) {
    const auto address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(&MORLANE1INITTERM));
    int n = std::sprintf(pszBuffer, "%-10s%-8s%-15s@ %8x\r\n", kModuleName, kVersion, kBuildDate, address);
    return n > 0 ? static_cast<ULONG>(n) : 0;
}
