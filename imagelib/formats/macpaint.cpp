// MacPaint reader: 720 PackBits coded lines of 576 pixels, bare or behind a MacBinary header.
#include "imagelib/formats/img.h"
#include "platform/cp/cp.h"
#include <cstring>

namespace {

constexpr ULONG cxMac = 576, cyMac = 720, cbMacLine = 72;
constexpr ULONG offBare = 512, offMacBinary = 640;

bool IsBareMacPaint(const BYTE* pb) { return pb[0] == 0 && pb[1] == 0 && pb[2] == 0 && pb[3] == 2; }

// PackBits: a control byte n of 0..127 is followed by n + 1 literal bytes, one of -1..-127 by
// one byte repeated 1 - n times; -128 is skipped. A line is complete at exactly cbLine bytes.
bool UnpackLine(const BYTE*& pb, const BYTE* pbEnd, PBYTE pbLine, ULONG cbLine) {
    ULONG i = 0;
    while (i < cbLine) {
        if (pb == pbEnd)
            return false;
        signed char n = (signed char)*pb++;
        if (n == -128)
            continue;
        ULONG cb = n >= 0 ? (ULONG)n + 1 : (ULONG)(1 - n);
        ULONG cbSource = n >= 0 ? cb : 1;
        if (cb > cbLine - i || cbSource > (ULONG)(pbEnd - pb))
            return false;
        if (n >= 0)
            std::memcpy(pbLine + i, pb, cb);
        else
            std::memset(pbLine + i, *pb, cb);
        pb += cbSource;
        i += cb;
    }
    return true;
}

bool UnpackPicture(const BYTE* pbData, ULONG cbData, PBYTE pbPacked) {
    const BYTE* pb = pbData;
    for (ULONG y = 0; y < cyMac; y++)
        if (!UnpackLine(pb, pbData + cbData, pbPacked + y * cbMacLine, cbMacLine))
            return false;
    return true;
}

}  // namespace

LONG ReadMacPaint(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    ULONG off = cbFile >= 4 && IsBareMacPaint(pbFile) ? offBare : offMacBinary;
    if (cbFile <= off)
        return ERR_INTEGRITY;
    return ReadMonoPicture(cxMac, cyMac, cbMacLine, FMT_MAC, ppbmd, pidFormat,
                           [&](PBYTE pbPacked) { return UnpackPicture(pbFile + off, cbFile - off, pbPacked); });
}
