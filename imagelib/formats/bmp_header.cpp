// The information headers of the three BMP variants, checked and turned into one layout.
#include <cstring>
#include "imagelib/formats/bmp.h"

namespace {

const ULONG offInfoHeader = BMP_FILEHEADER_SIZE;
const ULONG cbHeaderOS2v1 = 12;
const ULONG cbHeaderWindows = 40;
const ULONG cMaxColors = 256;

bool IsSupportedDepth(ULONG cBits) { return cBits == 1 || cBits == 4 || cBits == 8; }
// The accepted codes 0, 1 and 2 are the ones ConvertPixels later switches on to choose plain rows,
// DecodeRle8 or DecodeRle4.
bool IsSupportedCompression(ULONG ul) { return ul <= 2; }

// The colour count a header gives, or 2^bits when it gives none.
ULONG ColorsFor(ULONG cclrUsed, ULONG cBits) { return cclrUsed != 0 ? cclrUsed : 1u << cBits; }

// Adds in 64 bits because cbHeader may come straight from the file: a huge value must fail the
// test instead of wrapping to a small sum.
bool HeaderInFile(ULONG cbFile, ULONG cbHeader) { return (uint64_t)offInfoHeader + cbHeader <= cbFile; }

}  // namespace

// As in the other two readers, the layout is written only after the last check, so a failure
// leaves it untouched. A zero width or height passes here and is refused by ReadBitmapBody.
LONG ReadHeaderOS2v1(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout) {
    if (!HeaderInFile(cbFile, cbHeaderOS2v1)) return ERR_INTEGRITY;
    const BYTE* pbInfo = pbFile + offInfoHeader;
    const ULONG cBits = GetLE16(pbInfo + 10);
    if (GetLE16(pbInfo + 8) != 1 || !IsSupportedDepth(cBits)) return ERR_UNSUPPORTED;
    playout->idFormat = FMT_OS2BMP1;
    playout->cx = GetLE16(pbInfo + 4);
    playout->cy = GetLE16(pbInfo + 6);
    playout->fTopDown = false;
    playout->cBitCount = cBits;
    playout->ulCompression = 0;
    // This header is read without a colour count, so the table is always full: 8 bits give 256
    // entries of 3 bytes, 768 bytes from offset 26.
    playout->cColors = 1u << cBits;
    playout->offColors = offInfoHeader + cbHeaderOS2v1;
    playout->cbColorEntry = 3;
    // Taken from the file header, hence pbFile and not pbInfo. ReadBitmapArray has already rebased
    // the value for an array member.
    playout->offBits = GetLE32(pbFile + 10);
    return NO_ERROR;
}

// The full 64-byte header and every shorter one: fields past cbFix keep the default values.
LONG ReadHeaderOS2v2(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout) {
    const ULONG cbFix = GetLE32(pbFile + offInfoHeader);
    // Must precede the copy below, which writes cbFix bytes into a structure of this size.
    if (cbFix > sizeof(BITMAPINFOHEADER2)) return ERR_UNSUPPORTED;
    if (!HeaderInFile(cbFile, cbFix)) return ERR_INTEGRITY;
    BITMAPINFOHEADER2 bmp2 = bmp2Default;
    std::memcpy(&bmp2, pbFile + offInfoHeader, cbFix);   // the file is little-endian, as we are
    if (bmp2.cPlanes != 1 || !IsSupportedDepth(bmp2.cBitCount) || bmp2.usRecording != BRA_BOTTOMUP ||
        bmp2.ulColorEncoding != BCE_RGB || !IsSupportedCompression(bmp2.ulCompression) ||
        bmp2.cclrUsed > cMaxColors)
        return ERR_UNSUPPORTED;
    playout->idFormat = FMT_OS2BMP2;
    playout->cx = bmp2.cx;
    playout->cy = bmp2.cy;
    playout->fTopDown = false;
    playout->cBitCount = bmp2.cBitCount;
    playout->ulCompression = bmp2.ulCompression;
    // A 4-bit file with a count of 0 gets 16 colours; a nonzero count is taken as it stands, up to
    // 256.
    playout->cColors = ColorsFor(bmp2.cclrUsed, bmp2.cBitCount);
    // The table follows the header's actual length, so a 16-byte header puts it at offset 30.
    playout->offColors = offInfoHeader + cbFix;
    playout->cbColorEntry = 4;
    playout->offBits = GetLE32(pbFile + 10);
    return NO_ERROR;
}

LONG ReadHeaderWindows(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout) {
    if (!HeaderInFile(cbFile, cbHeaderWindows)) return ERR_INTEGRITY;
    const BYTE* pbInfo = pbFile + offInfoHeader;
    const LONG lWidth = (LONG)GetLE32(pbInfo + 4);
    // Signed, since a negative height marks rows stored top first: -200 becomes cy 200 with
    // fTopDown set.
    const LONG lHeight = (LONG)GetLE32(pbInfo + 8);
    const ULONG cBits = GetLE16(pbInfo + 14);
    const ULONG ulCompression = GetLE32(pbInfo + 16);
    const ULONG cclrUsed = GetLE32(pbInfo + 32);
    if (GetLE16(pbInfo + 12) != 1 || !IsSupportedDepth(cBits) || !IsSupportedCompression(ulCompression) ||
        cclrUsed > cMaxColors)
        return ERR_UNSUPPORTED;
    // Rows stored top row first are read; run-length data is only defined bottom-up.
    if (lHeight < 0 && ulCompression != 0) return ERR_UNSUPPORTED;
    // INT32_MIN has no positive counterpart, so the negation below would overflow.
    if (lWidth <= 0 || lHeight == 0 || lHeight == INT32_MIN) return ERR_INTEGRITY;
    playout->idFormat = FMT_WINBMP;
    playout->cx = (ULONG)lWidth;
    playout->cy = lHeight < 0 ? (ULONG)-lHeight : (ULONG)lHeight;
    playout->fTopDown = lHeight < 0;
    playout->cBitCount = cBits;
    playout->ulCompression = ulCompression;
    playout->cColors = ColorsFor(cclrUsed, cBits);
    playout->offColors = offInfoHeader + cbHeaderWindows;
    playout->cbColorEntry = 4;
    playout->offBits = GetLE32(pbFile + 10);
    return NO_ERROR;
}
