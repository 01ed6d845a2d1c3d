// The three BMP writers: OS/2 1.x, OS/2 2.x and Windows 3.x, uncompressed.
#include <cstring>
#include "imagelib/formats/bmp.h"
#include "platform/cp/cp.h"

namespace {

const ULONG flFileImage = PAG_READ | PAG_WRITE | PAG_COMMIT;
const ULONG cbHeaderOS2v1 = 12;
const ULONG cbHeaderOS2v2 = 64;
const ULONG cbHeaderWindows = 40;

// Sizes of the file a variant makes of a block.
struct BMPOUTPUT {
    ULONG idFormat, cBits, cbHeader, offBits, cbImage, cbFile;
};

LONG PlanOutput(const BITMAPDATAHEADER* pbmd, ULONG idFormat, BMPOUTPUT* pout) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    // The 16-bit size fields of OS/2 1.x cannot describe a larger picture.
    if (idFormat == FMT_OS2BMP1 && (cx > 0xFFFF || cy > 0xFFFF)) return ERR_UNSUPPORTED;
    const ULONG cBits = WriterDepth(pbmd);
    const ULONG cColors = pbmd->bmp2.cclrUsed <= 256 ? pbmd->bmp2.cclrUsed : 256;
    const ULONG cbHeader = idFormat == FMT_OS2BMP1 ? cbHeaderOS2v1 : idFormat == FMT_OS2BMP2 ? cbHeaderOS2v2 : cbHeaderWindows;
    // OS/2 1.x has a full table of three-byte entries, the others cclrUsed four-byte entries.
    const ULONG cbTable = idFormat == FMT_OS2BMP1 ? 3 * (1u << cBits) : 4 * cColors;
    const ULONG offBits = BMP_FILEHEADER_SIZE + cbHeader + cbTable;
    const uint64_t cbImage = BmpRowBytes(cx, cBits) * cy;
    if (offBits + cbImage > UINT32_MAX) return ERROR_NOT_ENOUGH_MEMORY;
    *pout = {idFormat, cBits, cbHeader, offBits, (ULONG)cbImage, (ULONG)(offBits + cbImage)};
    return NO_ERROR;
}

// Fields shared by the 64-byte OS/2 2.x header and the 40-byte Windows header.
void PutInfoHeader(PBYTE pbInfo, const BITMAPDATAHEADER* pbmd, const BMPOUTPUT& out) {
    PutLE32(pbInfo, out.cbHeader);
    PutLE32(pbInfo + 4, pbmd->bmp2.cx);
    PutLE32(pbInfo + 8, pbmd->bmp2.cy);
    PutLE16(pbInfo + 12, 1);
    PutLE16(pbInfo + 14, out.cBits);
    PutLE32(pbInfo + 20, out.cbImage);
    PutLE32(pbInfo + 32, pbmd->bmp2.cclrUsed);
}

void PutOS2v1Header(PBYTE pbInfo, const BITMAPDATAHEADER* pbmd, const BMPOUTPUT& out) {
    PutLE32(pbInfo, cbHeaderOS2v1);
    PutLE16(pbInfo + 4, pbmd->bmp2.cx);
    PutLE16(pbInfo + 6, pbmd->bmp2.cy);
    PutLE16(pbInfo + 8, 1);
    PutLE16(pbInfo + 10, out.cBits);
    const ULONG cEntries = 1u << out.cBits;
    const ULONG cColors = pbmd->bmp2.cclrUsed < cEntries ? pbmd->bmp2.cclrUsed : cEntries;
    PBYTE pbTable = pbInfo + cbHeaderOS2v1;
    for (ULONG i = 0; i < cColors; i++) {
        pbTable[3 * i] = pbmd->argbColor[i].bBlue;
        pbTable[3 * i + 1] = pbmd->argbColor[i].bGreen;
        pbTable[3 * i + 2] = pbmd->argbColor[i].bRed;
    }
}

// The file header, the information header and the colour table: the first offBits bytes,
// zero beforehand.
void PutHeaders(PBYTE pbFile, const BITMAPDATAHEADER* pbmd, const BMPOUTPUT& out) {
    pbFile[0] = 'B';
    pbFile[1] = 'M';
    // The Windows header's size field holds the file's size; OS/2 puts the headers' size there.
    PutLE32(pbFile + 2, out.idFormat == FMT_WINBMP ? out.cbFile : BMP_FILEHEADER_SIZE + out.cbHeader);
    PutLE32(pbFile + 10, out.offBits);
    PBYTE pbInfo = pbFile + BMP_FILEHEADER_SIZE;
    if (out.idFormat == FMT_OS2BMP1) {
        PutOS2v1Header(pbInfo, pbmd, out);
        return;
    }
    PutInfoHeader(pbInfo, pbmd, out);
    std::memcpy(pbInfo + out.cbHeader, pbmd->argbColor, out.offBits - BMP_FILEHEADER_SIZE - out.cbHeader);
}

// The zero-filled file image: headers, then the rows packed to the output depth.
LONG WriteVariant(PBITMAPDATAHEADER pbmd, ULONG idFormat, PVOID* ppvFile, PULONG pcbFile) {
    BMPOUTPUT out;
    LONG lResult = PlanOutput(pbmd, idFormat, &out);
    if (lResult != NO_ERROR) return lResult;
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, out.cbFile, flFileImage);
    if (rc != NO_ERROR) return (LONG)rc;
    PBYTE pbFile = static_cast<PBYTE>(pv);
    PutHeaders(pbFile, pbmd, out);
    PBYTE pbRows = pbFile + out.offBits;
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    switch (out.cBits) {
    case 1: PackPixels1(BlockPixels(pbmd), pbRows, cx, cy); break;
    case 4: PackPixels4(BlockPixels(pbmd), pbRows, cx, cy); break;
    default: std::memcpy(pbRows, BlockPixels(pbmd), out.cbImage); break;
    }
    *ppvFile = pbFile;
    *pcbFile = out.cbFile;
    return NO_ERROR;
}

}  // namespace

LONG WriteOS2BMP1(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    return WriteVariant(pbmd, FMT_OS2BMP1, ppvFile, pcbFile);
}

LONG WriteOS2BMP2(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    return WriteVariant(pbmd, FMT_OS2BMP2, ppvFile, pcbFile);
}

LONG WriteWinBMP(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    return WriteVariant(pbmd, FMT_WINBMP, ppvFile, pcbFile);
}

bool BmpHeadersOfBlockRows(const BITMAPDATAHEADER* pbmd, ULONG idFormat, PBYTE pbHeaders, PULONG pcbHeaders,
                           PULONG pcbFile) {
    BMPOUTPUT out;
    if (PlanOutput(pbmd, idFormat, &out) != NO_ERROR || out.cBits != 8) return false;
    std::memset(pbHeaders, 0, out.offBits);
    PutHeaders(pbHeaders, pbmd, out);
    *pcbHeaders = out.offBits;
    *pcbFile = out.cbFile;
    return true;
}
