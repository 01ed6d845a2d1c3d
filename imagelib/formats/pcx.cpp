// PCX reader: one to four planes of one to eight bits, palette chosen by the version byte.
#include <cstring>
#include "imagelib/formats/pcxcodec.h"
#include "platform/cp/cp.h"

namespace {

constexpr ULONG cbHeader = 128;
constexpr ULONG cbTrailerPalette = 768;


struct PCXFILE {
    ULONG ulVersion;
    ULONG cColors;
    PCXLINES lines;
};

// Coding never yields more than 63 bytes from two coded bytes, and every line takes at least
// one coded byte: data shorter than this cannot fill the picture.
bool DataCanFillLines(ULONG cbData, const PCXLINES* plines) {
    uint64_t cbLine = (uint64_t)plines->cPlanes * plines->cbPlaneLine;
    uint64_t cbPerLine = cbLine / 63 * 2;
    return cbData >= (uint64_t)plines->cy * (cbPerLine ? cbPerLine : 1);
}

LONG ParseHeader(const BYTE* pbFile, ULONG cbFile, PCXFILE* ppcx) {
    if (cbFile < cbHeader)
        return ERR_INTEGRITY;
    ULONG xMin = GetLE16(pbFile + 4), yMin = GetLE16(pbFile + 6);
    ULONG xMax = GetLE16(pbFile + 8), yMax = GetLE16(pbFile + 10);
    PCXLINES& lines = ppcx->lines;
    lines.cBits = pbFile[3];
    lines.cPlanes = pbFile[65];
    lines.cbPlaneLine = GetLE16(pbFile + 66);
    if (lines.cBits == 0 || lines.cPlanes == 0 || xMax < xMin || yMax < yMin)
        return ERR_INTEGRITY;
    if (lines.cBits * lines.cPlanes > 8)
        return ERR_UNSUPPORTED;   // more than 256 colours: no palette block holds them
    lines.cx = xMax - xMin + 1;
    lines.cy = yMax - yMin + 1;
    if ((uint64_t)lines.cbPlaneLine * 8 < (uint64_t)lines.cBits * lines.cx)
        return ERR_INTEGRITY;
    if (!DataCanFillLines(cbFile - cbHeader, &lines))
        return ERR_INTEGRITY;
    ppcx->ulVersion = pbFile[1];
    ppcx->cColors = 1u << (lines.cBits * lines.cPlanes);
    if (ppcx->ulVersion == 5 && ppcx->cColors > 16 && cbFile < cbHeader + cbTrailerPalette)
        return ERR_INTEGRITY;   // no room for the palette at the end of the file
    return 0;
}

// Copies cColors red, green, blue triples, as far as the file holds them.
void CopyFilePalette(const BYTE* pbFile, ULONG cbFile, ULONG off, ULONG cColors, RGB2* prgb) {
    for (ULONG i = 0; i < cColors && off + 3 <= cbFile; i++, off += 3) {
        prgb[i].bRed = pbFile[off];
        prgb[i].bGreen = pbFile[off + 1];
        prgb[i].bBlue = pbFile[off + 2];
    }
}

void FillPalette(const BYTE* pbFile, ULONG cbFile, const PCXFILE* ppcx, RGB2* prgb) {
    if (ppcx->cColors == 2)
        std::memcpy(prgb, argbBlackWhite, sizeof argbBlackWhite);
    else if (ppcx->ulVersion == 3)
        std::memcpy(prgb, argbStandard16, sizeof argbStandard16);
    else if (ppcx->ulVersion == 5 && ppcx->cColors > 16)
        CopyFilePalette(pbFile, cbFile, cbFile - cbTrailerPalette, ppcx->cColors, prgb);
    else
        CopyFilePalette(pbFile, cbFile, 16, ppcx->cColors, prgb);
}

}  // namespace

LONG ReadPCX(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    PCXFILE pcx;
    LONG rc = ParseHeader(pbFile, cbFile, &pcx);
    if (rc)
        return rc;
    PBITMAPDATAHEADER pbmd;
    rc = AllocateBlock(pcx.lines.cx, pcx.lines.cy, &pbmd);
    if (rc)
        return rc;
    pbmd->bmp2.cclrUsed = pcx.cColors;
    FillPalette(pbFile, cbFile, &pcx, pbmd->argbColor);
    rc = DecodePCXLines(pbFile + cbHeader, cbFile - cbHeader, BlockPixels(pbmd), &pcx.lines);
    if (rc) {
        DosFreeMem(pbmd);
        return rc;
    }
    *ppbmd = pbmd;
    *pidFormat = FMT_PCX;
    return 0;
}
