// Decoding the strips of a TIFF into the rows of a data block. Each strip is decoded (or, when
// uncompressed, read in place) and its rows copied to the block from the top row downward.
// Strips are independent, so large pictures have theirs decoded in ranges on several threads,
// each range with its own buffer, into rows no other strip writes.
#include <algorithm>
#include <cstring>
#include "imagelib/formats/tiff.h"
#include "imagelib/imagelib.h"

namespace {

struct STRIPREADER {
    const BYTE* pb;      // the TIFF bytes
    ULONG cb;
    const TIFFIMAGE* pti;
    ULONG cbRow;         // bytes of one row in the file
    ULONG cbStrip;       // a decoding buffer of cRowsPerStrip rows, or 0 when none is ever needed
    PBITMAPDATAHEADER pbmd;
    bool fCount;                          // count the pixels of each index
    std::atomic<ULONG> aulCounts[256];    // the counts of the ranges done
};

BYTE ReverseBits(BYTE b) {
    b = (BYTE)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (BYTE)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (BYTE)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Finds the rows of one strip: decoded into pbStrip, or where they lie in the file.
LONG LocateStripRows(const STRIPREADER& sr, PBYTE pbStrip, ULONG ulOffset, ULONG cRows, const BYTE** ppbRows) {
    if (ulOffset >= sr.cb) return ERR_INTEGRITY;
    const BYTE* pbData = sr.pb + ulOffset;
    ULONG cbData = sr.cb - ulOffset;
    ULONG cbRows = cRows * sr.cbRow;
    switch (sr.pti->ulCompression) {
    case TIFF_COMPRESSION_LZW: {
        ULONG cbDecoded;
        if (DecodeTIFFLZW(pbData, cbData, pbStrip, sr.cbStrip, &cbDecoded) || cbDecoded < cbRows)
            return ERR_INTEGRITY;
        *ppbRows = pbStrip;
        return 0;
    }
    case TIFF_COMPRESSION_PACKBITS:
        if (DecodePackBits(pbData, cbData, pbStrip, sr.cbRow, cRows, nullptr)) return ERR_INTEGRITY;
        *ppbRows = pbStrip;
        return 0;
    default:
        if (cbRows > cbData) return ERR_INTEGRITY;
        *ppbRows = pbData;
        return 0;
    }
}

void UndoPredictor(PBYTE pbRow, ULONG cb) {
    for (ULONG i = 1; i < cb; i++) pbRow[i] = (BYTE)(pbRow[i] + pbRow[i - 1]);
}

// Undoes the horizontal predictor in the strip buffer.
void PrepareRows(const STRIPREADER& sr, PBYTE pbStrip, ULONG cRows) {
    if (sr.pti->ulPredictor != 2) return;
    for (ULONG r = 0; r < cRows; r++) UndoPredictor(pbStrip + (size_t)r * sr.cbRow, sr.cbRow);
}

PBYTE BlockRow(const STRIPREADER& sr, ULONG y) {
    return BlockPixels(sr.pbmd) + (size_t)(sr.pti->cy - 1 - y) * Stride(sr.pti->cx);
}

void CopyRows(const STRIPREADER& sr, const BYTE* pbRows, ULONG yFirst, ULONG cRows) {
    ULONG cx = sr.pti->cx;
    for (ULONG r = 0; r < cRows; r++, pbRows += sr.cbRow) {
        PBYTE pbDest = BlockRow(sr, yFirst + r);
        if (sr.pti->cBits == 8) std::memcpy(pbDest, pbRows, cx);
        else ExpandBits(pbRows, pbDest, cx, sr.pti->cBits);
    }
}

// 8-bit PackBits rows are decoded straight into the block's rows, and the predictor undone
// there, without the strip buffer.
LONG DecodeStripIntoBlock(const STRIPREADER& sr, ULONG ulOffset, ULONG yFirst, ULONG cRows) {
    if (ulOffset >= sr.cb) return ERR_INTEGRITY;
    const BYTE* pbData = sr.pb + ulOffset;
    ULONG cbData = sr.cb - ulOffset, cx = sr.pti->cx;
    for (ULONG r = 0; r < cRows; r++) {
        PBYTE pbRow = BlockRow(sr, yFirst + r);
        ULONG cbUsed;
        if (DecodePackBits(pbData, cbData, pbRow, cx, 1, &cbUsed)) return ERR_INTEGRITY;
        pbData += cbUsed;
        cbData -= cbUsed;
        if (sr.pti->ulPredictor == 2) UndoPredictor(pbRow, cx);
    }
    return 0;
}

bool DecodesIntoBlock(const TIFFIMAGE& ti) {
    return ti.ulCompression == TIFF_COMPRESSION_PACKBITS && ti.cBits == 8;
}

// A whole 8-bit LZW strip, in a block whose rows have no padding, is decoded straight into the
// block area its rows take, top row lowest, and the rows are then turned round in place. Only
// a short last strip (whose data may hold all rows-per-strip rows) needs the buffer.
bool DecodesInPlace(const TIFFIMAGE& ti, ULONG cRows) {
    return ti.ulCompression == TIFF_COMPRESSION_LZW && ti.cBits == 8 && Stride(ti.cx) == ti.cx &&
           cRows == ti.cRowsPerStrip;
}

void ReverseRows(PBYTE pb, ULONG cbRow, ULONG cRows) {
    for (ULONG r = 0; r < cRows / 2; r++) {
        PBYTE pbUpper = pb + (size_t)r * cbRow;
        std::swap_ranges(pbUpper, pbUpper + cbRow, pb + (size_t)(cRows - 1 - r) * cbRow);
    }
}

LONG DecodeStripInPlace(const STRIPREADER& sr, ULONG ulOffset, ULONG yFirst, ULONG cRows) {
    PBYTE pbArea = BlockRow(sr, yFirst + cRows - 1);
    const BYTE* pbRows;
    LONG rc = LocateStripRows(sr, pbArea, ulOffset, cRows, &pbRows);
    if (rc) return rc;
    PrepareRows(sr, pbArea, cRows);
    ReverseRows(pbArea, sr.cbRow, cRows);
    return 0;
}

// Writes strip rows yFirst .. yFirst + cRows - 1 of the block. A strip decoded through a buffer
// uses *ppvStrip, allocated when first needed.
LONG ReadStripRows(const STRIPREADER& sr, ULONG ulOffset, ULONG yFirst, ULONG cRows, PVOID* ppvStrip) {
    if (DecodesIntoBlock(*sr.pti)) return DecodeStripIntoBlock(sr, ulOffset, yFirst, cRows);
    if (DecodesInPlace(*sr.pti, cRows)) return DecodeStripInPlace(sr, ulOffset, yFirst, cRows);
    if (sr.cbStrip && !*ppvStrip) {
        APIRET rc = DosAllocMem(ppvStrip, sr.cbStrip, PAG_COMMIT | PAG_READ | PAG_WRITE);
        if (rc) return (LONG)rc;
    }
    PBYTE pbStrip = static_cast<PBYTE>(*ppvStrip);
    const BYTE* pbRows;
    LONG rc = LocateStripRows(sr, pbStrip, ulOffset, cRows, &pbRows);
    if (rc) return rc;
    if (pbStrip) PrepareRows(sr, pbStrip, cRows);
    CopyRows(sr, pbRows, yFirst, cRows);
    return 0;
}

// Counts the pixels of the block rows yFirst .. yFirst + cRows - 1 in bands of about 128 KB:
// small bands are counted with tables on the stack, where large areas would take a table from
// the heap for each strip, and the threads' heap traffic costs more than the counting.
void CountRows(const STRIPREADER& sr, ULONG yFirst, ULONG cRows, PULONG paulCounts) {
    const ULONG CB_BAND = 128 * 1024;
    ULONG cx = sr.pti->cx, cBandRows = CB_BAND / Stride(cx) ? CB_BAND / Stride(cx) : 1;
    for (ULONG y = yFirst, yEnd = yFirst + cRows; y < yEnd; y += cBandRows) {
        ULONG c = yEnd - y < cBandRows ? yEnd - y : cBandRows;
        CountPixels(BlockRow(sr, y + c - 1), cx, c, paulCounts);
    }
}

// Reads strip s into its rows of the block, with the range's buffer *ppvStrip; with
// paulCounts, counts the rows' pixels while they are at hand.
LONG ReadStrip(const STRIPREADER& sr, ULONG s, PVOID* ppvStrip, PULONG paulCounts) {
    const TIFFIMAGE& ti = *sr.pti;
    ULONG yFirst = s * ti.cRowsPerStrip;
    ULONG cRows = ti.cy - yFirst < ti.cRowsPerStrip ? ti.cy - yFirst : ti.cRowsPerStrip;
    LONG rc = ReadStripRows(sr, TiffValue(ti.tvStrips, s), yFirst, cRows, ppvStrip);
    if (!rc && paulCounts) CountRows(sr, yFirst, cRows, paulCounts);
    return rc;
}

// Reads the strips sFirst .. sEnd - 1 with a buffer of their own.
void ReadStripRange(STRIPREADER& sr, ULONG sFirst, ULONG sEnd, STRIPFAILURE& failure) {
    PVOID pvStrip = nullptr;
    ULONG aulCounts[256] = {};
    for (ULONG s = sFirst; s < sEnd && failure.Allows(s); s++) {
        LONG rc = ReadStrip(sr, s, &pvStrip, sr.fCount ? aulCounts : nullptr);
        if (rc) {
            failure.Record(s, rc);
            break;
        }
    }
    for (ULONG i = 0; sr.fCount && i < 256; i++) {
        if (aulCounts[i]) sr.aulCounts[i].fetch_add(aulCounts[i], std::memory_order_relaxed);
    }
    if (pvStrip) DosFreeMem(pvStrip);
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

}  // namespace

LONG ReadTIFFStrips(const BYTE* pb, ULONG cb, const TIFFIMAGE& ti, PBITMAPDATAHEADER pbmd, PULONG paulCounts) {
    STRIPREADER sr = {pb, cb, &ti, 0, 0, pbmd, paulCounts != nullptr, {}};
    sr.cbRow = (ULONG)(((uint64_t)ti.cBits * ti.cx + 7) / 8);
    ULONG cStrips = (ULONG)(((uint64_t)ti.cy + ti.cRowsPerStrip - 1) / ti.cRowsPerStrip);   // those holding rows
    if (ti.ulCompression != TIFF_COMPRESSION_NONE && !DecodesIntoBlock(ti)) {
        uint64_t cbStrip = (uint64_t)sr.cbRow * ti.cRowsPerStrip;
        if (cbStrip > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
        sr.cbStrip = (ULONG)cbStrip;
    }
    PBYTE pbReversed = nullptr;
    if (ti.ulFillOrder == 2) {
        LONG rc = ReverseStoredBytes(pb, cb, &pbReversed);
        if (rc) return rc;
        sr.pb = pbReversed;
    }
    LONG rc = ForEachStripRange(cStrips, (uint64_t)sr.cbRow * ti.cy + cb,
                                [&](ULONG sFirst, ULONG sEnd, STRIPFAILURE& failure) { ReadStripRange(sr, sFirst, sEnd, failure); });
    for (ULONG i = 0; !rc && paulCounts && i < 256; i++) paulCounts[i] += sr.aulCounts[i].load(std::memory_order_relaxed);
    if (pbReversed) DosFreeMem(pbReversed);
    return rc;
}
