// Shared by the GEM IMG and MacPaint readers.
#pragma once
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

// Expands cy packed 1-bit lines of cbLine bytes (a set bit black, top line first) into the
// block's pixels with index 0 black and 1 white, and gives the block the black-and-white palette.
void ExpandMonoLines(const BYTE* pbPacked, ULONG cbLine, PBITMAPDATAHEADER pbmd);

// Decodes cy packed 1-bit lines of cbLine bytes with decode(pbPacked), false for damaged data,
// and expands them into a new block as ExpandMonoLines does. Nothing is stored on failure.
template <typename Decode>
LONG ReadMonoPicture(ULONG cx, ULONG cy, ULONG cbLine, ULONG idFormat, PBITMAPDATAHEADER* ppbmd,
                     PULONG pidFormat, Decode decode) {
    if (!BlockSizeFits(cx, cy)) return ERROR_NOT_ENOUGH_MEMORY;
    PVOID pvPacked;
    LONG rc = DosAllocMem(&pvPacked, cbLine * cy, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc)
        return rc;
    PBYTE pbPacked = static_cast<PBYTE>(pvPacked);
    PBITMAPDATAHEADER pbmd = nullptr;
    if (!decode(pbPacked))
        rc = ERR_INTEGRITY;
    else
        rc = AllocateBlock(cx, cy, &pbmd);
    if (rc == 0) {
        ExpandMonoLines(pbPacked, cbLine, pbmd);
        *ppbmd = pbmd;
        *pidFormat = idFormat;
    }
    DosFreeMem(pbPacked);
    return rc;
}
