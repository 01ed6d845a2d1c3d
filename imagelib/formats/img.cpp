// GEM IMG reader: one plane of run-length coded lines with pattern runs, bit strings, solid
// runs and scan-line repeats, read as a black-and-white picture.
#include <cstring>
#include "imagelib/formats/img.h"
#include "platform/cp/cp.h"

namespace {

constexpr ULONG cbHeader = 16;


// One line being decoded: the coded data still to read, the line and how far it is filled.
struct IMGLINE {
    const BYTE* pb;
    const BYTE* pbEnd;
    PBYTE pbLine;
    ULONG cbLine;
    ULONG cbDone;
    ULONG cRepeat;
};

inline bool Fits(const IMGLINE* pline, uint64_t cb) { return cb <= pline->cbLine - pline->cbDone; }
inline bool Available(const IMGLINE* pline, ULONG cb) { return cb <= (ULONG)(pline->pbEnd - pline->pb); }

bool PatternRun(IMGLINE* pline, ULONG cbPattern) {
    if (!Available(pline, 2))
        return false;
    ULONG cTimes = pline->pb[1];
    pline->pb += 2;
    if (!Available(pline, cbPattern) || !Fits(pline, (uint64_t)cbPattern * cTimes))
        return false;
    for (ULONG i = 0; i < cTimes; i++, pline->cbDone += cbPattern)
        std::memcpy(pline->pbLine + pline->cbDone, pline->pb, cbPattern);
    pline->pb += cbPattern;
    return true;
}

// 00 00 xx n: the line being decoded stands for n lines.
bool ScanLineRun(IMGLINE* pline) {
    if (!Available(pline, 4))
        return false;
    pline->cRepeat = pline->pb[3];
    pline->pb += 4;
    return true;
}

bool BitString(IMGLINE* pline) {
    if (!Available(pline, 2))
        return false;
    ULONG cb = pline->pb[1];
    pline->pb += 2;
    if (!Available(pline, cb) || !Fits(pline, cb))
        return false;
    std::memcpy(pline->pbLine + pline->cbDone, pline->pb, cb);
    pline->pb += cb;
    pline->cbDone += cb;
    return true;
}

bool SolidRun(IMGLINE* pline) {
    BYTE b = *pline->pb++;
    ULONG cb = b & 0x7F;
    if (!Fits(pline, cb))
        return false;
    std::memset(pline->pbLine + pline->cbDone, b & 0x80 ? 0xFF : 0x00, cb);
    pline->cbDone += cb;
    return true;
}

bool DecodeItem(IMGLINE* pline, ULONG cbPattern) {
    if (!Available(pline, 1))
        return false;
    BYTE b = pline->pb[0];
    if (b == 0x00) {
        if (!Available(pline, 2))
            return false;
        return pline->pb[1] ? PatternRun(pline, cbPattern) : ScanLineRun(pline);
    }
    if (b == 0x80)
        return BitString(pline);
    return SolidRun(pline);
}

// Decodes cy lines of cbLine bytes into pbPacked. A scan-line repeat of 0 or of more lines than
// remain makes the data bad, as does data that ends before the last line.
bool DecodeIMGLines(const BYTE* pbData, ULONG cbData, PBYTE pbPacked, ULONG cbLine, ULONG cy,
                    ULONG cbPattern) {
    IMGLINE line = {pbData, pbData + cbData, pbPacked, cbLine, 0, 1};
    for (ULONG y = 0; y < cy;) {
        line.pbLine = pbPacked + (size_t)y * cbLine;
        line.cbDone = 0;
        line.cRepeat = 1;
        while (line.cbDone < cbLine)
            if (!DecodeItem(&line, cbPattern))
                return false;
        if (line.cRepeat == 0 || line.cRepeat > cy - y)
            return false;
        for (ULONG i = 1; i < line.cRepeat; i++)
            std::memcpy(line.pbLine + (size_t)i * cbLine, line.pbLine, cbLine);
        y += line.cRepeat;
    }
    return true;
}

}  // namespace

void ExpandMonoLines(const BYTE* pbPacked, ULONG cbLine, PBITMAPDATAHEADER pbmd) {
    ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    PBYTE pbArea = BlockPixels(pbmd);
    for (ULONG y = 0; y < cy; y++) {
        PBYTE pbRow = pbArea + (size_t)(cy - 1 - y) * Stride(cx);
        ExpandBits(pbPacked + (size_t)y * cbLine, pbRow, cx, 1);
        for (ULONG x = 0; x < cx; x++)
            pbRow[x] ^= 1;
    }
    pbmd->bmp2.cclrUsed = 2;
    std::memcpy(pbmd->argbColor, argbBlackWhite, sizeof argbBlackWhite);
}

LONG ReadIMG(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    if (cbFile < cbHeader)
        return ERR_INTEGRITY;
    ULONG cbPattern = GetBE16(pbFile + 6);
    ULONG cx = GetBE16(pbFile + 12), cy = GetBE16(pbFile + 14);
    if (cx == 0 || cy == 0)
        return ERR_INTEGRITY;
    ULONG cbLine = (cx + 7) / 8;
    return ReadMonoPicture(cx, cy, cbLine, FMT_IMG, ppbmd, pidFormat, [&](PBYTE pbPacked) {
        return DecodeIMGLines(pbFile + cbHeader, cbFile - cbHeader, pbPacked, cbLine, cy, cbPattern);
    });
}
