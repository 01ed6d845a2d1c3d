// Strips in ranges on the threads of ForEachRange. Strips are independent streams; each range
// handles its strips in order and stops at the first that fails, or once a strip below it has
// failed, so the result is the code of the lowest failing strip, as a strip-by-strip loop
// would return it.
#include "imagelib/formats/tiff.h"
#include "imagelib/parallel.h"

void STRIPFAILURE::Record(ULONG s, LONG rc) {
    uint64_t ull = (uint64_t)s << 32 | (ULONG)rc;
    uint64_t ullSeen = ullLowest.load(std::memory_order_relaxed);
    while (ull < ullSeen && !ullLowest.compare_exchange_weak(ullSeen, ull, std::memory_order_relaxed)) {}
}

LONG ForEachStripRange(ULONG cStrips, uint64_t cbWork, const std::function<void(ULONG, ULONG, STRIPFAILURE&)>& range) {
    STRIPFAILURE failure;
    ForEachRange(cStrips, 1, (size_t)cbWork, [&](ULONG sFirst, ULONG sEnd) { range(sFirst, sEnd, failure); });
    return failure.Code();
}
