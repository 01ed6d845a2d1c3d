// The presentation page of a presentation space: its size and units set anew.
#include "platform/pm/gpi.h"

using namespace pm;

extern "C" BOOL GpiSetPS(HPS hps, const SIZEL* psizlSize, ULONG flOptions) {
    constexpr ULONG kUnits = 0x00FC;   // the PU_ bits
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || psizlSize == nullptr) return FALSE;
    ps->pageSize = *psizlSize;
    ps->options = (ps->options & ~kUnits) | (flOptions & kUnits);
    ps->hasViewport = false;   // the default viewport of the new page
    return TRUE;
}
