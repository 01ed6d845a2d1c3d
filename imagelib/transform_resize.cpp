// RESIZEBITMAP: enlarging and reducing by repeating and dropping whole rows and columns.
#include <cstring>
#include "imagelib/transform.h"
#include "platform/cp/cp.h"

void RepetitionCounts(ULONG cSource, ULONG cDest, PULONG paulCounts) {
    const ULONG ulEach = cDest / cSource, cExtra = cDest % cSource;
    for (ULONG i = 0; i < cSource; ++i) paulCounts[i] = ulEach;
    if (cExtra >= 1) ++paulCounts[0];
    if (cExtra < 2) return;
    // The extra copies are placed by a fixed-point walk with 16 fraction bits; while
    // cExtra - 1 < 65536 that walk ends exactly on the last index. More extras than that
    // (only above 65537 source pixels) need 32 fraction bits to stay inside the list.
    const unsigned uShift = cExtra - 1 < 65536 ? 16 : 32;
    const uint64_t ullStep = ((uint64_t)(cSource - 1) << uShift) / (cExtra - 1) + 1;
    uint64_t ullAt = 0;
    for (ULONG k = 1; k < cExtra; ++k) {
        ullAt += ullStep;
        ++paulCounts[ullAt >> uShift];
    }
}

// Source column of every destination column, left to right.
static void BuildColumnMap(const ULONG* paulCounts, ULONG cxSource, PULONG paulMap) {
    ULONG xDest = 0;
    for (ULONG x = 0; x < cxSource; ++x)
        for (ULONG c = paulCounts[cxSource - 1 - x]; c != 0; --c) paulMap[xDest++] = x;
}

static void GatherRow(const BYTE* pbSource, PBYTE pbDest, const ULONG* paulMap, ULONG cxDest) {
    ULONG x = 0;
    for (; x + 4 <= cxDest; x += 4) {
        pbDest[x] = pbSource[paulMap[x]];
        pbDest[x + 1] = pbSource[paulMap[x + 1]];
        pbDest[x + 2] = pbSource[paulMap[x + 2]];
        pbDest[x + 3] = pbSource[paulMap[x + 3]];
    }
    for (; x < cxDest; ++x) pbDest[x] = pbSource[paulMap[x]];
}

LONG ScalePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cxSource, ULONG cySource, ULONG cxDest,
                 ULONG cyDest) {
    // The count lists grow with the sizes, so they live in a memory object whose allocation
    // can fail with a code.
    const uint64_t cb = ((uint64_t)cxSource + cySource + cxDest) * sizeof(ULONG);
    if (cb > 0xFFFFFFFFull) return ERROR_NOT_ENOUGH_MEMORY;
    PVOID pv = nullptr;
    const APIRET rc = DosAllocMem(&pv, (ULONG)cb, PAG_READ | PAG_WRITE | PAG_COMMIT);
    if (rc != NO_ERROR) return (LONG)rc;
    PULONG paul = static_cast<PULONG>(pv);
    PULONG paulColumns = paul, paulRows = paul + cxSource, paulMap = paulRows + cySource;
    RepetitionCounts(cxSource, cxDest, paulColumns);
    RepetitionCounts(cySource, cyDest, paulRows);
    BuildColumnMap(paulColumns, cxSource, paulMap);

    const size_t cbSourceRow = Stride(cxSource), cbDestRow = Stride(cxDest);
    for (ULONG y = 0; y < cySource; ++y) {
        const ULONG cRepeat = paulRows[cySource - 1 - y];
        if (cRepeat == 0) continue;
        GatherRow(pbSource + y * cbSourceRow, pbDest, paulMap, cxDest);
        for (ULONG i = 1; i < cRepeat; ++i) memcpy(pbDest + i * cbDestRow, pbDest, cbDestRow);
        pbDest += cRepeat * cbDestRow;
    }
    DosFreeMem(paul);
    return NO_ERROR;
}

extern "C" LONG RESIZEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, ULONG cxNew,
                             ULONG cyNew) {
    PBITMAPDATAHEADER pbmdNew = nullptr;
    LONG rc = AllocateBlockLike(pbmd, cxNew, cyNew, &pbmdNew);
    if (rc != NO_ERROR) return rc;
    rc = ScalePixels(BlockPixels(pbmd), BlockPixels(pbmdNew), pbmd->bmp2.cx, pbmd->bmp2.cy, cxNew,
                     cyNew);
    if (rc != NO_ERROR) {
        DosFreeMem(pbmdNew);
        return rc;
    }
    // Dropped rows or columns may have held the only pixels of some colours.
    const bool fReduced = pbmd->bmp2.cx > cxNew || pbmd->bmp2.cy > cyNew;
    if (pbmdNew->ulColorMode != MODE_MONO && fReduced) CompactPalette(pbmdNew);
    *ppbmdNew = pbmdNew;
    return NO_ERROR;
}
