// The TIFF reader: one sample of 1 to 8 bits per pixel, uncompressed, LZW or PackBits strips,
// with a colour map or a grey ramp. Only the first directory is read.
#include <utility>
#include "imagelib/formats/tiff.h"

namespace {

const RGB2 rgbBlack = {0, 0, 0, 0};
const RGB2 rgbWhite = {255, 255, 255, 0};

void SetColorMap(const TIFFVALUES& tv, PBITMAPDATAHEADER pbmd) {
    ULONG n = tv.cValues / 3;
    for (ULONG i = 0; i < n && i < 256; i++) {
        RGB2& rgb = pbmd->argbColor[i];
        rgb.bRed = (BYTE)(TiffValue(tv, i) >> 8);
        rgb.bGreen = (BYTE)(TiffValue(tv, n + i) >> 8);
        rgb.bBlue = (BYTE)(TiffValue(tv, 2 * n + i) >> 8);
        rgb.fcOptions = 0;
    }
}

void SetGreyRamp(ULONG cBits, bool fWhiteIsZero, PBITMAPDATAHEADER pbmd) {
    ULONG cColors = 1u << cBits, ulStep = 255 / (cColors - 1);
    for (ULONG i = 0; i < cColors; i++) {
        BYTE bLevel = (BYTE)(i * ulStep);
        if (fWhiteIsZero) bLevel = (BYTE)(255 - bLevel);
        pbmd->argbColor[i] = {bLevel, bLevel, bLevel, 0};
    }
}

// A 1-bit file without a colour map gets black and white; grey files their ramp.
void SetPalette(const TIFFIMAGE& ti, PBITMAPDATAHEADER pbmd) {
    pbmd->bmp2.cclrUsed = 1u << ti.cBits;
    if (ti.tvColors.cValues && (ti.cBits > 1 || ti.ulPhotometric == 3)) {
        SetColorMap(ti.tvColors, pbmd);
    } else if (ti.cBits == 1) {
        pbmd->argbColor[0] = rgbBlack;
        pbmd->argbColor[1] = rgbWhite;
    } else {
        SetGreyRamp(ti.cBits, ti.ulPhotometric == 0, pbmd);
    }
}

// White-is-zero black and white: index 1 (white) where the file has 0. The bytes after each
// row's last pixel are left 0.
void InvertMonoPixels(PBITMAPDATAHEADER pbmd) {
    ULONG cx = pbmd->bmp2.cx, cbStride = Stride(cx);
    PBYTE pbRow = BlockPixels(pbmd);
    for (ULONG y = 0; y < pbmd->bmp2.cy; y++, pbRow += cbStride) {
        for (ULONG x = 0; x < cx; x++) pbRow[x] ^= 1;
    }
}

}  // namespace

LONG ReadTIFFData(PBYTE pb, ULONG cb, PBITMAPDATAHEADER* ppbmd, PULONG paulCounts) {
    if (cb < 8) return ERR_INTEGRITY;
    if (pb[0] == 'M' && pb[1] == 'M') {
        LONG rc = ConvertTIFFByteOrder(pb, cb);
        if (rc) return rc;
    } else if (pb[0] != 'I' || pb[1] != 'I') {
        return ERR_INTEGRITY;
    }
    TIFFIMAGE ti;
    LONG rc = ParseTIFFDirectory(pb, cb, &ti);
    if (rc) return rc;
    PBITMAPDATAHEADER pbmd;
    rc = AllocateBlock(ti.cx, ti.cy, &pbmd);
    if (rc) return rc;
    SetPalette(ti, pbmd);
    rc = ReadTIFFStrips(pb, cb, ti, pbmd, paulCounts);
    if (rc) {
        DosFreeMem(pbmd);
        return rc;
    }
    if (ti.cBits == 1 && ti.ulPhotometric == 0) {
        InvertMonoPixels(pbmd);
        if (paulCounts) std::swap(paulCounts[0], paulCounts[1]);
    }
    *ppbmd = pbmd;
    return 0;
}

LONG ReadTIFFCounted(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat, PULONG paulCounts,
                     bool* pfCounted) {
    LONG rc = ReadTIFFData(pbFile, cbFile, ppbmd, paulCounts);
    if (rc) return rc;
    *pidFormat = FMT_TIFF;
    *pfCounted = true;
    return 0;
}

LONG ReadTIFFIntel(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    LONG rc = ReadTIFFData(pbFile, cbFile, ppbmd);
    if (!rc) *pidFormat = FMT_TIFF;
    return rc;
}

LONG ReadTIFFMotorola(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    return ReadTIFFIntel(pbFile, cbFile, ppbmd, pidFormat);
}
