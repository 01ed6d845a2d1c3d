// The TIFF writer: a little-endian file of PackBits strips of about 8 KB each, laid out as
// header, strip arrays (several strips only), colour map (4 and 8 bits), strips, directory.
#include <cstring>
#include "imagelib/formats/tiff.h"
#include "imagelib/parallel.h"

namespace {

const ULONG TIFF_HEADER_SIZE = 8;
const ULONG STRIP_TARGET_BYTES = 8192;
const ULONG MAX_IFD_ENTRIES = 11;

struct TIFFLAYOUT {
    ULONG cx, cy;
    ULONG cBits;
    ULONG cColorEntries;   // T: 0, 16 or 256
    ULONG cbRow;           // n, bytes of one row
    ULONG cbCodedRow;      // worst-case PackBits row
    ULONG cRowsPerStrip;
    ULONG cStrips;
    ULONG cbCount;         // 2 (SHORT) or, when a strip could exceed 65535 bytes, 4 (LONG)
    ULONG ibOffsets, ibCounts, ibColorMap, ibStrips;
    uint64_t cbBuffer;
};

void PlanLayout(const BITMAPDATAHEADER* pbmd, TIFFLAYOUT* pl) {
    pl->cx = pbmd->bmp2.cx;
    pl->cy = pbmd->bmp2.cy;
    pl->cBits = WriterDepth(pbmd);
    pl->cColorEntries = pl->cBits == 1 ? 0 : 1u << pl->cBits;
    pl->cbRow = (ULONG)(((uint64_t)pl->cBits * pl->cx + 7) / 8);
    pl->cbCodedRow = pl->cbRow + (pl->cbRow + 127) / 128;
    ULONG cRows = STRIP_TARGET_BYTES / pl->cbRow;
    if (cRows < 1) cRows = 1;
    pl->cRowsPerStrip = cRows < pl->cy ? cRows : pl->cy;
    pl->cStrips = (pl->cy + pl->cRowsPerStrip - 1) / pl->cRowsPerStrip;
    uint64_t cbWorstStrip = (uint64_t)pl->cRowsPerStrip * pl->cbCodedRow + 1;
    pl->cbCount = cbWorstStrip > 0xFFFF ? 4 : 2;
    ULONG cbArrays = pl->cStrips > 1 ? (4 + pl->cbCount) * pl->cStrips : 0;
    pl->ibOffsets = TIFF_HEADER_SIZE;
    pl->ibCounts = TIFF_HEADER_SIZE + 4 * pl->cStrips;
    pl->ibColorMap = TIFF_HEADER_SIZE + cbArrays;
    pl->ibStrips = pl->ibColorMap + 6 * pl->cColorEntries;
    // Each strip may take one byte more than its worst case to make its length even.
    pl->cbBuffer = pl->ibStrips + (uint64_t)pl->cStrips * pl->cRowsPerStrip * pl->cbCodedRow +
                   pl->cStrips + 2 + 12 * MAX_IFD_ENTRIES + 4;
}

// Packs 1- and 4-bit rows into a new buffer; a black-and-white pixel gets the bit 1 exactly
// when its palette entry is white, as photometric 1 reads it.
LONG PackRows(const BITMAPDATAHEADER* pbmd, const TIFFLAYOUT& l, PBYTE* ppbPacked) {
    PVOID pv;
    APIRET rc = DosAllocMem(&pv, pbmd->bmp2.cbImage, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc) return (LONG)rc;
    PBYTE pbPacked = static_cast<PBYTE>(pv);
    if (l.cBits == 1) {
        BYTE abWhite[256];
        for (ULONG i = 0; i < 256; i++) abWhite[i] = IsWhiteEntry(pbmd->argbColor[i]) ? 1 : 0;
        TranslatePixels(BlockPixels(pbmd), pbPacked, l.cx, l.cy, abWhite);
        PackPixels1(pbPacked, pbPacked, l.cx, l.cy);
    } else {
        PackPixels4(BlockPixels(pbmd), pbPacked, l.cx, l.cy);
    }
    *ppbPacked = pbPacked;
    return 0;
}

void WriteColorMap(const BITMAPDATAHEADER* pbmd, const TIFFLAYOUT& l, PBYTE pbFile) {
    PBYTE pb = pbFile + l.ibColorMap;
    ULONG cUsed = pbmd->bmp2.cclrUsed < l.cColorEntries ? pbmd->bmp2.cclrUsed : l.cColorEntries;
    ULONG T = l.cColorEntries;
    for (ULONG i = 0; i < cUsed; i++) {
        const RGB2& rgb = pbmd->argbColor[i];
        PutLE16(pb + 2 * i, rgb.bRed * 257u);
        PutLE16(pb + 2 * (T + i), rgb.bGreen * 257u);
        PutLE16(pb + 2 * (2 * T + i), rgb.bBlue * 257u);
    }
}

// Strips are coded in ranges on several threads, each at the place it would take if every row
// before it coded to its worst case; they are then moved down to follow one another, in order, which
// never overwrites a strip still to be moved. Each strip's length goes straight into the byte
// counts array (one strip: into cbOneStrip).
struct STRIPWRITER {
    const TIFFLAYOUT* pl;
    const BYTE* pbRows;      // the top row is the last one
    ULONG cbStride;
    PBYTE pbFile;
    ULONG cbOneStrip;
};

ULONG WorstStripOffset(const TIFFLAYOUT& l, ULONG s) {
    return l.ibStrips + s * (l.cRowsPerStrip * l.cbCodedRow + 1);
}

void PutStripLength(STRIPWRITER& sw, ULONG s, ULONG cb) {
    const TIFFLAYOUT& l = *sw.pl;
    if (l.cStrips == 1) sw.cbOneStrip = cb;
    else if (l.cbCount == 2) PutLE16(sw.pbFile + l.ibCounts + 2 * s, cb);
    else PutLE32(sw.pbFile + l.ibCounts + 4 * s, cb);
}

ULONG StripLength(const STRIPWRITER& sw, ULONG s) {
    const TIFFLAYOUT& l = *sw.pl;
    if (l.cStrips == 1) return sw.cbOneStrip;
    return l.cbCount == 2 ? GetLE16(sw.pbFile + l.ibCounts + 2 * s) : GetLE32(sw.pbFile + l.ibCounts + 4 * s);
}

// Codes the rows of strip s, top row first, at its worst-case place, made even with a zero byte.
void CodeStrip(STRIPWRITER& sw, ULONG s) {
    const TIFFLAYOUT& l = *sw.pl;
    PBYTE pbOut = sw.pbFile + WorstStripOffset(l, s);
    ULONG yFirst = s * l.cRowsPerStrip, ib = 0;
    ULONG yEnd = yFirst + l.cRowsPerStrip < l.cy ? yFirst + l.cRowsPerStrip : l.cy;
    for (ULONG y = yFirst; y < yEnd; y++) {
        const BYTE* pbRow = sw.pbRows + (size_t)(l.cy - 1 - y) * sw.cbStride;
        ib += EncodePackBits(pbRow, l.cbRow, pbOut + ib);
    }
    if (ib & 1) pbOut[ib++] = 0;
    PutStripLength(sw, s, ib);
}

// Moves the strips together and fills in the offsets array; returns the offset after the last strip.
ULONG JoinStrips(const STRIPWRITER& sw, PULONG pulOneOffset, PULONG pcbOneStrip) {
    const TIFFLAYOUT& l = *sw.pl;
    ULONG ib = l.ibStrips;
    for (ULONG s = 0; s < l.cStrips; s++) {
        ULONG cb = StripLength(sw, s);
        std::memmove(sw.pbFile + ib, sw.pbFile + WorstStripOffset(l, s), cb);
        if (l.cStrips > 1) PutLE32(sw.pbFile + l.ibOffsets + 4 * s, ib);
        *pulOneOffset = ib;
        *pcbOneStrip = cb;
        ib += cb;
    }
    return ib;
}

// Codes the strips into the file buffer; returns the offset after the last strip.
ULONG WriteStrips(const TIFFLAYOUT& l, const BYTE* pbRows, ULONG cbStride, PBYTE pbFile,
                  PULONG pulOneOffset, PULONG pcbOneStrip) {
    STRIPWRITER sw = {&l, pbRows, cbStride, pbFile, 0};
    ForEachRange(l.cStrips, 1, 2 * (size_t)l.cbRow * l.cy, [&](ULONG sFirst, ULONG sEnd) {
        for (ULONG s = sFirst; s < sEnd; s++) CodeStrip(sw, s);
    });
    return JoinStrips(sw, pulOneOffset, pcbOneStrip);
}

PBYTE PutEntry(PBYTE pb, USHORT usTag, USHORT usType, ULONG cValues, ULONG ulValue) {
    PutLE16(pb, usTag);
    PutLE16(pb + 2, usType);
    PutLE32(pb + 4, cValues);
    // A single SHORT sits in the field's first two bytes; the other two are zero.
    PutLE32(pb + 8, usType == TIFF_SHORT && cValues == 1 ? ulValue & 0xFFFF : ulValue);
    return pb + 12;
}

// The byte counts' entry: one count, two SHORT counts or a LONG, in the entry itself; more at
// the array's offset.
PBYTE PutByteCounts(PBYTE pb, const TIFFLAYOUT& l, const BYTE* pbFile, ULONG cbOneStrip) {
    USHORT usType = l.cbCount == 2 ? TIFF_SHORT : TIFF_LONG;
    if (l.cStrips == 1) return PutEntry(pb, 279, usType, 1, cbOneStrip);
    if (l.cStrips * l.cbCount <= 4) {
        PutEntry(pb, 279, usType, l.cStrips, 0);
        std::memcpy(pb + 8, pbFile + l.ibCounts, 4);
        return pb + 12;
    }
    return PutEntry(pb, 279, usType, l.cStrips, l.ibCounts);
}

ULONG WriteDirectory(const TIFFLAYOUT& l, PBYTE pbFile, ULONG ibIFD, ULONG ulOneOffset, ULONG cbOneStrip) {
    PBYTE pb = pbFile + ibIFD;
    ULONG cEntries = l.cColorEntries ? 11 : 10;
    PutLE16(pb, cEntries);
    pb += 2;
    pb = PutEntry(pb, 254, TIFF_LONG, 1, 0);
    pb = PutEntry(pb, 256, TIFF_LONG, 1, l.cx);
    pb = PutEntry(pb, 257, TIFF_LONG, 1, l.cy);
    pb = PutEntry(pb, 258, TIFF_SHORT, 1, l.cBits);
    pb = PutEntry(pb, 259, TIFF_SHORT, 1, TIFF_COMPRESSION_PACKBITS);
    pb = PutEntry(pb, 262, TIFF_SHORT, 1, l.cBits == 1 ? 1 : 3);
    pb = PutEntry(pb, 273, TIFF_LONG, l.cStrips, l.cStrips == 1 ? ulOneOffset : l.ibOffsets);
    pb = PutEntry(pb, 277, TIFF_SHORT, 1, 1);
    pb = PutEntry(pb, 278, TIFF_LONG, 1, l.cRowsPerStrip);
    pb = PutByteCounts(pb, l, pbFile, cbOneStrip);
    if (l.cColorEntries) pb = PutEntry(pb, 320, TIFF_SHORT, 3 * l.cColorEntries, l.ibColorMap);
    PutLE32(pb, 0);
    return ibIFD + 2 + 12 * cEntries + 4;
}

}  // namespace

LONG WriteTIFF(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    TIFFLAYOUT l;
    PlanLayout(pbmd, &l);
    if (l.cbBuffer > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
    PBYTE pbPacked = nullptr;
    if (l.cBits < 8) {
        LONG rc = PackRows(pbmd, l, &pbPacked);
        if (rc) return rc;
    }
    PVOID pv;
    APIRET rc = DosAllocMem(&pv, (ULONG)l.cbBuffer, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc) {
        if (pbPacked) DosFreeMem(pbPacked);
        return (LONG)rc;
    }
    PBYTE pbFile = static_cast<PBYTE>(pv);
    pbFile[0] = 'I'; pbFile[1] = 'I';
    PutLE16(pbFile + 2, 42);
    if (l.cColorEntries) WriteColorMap(pbmd, l, pbFile);
    const BYTE* pbRows = pbPacked ? pbPacked : BlockPixels(pbmd);
    ULONG cbStride = pbPacked ? (ULONG)(((uint64_t)l.cBits * l.cx + 31) / 32 * 4) : Stride(l.cx);
    ULONG ulOneOffset = 0, cbOneStrip = 0;
    ULONG ibIFD = WriteStrips(l, pbRows, cbStride, pbFile, &ulOneOffset, &cbOneStrip);
    PutLE32(pbFile + 4, ibIFD);
    *pcbFile = WriteDirectory(l, pbFile, ibIFD, ulOneOffset, cbOneStrip);
    *ppvFile = pbFile;
    if (pbPacked) DosFreeMem(pbPacked);
    return 0;
}
