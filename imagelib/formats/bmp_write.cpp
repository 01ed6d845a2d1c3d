// The three BMP writers: OS/2 1.x, OS/2 2.x and Windows 3.x, uncompressed.
#include <cstring>
#include "imagelib/formats/bmp.h"
#include "platform/cp/cp.h"

namespace {

const ULONG flFileImage = PAG_READ | PAG_WRITE | PAG_COMMIT;
const ULONG cbHeaderOS2v1 = 12;
const ULONG cbHeaderOS2v2 = 64;
const ULONG cbHeaderWindows = 40;

// Allocates the zero-filled file image of offBits header bytes and the rows, and fills the rows.
LONG AllocateImage(const BITMAPDATAHEADER* pbmd, ULONG cBits, ULONG offBits, PBYTE* ppbFile, PULONG pcbFile,
                   PULONG pcbImage) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    const uint64_t cbImage = BmpRowBytes(cx, cBits) * cy;
    const uint64_t cbFile = offBits + cbImage;
    if (cbFile > UINT32_MAX) return ERROR_NOT_ENOUGH_MEMORY;
    PVOID pv = nullptr;
    APIRET rc = DosAllocMem(&pv, (ULONG)cbFile, flFileImage);
    if (rc != NO_ERROR) return (LONG)rc;
    PBYTE pbFile = static_cast<PBYTE>(pv);
    PBYTE pbRows = pbFile + offBits;
    switch (cBits) {
    case 1: PackPixels1(BlockPixels(pbmd), pbRows, cx, cy); break;
    case 4: PackPixels4(BlockPixels(pbmd), pbRows, cx, cy); break;
    default: std::memcpy(pbRows, BlockPixels(pbmd), (size_t)cbImage); break;
    }
    *ppbFile = pbFile;
    *pcbFile = (ULONG)cbFile;
    *pcbImage = (ULONG)cbImage;
    return NO_ERROR;
}

void PutFileHeader(PBYTE pbFile, ULONG cbSizeField, ULONG offBits) {
    pbFile[0] = 'B';
    pbFile[1] = 'M';
    PutLE32(pbFile + 2, cbSizeField);
    PutLE32(pbFile + 10, offBits);
}

// Fields shared by the 64-byte OS/2 2.x header and the 40-byte Windows header.
void PutInfoHeader(PBYTE pbInfo, ULONG cbHeader, const BITMAPDATAHEADER* pbmd, ULONG cBits, ULONG cbImage) {
    PutLE32(pbInfo, cbHeader);
    PutLE32(pbInfo + 4, pbmd->bmp2.cx);
    PutLE32(pbInfo + 8, pbmd->bmp2.cy);
    PutLE16(pbInfo + 12, 1);
    PutLE16(pbInfo + 14, cBits);
    PutLE32(pbInfo + 20, cbImage);
    PutLE32(pbInfo + 32, pbmd->bmp2.cclrUsed);
}

// Headers with a four-byte colour table of cclrUsed entries directly after the info header.
LONG WriteWithTable(PBITMAPDATAHEADER pbmd, ULONG cbHeader, bool fWindows, PVOID* ppvFile, PULONG pcbFile) {
    const ULONG cBits = WriterDepth(pbmd);
    const ULONG cColors = pbmd->bmp2.cclrUsed <= 256 ? pbmd->bmp2.cclrUsed : 256;
    const ULONG offBits = BMP_FILEHEADER_SIZE + cbHeader + 4 * cColors;
    PBYTE pbFile = nullptr;
    ULONG cbFile = 0, cbImage = 0;
    LONG lResult = AllocateImage(pbmd, cBits, offBits, &pbFile, &cbFile, &cbImage);
    if (lResult != NO_ERROR) return lResult;
    PutFileHeader(pbFile, fWindows ? cbFile : BMP_FILEHEADER_SIZE + cbHeader, offBits);
    PutInfoHeader(pbFile + BMP_FILEHEADER_SIZE, cbHeader, pbmd, cBits, cbImage);
    std::memcpy(pbFile + BMP_FILEHEADER_SIZE + cbHeader, pbmd->argbColor, 4 * cColors);
    *ppvFile = pbFile;
    *pcbFile = cbFile;
    return NO_ERROR;
}

}  // namespace

LONG WriteOS2BMP1(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    // The 16-bit size fields cannot describe a larger picture.
    if (pbmd->bmp2.cx > 0xFFFF || pbmd->bmp2.cy > 0xFFFF) return ERR_UNSUPPORTED;
    const ULONG cBits = WriterDepth(pbmd);
    const ULONG cEntries = 1u << cBits;
    const ULONG offColors = BMP_FILEHEADER_SIZE + cbHeaderOS2v1;
    const ULONG offBits = offColors + 3 * cEntries;
    PBYTE pbFile = nullptr;
    ULONG cbFile = 0, cbImage = 0;
    LONG lResult = AllocateImage(pbmd, cBits, offBits, &pbFile, &cbFile, &cbImage);
    if (lResult != NO_ERROR) return lResult;
    PutFileHeader(pbFile, offColors, offBits);
    PBYTE pbInfo = pbFile + BMP_FILEHEADER_SIZE;
    PutLE32(pbInfo, cbHeaderOS2v1);
    PutLE16(pbInfo + 4, pbmd->bmp2.cx);
    PutLE16(pbInfo + 6, pbmd->bmp2.cy);
    PutLE16(pbInfo + 8, 1);
    PutLE16(pbInfo + 10, cBits);
    const ULONG cColors = pbmd->bmp2.cclrUsed < cEntries ? pbmd->bmp2.cclrUsed : cEntries;
    for (ULONG i = 0; i < cColors; i++) {
        PBYTE pb = pbFile + offColors + 3 * i;
        pb[0] = pbmd->argbColor[i].bBlue;
        pb[1] = pbmd->argbColor[i].bGreen;
        pb[2] = pbmd->argbColor[i].bRed;
    }
    *ppvFile = pbFile;
    *pcbFile = cbFile;
    return NO_ERROR;
}

LONG WriteOS2BMP2(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    return WriteWithTable(pbmd, cbHeaderOS2v2, false, ppvFile, pcbFile);
}

LONG WriteWinBMP(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile) {
    return WriteWithTable(pbmd, cbHeaderWindows, true, ppvFile, pcbFile);
}
