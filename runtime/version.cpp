// The runtime's version line, in the form of the modules' own lines.
#include "runtime/runtime.h"

#include <cstdint>
#include <cstdio>

extern "C" int RtVersion(char* pszBuffer) {
    auto address = reinterpret_cast<uintptr_t>(&RtVersion);
    return std::sprintf(pszBuffer, "%-10s%-8s%-15s@ %8x\r\n", "MORLANE0", LUMIVANE_VERSION_TEXT, __DATE__,
                        static_cast<unsigned>(address));
}
