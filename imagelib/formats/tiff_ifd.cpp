// Reading the first image file directory of a little-endian TIFF into the values the reader
// uses. Layouts the reader cannot show as their picture are refused with ERR_UNSUPPORTED;
// values that do not fit the file with ERR_INTEGRITY.
#include "imagelib/formats/tiff.h"

namespace {

enum TagSlot {
    SLOT_WIDTH, SLOT_LENGTH, SLOT_BITS, SLOT_COMPRESSION, SLOT_PHOTOMETRIC, SLOT_FILLORDER,
    SLOT_STRIPS, SLOT_SAMPLES, SLOT_ROWS, SLOT_PREDICTOR, SLOT_COLORMAP, SLOT_TILES, C_SLOTS
};

struct TAGMAP { USHORT usTag; TagSlot slot; };
const TAGMAP aTags[] = {
    {256, SLOT_WIDTH}, {257, SLOT_LENGTH}, {258, SLOT_BITS}, {259, SLOT_COMPRESSION},
    {262, SLOT_PHOTOMETRIC}, {266, SLOT_FILLORDER}, {273, SLOT_STRIPS}, {277, SLOT_SAMPLES},
    {278, SLOT_ROWS}, {317, SLOT_PREDICTOR}, {320, SLOT_COLORMAP},
    {322, SLOT_TILES}, {323, SLOT_TILES}, {324, SLOT_TILES}, {325, SLOT_TILES},
};

// The entries of the first directory that matter, by slot (null when absent).
struct DIRECTORY {
    const BYTE* apbEntry[C_SLOTS];
};

LONG CollectEntries(const BYTE* pb, ULONG cb, DIRECTORY* pdir) {
    for (auto& pbEntry : pdir->apbEntry) pbEntry = nullptr;
    if (cb < 8) return ERR_INTEGRITY;
    ULONG ulIFD = GetLE32(pb + 4);
    if (ulIFD > cb || cb - ulIFD < 2) return ERR_INTEGRITY;
    ULONG cEntries = GetLE16(pb + ulIFD);
    if ((uint64_t)12 * cEntries > cb - ulIFD - 2) return ERR_INTEGRITY;
    const BYTE* pbEntry = pb + ulIFD + 2;
    for (ULONG i = 0; i < cEntries; i++, pbEntry += 12) {
        USHORT usTag = GetLE16(pbEntry);
        for (const TAGMAP& tm : aTags) {
            if (tm.usTag == usTag && !pdir->apbEntry[tm.slot]) pdir->apbEntry[tm.slot] = pbEntry;
        }
    }
    return 0;
}

// Finds the SHORT or LONG values of an entry. Returns 0 (cValues 0 when the entry is absent or
// of another type, which the reader ignores) or ERR_INTEGRITY when they lie outside the file.
LONG LocateValues(const BYTE* pb, ULONG cb, const BYTE* pbEntry, TIFFVALUES* ptv) {
    ptv->pb = nullptr;
    ptv->cValues = 0;
    ptv->cbValue = 0;
    if (!pbEntry) return 0;
    USHORT usType = GetLE16(pbEntry + 2);
    if (usType != TIFF_SHORT && usType != TIFF_LONG) return 0;
    ULONG cbValue = usType == TIFF_SHORT ? 2 : 4;
    ULONG cValues = GetLE32(pbEntry + 4);
    uint64_t cbValues = (uint64_t)cValues * cbValue;
    const BYTE* pbValues = pbEntry + 8;
    if (cbValues > 4) {
        ULONG ulOffset = GetLE32(pbEntry + 8);
        if (ulOffset > cb || cbValues > cb - ulOffset) return ERR_INTEGRITY;
        pbValues = pb + ulOffset;
    }
    ptv->pb = pbValues;
    ptv->cValues = cValues;
    ptv->cbValue = cbValue;
    return 0;
}

// The first value of a SHORT or LONG entry, or ulDefault when there is none.
LONG ScalarValue(const BYTE* pb, ULONG cb, const BYTE* pbEntry, ULONG ulDefault, PULONG pul) {
    TIFFVALUES tv;
    LONG rc = LocateValues(pb, cb, pbEntry, &tv);
    if (rc) return rc;
    *pul = tv.cValues ? TiffValue(tv, 0) : ulDefault;
    return 0;
}

// The sample layout the reader supports: one sample of 1 to 8 bits in strips.
LONG CheckSampleLayout(const BYTE* pb, ULONG cb, const DIRECTORY& dir, TIFFIMAGE* pti) {
    ULONG cSamples;
    LONG rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_SAMPLES], 1, &cSamples);
    if (rc) return rc;
    if (cSamples != 1 || dir.apbEntry[SLOT_TILES]) return ERR_UNSUPPORTED;
    rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_BITS], 1, &pti->cBits);
    if (rc) return rc;
    if (pti->cBits > 8) return ERR_UNSUPPORTED;
    return pti->cBits == 0 ? ERR_INTEGRITY : 0;
}

LONG ReadCodingFields(const BYTE* pb, ULONG cb, const DIRECTORY& dir, TIFFIMAGE* pti) {
    LONG rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_COMPRESSION], TIFF_COMPRESSION_NONE, &pti->ulCompression);
    if (!rc) rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_PHOTOMETRIC], 0, &pti->ulPhotometric);
    if (!rc) rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_FILLORDER], 1, &pti->ulFillOrder);
    if (!rc) rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_PREDICTOR], 1, &pti->ulPredictor);
    if (rc) return rc;
    if (pti->ulFillOrder != 2) pti->ulFillOrder = 1;
    bool fCoded = pti->ulCompression == TIFF_COMPRESSION_LZW || pti->ulCompression == TIFF_COMPRESSION_PACKBITS;
    if (!fCoded && pti->ulCompression != TIFF_COMPRESSION_NONE) return ERR_UNSUPPORTED;
    // Grey (0, 1), palette (3) and transparency masks (4) are single-sample pictures; the
    // colour models need more samples, which a file with one sample would show as garbage.
    ULONG ulPhoto = pti->ulPhotometric;
    if (ulPhoto != 0 && ulPhoto != 1 && ulPhoto != 3 && ulPhoto != 4) return ERR_UNSUPPORTED;
    // The horizontal predictor belongs to the coded data; it is undone for 8-bit samples only.
    if (!fCoded) pti->ulPredictor = 1;
    if (pti->ulPredictor != 1 && (pti->ulPredictor != 2 || pti->cBits != 8)) return ERR_UNSUPPORTED;
    return 0;
}

LONG ReadGeometry(const BYTE* pb, ULONG cb, const DIRECTORY& dir, TIFFIMAGE* pti) {
    LONG rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_WIDTH], 0, &pti->cx);
    if (!rc) rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_LENGTH], 0, &pti->cy);
    if (!rc) rc = ScalarValue(pb, cb, dir.apbEntry[SLOT_ROWS], pti->cy, &pti->cRowsPerStrip);
    if (!rc) rc = LocateValues(pb, cb, dir.apbEntry[SLOT_STRIPS], &pti->tvStrips);
    if (rc) return rc;
    if (pti->cx == 0 || pti->cy == 0 || pti->cRowsPerStrip == 0 || pti->tvStrips.cValues == 0)
        return ERR_INTEGRITY;
    if (pti->cRowsPerStrip > pti->cy) pti->cRowsPerStrip = pti->cy;
    // Every row must come from a listed strip: a few bytes claiming a huge picture whose
    // strips are missing would otherwise be shown as an empty picture of that size.
    ULONG cStripsNeeded = (ULONG)(((uint64_t)pti->cy + pti->cRowsPerStrip - 1) / pti->cRowsPerStrip);
    return pti->tvStrips.cValues < cStripsNeeded ? ERR_INTEGRITY : 0;
}

// A grey file (photometric 0 or 1 given) keeps its ramp whatever colour map it carries, as
// other programs show it; without the photometric tag a colour map still gives the palette.
LONG ReadColorMap(const BYTE* pb, ULONG cb, const DIRECTORY& dir, TIFFIMAGE* pti) {
    const BYTE* pbEntry = dir.apbEntry[SLOT_COLORMAP];
    if (pbEntry && GetLE16(pbEntry + 2) != TIFF_SHORT) pbEntry = nullptr;
    bool fGrey = dir.apbEntry[SLOT_PHOTOMETRIC] && pti->ulPhotometric <= 1;
    if (fGrey) pbEntry = nullptr;
    LONG rc = LocateValues(pb, cb, pbEntry, &pti->tvColors);
    if (!rc && pti->tvColors.cValues < 3) pti->tvColors.cValues = 0;
    return rc;
}

}  // namespace

LONG ParseTIFFDirectory(const BYTE* pb, ULONG cb, TIFFIMAGE* pti) {
    DIRECTORY dir;
    TIFFIMAGE ti = {};
    LONG rc = CollectEntries(pb, cb, &dir);
    if (!rc) rc = CheckSampleLayout(pb, cb, dir, &ti);
    if (!rc) rc = ReadCodingFields(pb, cb, dir, &ti);
    if (!rc) rc = ReadGeometry(pb, cb, dir, &ti);
    if (!rc) rc = ReadColorMap(pb, cb, dir, &ti);
    if (rc) return rc;
    *pti = ti;
    return 0;
}
