// The library frame: load and unload routine (the colour lookup table), module resources
// and the version line.
#include <sys/mman.h>

#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

#define LOOKUP_RESOURCE_TYPE 256
#define LOOKUP_RESOURCE_ID 1
#define LOOKUP_SIZE 32768

extern const BYTE abLookupPacked[];
extern const ULONG cbLookupPacked;

static HMODULE hmodLibrary;
// This process's copy of the table, read-only once filled. It lives in the module's own
// storage rather than in a memory object: the load routine runs from the module's
// initialisers, possibly before those of the control-program layer.
alignas(PAG_SIZE) static BYTE abLookup[LOOKUP_SIZE];
static bool fLookupReady;

static const CPRESOURCE* LibraryResources() {
    static const CPRESOURCE aResources[] = {
        {LOOKUP_RESOURCE_TYPE, LOOKUP_RESOURCE_ID, abLookupPacked, cbLookupPacked},
    };
    return aResources;
}

static ULONG AttachLookup() {
    if (fLookupReady) return 1;
    PVOID pvPacked;
    if (DosGetResource(hmodLibrary, LOOKUP_RESOURCE_TYPE, LOOKUP_RESOURCE_ID, &pvPacked) != NO_ERROR) return 0;
    ULONG cbPacked = 0;
    APIRET rc = DosQueryResourceSize(hmodLibrary, LOOKUP_RESOURCE_TYPE, LOOKUP_RESOURCE_ID, &cbPacked);
    // A resource that does not fill the whole table would leave colours silently black.
    ULONG cbDone = rc == NO_ERROR ? UnpackLookup((const BYTE*)pvPacked, cbPacked, abLookup, LOOKUP_SIZE) : 0;
    DosFreeResource(pvPacked);
    if (cbDone != LOOKUP_SIZE) return 0;
    mprotect(abLookup, LOOKUP_SIZE, PROT_READ);  // a stray write faults
    fLookupReady = true;
    return 1;
}

// Called with 0 when a process attaches and 1 when it detaches; 1 is success. The
// process-private table goes with the process, so detaching has nothing to release.
extern "C" ULONG InitTermMorlane2(HMODULE hmod, ULONG ulFlag) {
    switch (ulFlag) {
    case 0:
        hmodLibrary = hmod;
        return AttachLookup();
    case 1:
        return 1;
    default:
        return 0;
    }
}

__attribute__((constructor)) static void AttachLibrary() {
    HMODULE hmod = 0;
    APIRET rc = CpRegisterModule("MORLANE2", LibraryResources(), 1, &hmod);
    RTASSERT(rc == NO_ERROR && InitTermMorlane2(hmod, 0) == 1);
}

__attribute__((destructor)) static void DetachLibrary() { InitTermMorlane2(hmodLibrary, 1); }

const BYTE* LookupTable() { return fLookupReady ? abLookup : nullptr; }

extern "C" LONG GETVERSIONMORLANE2(PSZ pszBuffer) {
    // The address is shown in the line's eight hexadecimal digits: its low 32 bits.
    ULONG ulAddress = (ULONG)(uintptr_t)&InitTermMorlane2;
    return RtSprintf(pszBuffer, "%-10s%-8s%-15s@ %8x\r\n", "MORLANE2", LUMIVANE_VERSION_TEXT, "Sep 23 1992", ulAddress);
}
