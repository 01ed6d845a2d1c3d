// Decoding the strips of a TIFF into the rows of a data block. Each strip is decoded (or, when
// uncompressed, read in place) and its rows copied to the block from the top row downward.
#include <cstring>
#include "imagelib/formats/tiff.h"

namespace {

struct STRIPREADER {
    const BYTE* pb;      // the TIFF bytes
    ULONG cb;
    const TIFFIMAGE* pti;
    ULONG cbRow;         // bytes of one row in the file
    PBYTE pbStrip;       // decoding buffer of cRowsPerStrip rows, or null
    ULONG cbStrip;
    PBITMAPDATAHEADER pbmd;
};

BYTE ReverseBits(BYTE b) {
    b = (BYTE)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (BYTE)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (BYTE)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Finds the rows of one strip: decoded into the strip buffer, or where they lie in the file.
LONG LocateStripRows(STRIPREADER& sr, ULONG ulOffset, ULONG cRows, const BYTE** ppbRows) {
    if (ulOffset >= sr.cb) return ERR_INTEGRITY;
    const BYTE* pbData = sr.pb + ulOffset;
    ULONG cbData = sr.cb - ulOffset;
    ULONG cbRows = cRows * sr.cbRow;
    switch (sr.pti->ulCompression) {
    case TIFF_COMPRESSION_LZW: {
        ULONG cbDecoded;
        if (DecodeTIFFLZW(pbData, cbData, sr.pbStrip, sr.cbStrip, &cbDecoded) || cbDecoded < cbRows)
            return ERR_INTEGRITY;
        *ppbRows = sr.pbStrip;
        return 0;
    }
    case TIFF_COMPRESSION_PACKBITS:
        if (DecodePackBits(pbData, cbData, sr.pbStrip, sr.cbRow, cRows, nullptr)) return ERR_INTEGRITY;
        *ppbRows = sr.pbStrip;
        return 0;
    default:
        if (cbRows > cbData) return ERR_INTEGRITY;
        *ppbRows = pbData;
        return 0;
    }
}

// Undoes the horizontal predictor in the strip buffer.
void PrepareRows(const STRIPREADER& sr, ULONG cRows) {
    if (sr.pti->ulPredictor != 2) return;
    ULONG cb = cRows * sr.cbRow;
    for (PBYTE pbRow = sr.pbStrip; pbRow < sr.pbStrip + cb; pbRow += sr.cbRow) {
        for (ULONG i = 1; i < sr.cbRow; i++) pbRow[i] = (BYTE)(pbRow[i] + pbRow[i - 1]);
    }
}

void CopyRows(const STRIPREADER& sr, const BYTE* pbRows, ULONG yFirst, ULONG cRows) {
    ULONG cx = sr.pti->cx, cy = sr.pti->cy, cbStride = Stride(cx);
    PBYTE pbPixels = BlockPixels(sr.pbmd);
    for (ULONG r = 0; r < cRows; r++, pbRows += sr.cbRow) {
        PBYTE pbDest = pbPixels + (size_t)(cy - 1 - (yFirst + r)) * cbStride;
        if (sr.pti->cBits == 8) std::memcpy(pbDest, pbRows, cx);
        else ExpandBits(pbRows, pbDest, cx, sr.pti->cBits);
    }
}

// 8-bit PackBits rows are decoded straight into the block's rows, and the predictor undone
// there, without the strip buffer.
LONG DecodeStripIntoBlock(const STRIPREADER& sr, ULONG ulOffset, ULONG yFirst, ULONG cRows) {
    if (ulOffset >= sr.cb) return ERR_INTEGRITY;
    const BYTE* pbData = sr.pb + ulOffset;
    ULONG cbData = sr.cb - ulOffset, cx = sr.pti->cx, cy = sr.pti->cy;
    PBYTE pbPixels = BlockPixels(sr.pbmd);
    for (ULONG r = 0; r < cRows; r++) {
        PBYTE pbRow = pbPixels + (size_t)(cy - 1 - (yFirst + r)) * Stride(cx);
        ULONG cbUsed;
        if (DecodePackBits(pbData, cbData, pbRow, cx, 1, &cbUsed)) return ERR_INTEGRITY;
        pbData += cbUsed;
        cbData -= cbUsed;
        if (sr.pti->ulPredictor == 2) {
            for (ULONG i = 1; i < cx; i++) pbRow[i] = (BYTE)(pbRow[i] + pbRow[i - 1]);
        }
    }
    return 0;
}

bool DecodesIntoBlock(const TIFFIMAGE& ti) {
    return ti.ulCompression == TIFF_COMPRESSION_PACKBITS && ti.cBits == 8;
}

LONG ReadStrips(STRIPREADER& sr) {
    const TIFFIMAGE& ti = *sr.pti;
    for (ULONG s = 0; s < ti.tvStrips.cValues; s++) {
        uint64_t yFirst = (uint64_t)s * ti.cRowsPerStrip;
        if (yFirst >= ti.cy) break;
        ULONG cRows = ti.cy - (ULONG)yFirst < ti.cRowsPerStrip ? ti.cy - (ULONG)yFirst : ti.cRowsPerStrip;
        if (DecodesIntoBlock(ti)) {
            LONG rc = DecodeStripIntoBlock(sr, TiffValue(ti.tvStrips, s), (ULONG)yFirst, cRows);
            if (rc) return rc;
            continue;
        }
        const BYTE* pbRows;
        LONG rc = LocateStripRows(sr, TiffValue(ti.tvStrips, s), cRows, &pbRows);
        if (rc) return rc;
        if (sr.pbStrip) PrepareRows(sr, cRows);
        CopyRows(sr, pbRows, (ULONG)yFirst, cRows);
    }
    return 0;
}

// With FillOrder 2 every stored byte, coded or not, has its first bit in the least significant
// place. The strips are read from a copy of the bytes turned round, so that the decoders and
// the row copy see the usual order; the directory and its arrays stay where they are.
LONG ReverseStoredBytes(const BYTE* pb, ULONG cb, PBYTE* ppbReversed) {
    PVOID pv;
    APIRET rc = DosAllocMem(&pv, cb, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc) return (LONG)rc;
    PBYTE pbReversed = static_cast<PBYTE>(pv);
    BYTE abReversed[256];
    for (ULONG i = 0; i < 256; i++) abReversed[i] = ReverseBits((BYTE)i);
    for (ULONG i = 0; i < cb; i++) pbReversed[i] = abReversed[pb[i]];
    *ppbReversed = pbReversed;
    return 0;
}

LONG AllocateStripBuffer(STRIPREADER& sr) {
    uint64_t cbStrip = (uint64_t)sr.cbRow * sr.pti->cRowsPerStrip;
    if (cbStrip > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
    sr.cbStrip = (ULONG)cbStrip;
    PVOID pv;
    APIRET rc = DosAllocMem(&pv, sr.cbStrip, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc) return (LONG)rc;
    sr.pbStrip = static_cast<PBYTE>(pv);
    return 0;
}

}  // namespace

LONG ReadTIFFStrips(const BYTE* pb, ULONG cb, const TIFFIMAGE& ti, PBITMAPDATAHEADER pbmd) {
    STRIPREADER sr = {pb, cb, &ti, 0, nullptr, 0, pbmd};
    sr.cbRow = (ULONG)(((uint64_t)ti.cBits * ti.cx + 7) / 8);
    PBYTE pbReversed = nullptr;
    LONG rc = 0;
    if (ti.ulFillOrder == 2) {
        rc = ReverseStoredBytes(pb, cb, &pbReversed);
        sr.pb = pbReversed;
    }
    bool fCoded = ti.ulCompression != TIFF_COMPRESSION_NONE;
    if (!rc && fCoded && !DecodesIntoBlock(ti)) rc = AllocateStripBuffer(sr);
    if (!rc) rc = ReadStrips(sr);
    if (sr.pbStrip) DosFreeMem(sr.pbStrip);
    if (pbReversed) DosFreeMem(pbReversed);
    return rc;
}
