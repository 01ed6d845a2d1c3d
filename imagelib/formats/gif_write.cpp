// The GIF writer: one GIF87a file with a global colour table and one image.
#include <algorithm>
#include <cstring>
#include "imagelib/formats/gif.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

const ULONG flFileImage = PAG_READ | PAG_WRITE | PAG_COMMIT;
const ULONG cbHeaders = 23;  // screen descriptor and image descriptor


// Bits per table index: the smallest b of at least 1 with 2^b >= the colour count.
ULONG TableBits(ULONG cColors) {
    ULONG cBits = 1;
    while (cBits < 8 && (1u << cBits) < cColors) ++cBits;
    return cBits;
}

// Header, global colour table and image descriptor; returns the address after them.
PBYTE PutHeaders(const BITMAPDATAHEADER* pbmd, ULONG cBits, PBYTE pb) {
    const ULONG cEntries = 1u << cBits;
    const ULONG cColors = std::min<ULONG>(pbmd->bmp2.cclrUsed, cEntries);
    std::memcpy(pb, "GIF87a", 6);
    PutLE16(pb + 6, pbmd->bmp2.cx);
    PutLE16(pb + 8, pbmd->bmp2.cy);
    pb[10] = (BYTE)(0x80 + 16 * (cBits - 1) + (cBits - 1));
    pb += 13;  // background index and aspect ratio stay 0
    for (ULONG i = 0; i < cColors; ++i, pb += 3) {
        pb[0] = pbmd->argbColor[i].bRed;
        pb[1] = pbmd->argbColor[i].bGreen;
        pb[2] = pbmd->argbColor[i].bBlue;
    }
    pb += 3 * (cEntries - cColors);  // the buffer is zero-filled
    pb[0] = 0x2C;
    PutLE16(pb + 5, pbmd->bmp2.cx);
    PutLE16(pb + 7, pbmd->bmp2.cy);
    return pb + 10;  // left, top and the packed byte stay 0
}

}  // namespace

LONG WriteGIF(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    const ULONG cBits = TableBits(pbmd->bmp2.cclrUsed);
    const ULONG cEntries = 1u << cBits;
    const uint64_t cbBound = cbHeaders + 3 * cEntries + GIFStreamBound(cx, cy) + 1;
    if (cx == 0 || cy == 0 || cx > 0xFFFF || cy > 0xFFFF) return ERR_UNSUPPORTED;  // GIF sizes are 16-bit
    if (cbBound > UINT32_MAX) return ERROR_NOT_ENOUGH_MEMORY;

    ULONG* pulHash = static_cast<ULONG*>(RTALLOC((GIF_HASH_SLOTS + 1) * sizeof(ULONG)));
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, (ULONG)cbBound, flFileImage);
    if (rc != NO_ERROR) {
        RTFREE(pulHash);
        return (LONG)rc;
    }
    PBYTE pbFile = static_cast<PBYTE>(pv);
    PBYTE pb = PutHeaders(pbmd, cBits, pbFile);
    const ULONG cbMinCode = std::max<ULONG>(2, cBits);
    pb += EncodeGIFStream(BlockPixels(pbmd), cx, cy, cbMinCode, (BYTE)(cEntries - 1), pb, pulHash);
    *pb++ = 0x3B;
    RTFREE(pulHash);
    *ppvFile = pv;
    *pcbFile = (ULONG)(pb - pbFile);
    return 0;
}
