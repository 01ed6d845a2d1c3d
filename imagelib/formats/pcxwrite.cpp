// PCX writer: one plane of 1, 4 or 8 bits; version 5 with a 256-entry trailer above 16 colours.
#include <cstring>
#include "imagelib/formats/pcxcodec.h"
#include "platform/cp/cp.h"

namespace {

constexpr ULONG cbHeader = 128;
constexpr ULONG cbTrailer = 769;
constexpr ULONG cbSpare = 1;   // the scan-line coder may store one byte past its last code

inline ULONG EvenLineBytes(ULONG cBits, ULONG cx) { return (ULONG)(((uint64_t)cBits * cx + 7) / 8 + 1) & ~1u; }

// The last column, the last row and the bytes per line are 16-bit header fields.
bool HeaderDescribes(const BITMAPDATAHEADER* pbmd, ULONG cBits) {
    return pbmd->bmp2.cx <= 0x10000 && pbmd->bmp2.cy <= 0x10000 && EvenLineBytes(cBits, pbmd->bmp2.cx) <= 0xFFFF;
}

// A 1-bit file has no palette of its own: bit 1 is white. Each pixel becomes 1 exactly when its
// palette entry is white, then the rows are packed in place.
void PackMonoRows(const BITMAPDATAHEADER* pbmd, PBYTE pbRows) {
    BYTE abBit[256];
    for (ULONG i = 0; i < 256; i++)
        abBit[i] = IsWhiteEntry(pbmd->argbColor[i]) ? 1 : 0;
    const BYTE* pbArea = BlockPixels(pbmd);
    for (ULONG i = 0; i < pbmd->bmp2.cbImage; i++)
        pbRows[i] = abBit[pbArea[i]];
    PackPixels1(pbRows, pbRows, pbmd->bmp2.cx, pbmd->bmp2.cy);
}

// Packs the rows for 1 or 4 bits into a new temporary buffer; for 8 bits the pixel area itself
// is used and *ppbTemp stays null.
LONG PrepareRows(const BITMAPDATAHEADER* pbmd, ULONG cBits, const BYTE** ppbRows, PBYTE* ppbTemp,
                 ULONG* pcbRows) {
    ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    *ppbTemp = nullptr;
    *pcbRows = (cBits * cx + 31) / 32 * 4 * cy;
    if (cBits == 8) {
        *ppbRows = BlockPixels(pbmd);
        return 0;
    }
    PVOID pvTemp;
    ULONG cbTemp = cBits == 1 ? pbmd->bmp2.cbImage : *pcbRows;
    LONG rc = DosAllocMem(&pvTemp, cbTemp, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc)
        return rc;
    PBYTE pbTemp = static_cast<PBYTE>(pvTemp);
    if (cBits == 1)
        PackMonoRows(pbmd, pbTemp);
    else
        PackPixels4(BlockPixels(pbmd), pbTemp, cx, cy);
    *ppbRows = *ppbTemp = pbTemp;
    return 0;
}

void PutPaletteEntry(PBYTE pb, RGB2 rgb) {
    pb[0] = rgb.bRed;
    pb[1] = rgb.bGreen;
    pb[2] = rgb.bBlue;
}

void WriteHeader(const BITMAPDATAHEADER* pbmd, ULONG cBits, PBYTE pb) {
    ULONG cColors = pbmd->bmp2.cclrUsed;
    pb[0] = 0x0A;
    pb[1] = cColors > 16 ? 5 : 2;
    pb[2] = 1;
    pb[3] = (BYTE)cBits;
    PutLE16(pb + 8, pbmd->bmp2.cx - 1);
    PutLE16(pb + 10, pbmd->bmp2.cy - 1);
    if (cBits == 1 && cColors <= 16) {
        // The header palette tells what the bits mean: 0 black, 1 white.
        PutPaletteEntry(pb + 16, argbBlackWhite[0]);
        PutPaletteEntry(pb + 19, argbBlackWhite[1]);
    } else if (cColors <= 16) {
        for (ULONG i = 0; i < cColors; i++)
            PutPaletteEntry(pb + 16 + 3 * i, pbmd->argbColor[i]);
    }
    pb[65] = 1;
    PutLE16(pb + 66, EvenLineBytes(cBits, pbmd->bmp2.cx));
    PutLE16(pb + 68, 1);
}

void WriteTrailer(const BITMAPDATAHEADER* pbmd, PBYTE pb) {
    pb[0] = 0x0C;
    for (ULONG i = 0; i < pbmd->bmp2.cclrUsed && i < 256; i++)
        PutPaletteEntry(pb + 1 + 3 * i, pbmd->argbColor[i]);
}

}  // namespace

LONG WritePCX(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    ULONG cBits = WriterDepth(pbmd);
    if (!HeaderDescribes(pbmd, cBits))
        return ERR_UNSUPPORTED;
    bool fTrailer = pbmd->bmp2.cclrUsed > 16;
    const BYTE* pbRows;
    PBYTE pbTemp;
    ULONG cbRows;
    LONG rc = PrepareRows(pbmd, cBits, &pbRows, &pbTemp, &cbRows);
    if (rc)
        return rc;
    uint64_t cbOut = 2 * (uint64_t)cbRows + cbHeader + (fTrailer ? cbTrailer : 0) + cbSpare;
    PVOID pvOut = nullptr;
    rc = cbOut > 0xFFFFFFFFu ? ERROR_NOT_ENOUGH_MEMORY
                             : DosAllocMem(&pvOut, (ULONG)cbOut, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc == 0) {
        PBYTE pbOut = static_cast<PBYTE>(pvOut);
        WriteHeader(pbmd, cBits, pbOut);
        ULONG cbCoded = EncodePCXLines(pbRows, pbmd->bmp2.cx, pbmd->bmp2.cy, cBits, pbOut + cbHeader);
        if (fTrailer)
            WriteTrailer(pbmd, pbOut + cbHeader + cbCoded);
        *ppvFile = pvOut;
        *pcbFile = cbHeader + cbCoded + (fTrailer ? cbTrailer : 0);
    }
    if (pbTemp)
        DosFreeMem(pbTemp);
    return rc;
}
