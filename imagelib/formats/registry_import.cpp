// IMPORTBITMAP: recognises a file by its first bytes and hands it to its reader.
#include <cstring>
#include "imagelib/formats/bmp.h"
#include "imagelib/formats/registry.h"
#include "imagelib/formats/tiff.h"
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

namespace {

const ULONG flOpenImport = OPEN_FLAGS_NO_CACHE | OPEN_FLAGS_SEQUENTIAL | OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY;
const ULONG flBufferAttributes = PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_COMMIT | OBJ_TILE;

bool IsWhite(RGB2 rgb) { return rgb.bRed == 255; }

// A black-and-white palette that lists more than two entries (the colours repeated) would
// leave pixel indices above 1, which every consumer that packs bit 0 shows wrongly: reduce
// it to its two colours, the first entry's colour first, and renumber the pixels.
void ReduceMonoPalette(PBITMAPDATAHEADER pbmd) {
    const ULONG cColors = pbmd->bmp2.cclrUsed;
    if (cColors <= 2) return;
    const bool fFirstWhite = IsWhite(pbmd->argbColor[0]);
    BYTE abMap[256] = {};
    RGB2 argbNew[2] = {pbmd->argbColor[0], {}};
    argbNew[1].bRed = argbNew[1].bGreen = argbNew[1].bBlue = fFirstWhite ? 0 : 255;
    bool fSecondSeen = false;
    for (ULONG i = 0; i < cColors; i++) {
        if (IsWhite(pbmd->argbColor[i]) == fFirstWhite) continue;
        abMap[i] = 1;
        if (!fSecondSeen) argbNew[1] = pbmd->argbColor[i];
        fSecondSeen = true;
    }
    for (ULONG i = cColors; i < 256; i++) abMap[i] = 1;   // not reached by valid pixels
    pbmd->argbColor[0] = argbNew[0];
    pbmd->argbColor[1] = argbNew[1];
    for (ULONG i = 2; i < cColors; i++) pbmd->argbColor[i] = RGB2{};
    pbmd->bmp2.cclrUsed = 2;
    TranslatePixels(BlockPixels(pbmd), BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, abMap);
}

// paulCounts: the pixels of each index where the reader counted them, else nullptr.
void ClassifyAndCompact(PBITMAPDATAHEADER pbmd, const ULONG* paulCounts) {
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    if (pbmd->ulColorMode == MODE_MONO) {
        ReduceMonoPalette(pbmd);
    } else if (paulCounts) {
        CompactPaletteCounted(pbmd, paulCounts);
    } else {
        CompactPalette(pbmd);
    }
}

// What the reader leaves for the compaction: the pixels of each index, when it counted them.
struct PIXELCOUNTS {
    ULONG aul[256] = {};
    bool fCounted = false;
};

// Runs the reader; BMP's counts the pixels of run-length data as it decodes them, TIFF's the
// pixels of every strip.
LONG RunReader(PFNREADER pfnReader, PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat,
               PIXELCOUNTS* pcounts) {
    if (pfnReader == ReadBMP) return ReadBMPCounted(pbFile, cbFile, ppbmd, pidFormat, pcounts->aul, &pcounts->fCounted);
    if (pfnReader == ReadTIFFIntel || pfnReader == ReadTIFFMotorola)
        return ReadTIFFCounted(pbFile, cbFile, ppbmd, pidFormat, pcounts->aul, &pcounts->fCounted);
    return pfnReader(pbFile, cbFile, ppbmd, pidFormat);
}

// Reads the rest of the open file after its first cbHead bytes into a fresh zero-filled buffer
// that holds the whole file, and runs its reader on it.
LONG ReadWholeFile(HFILE hf, const FILESTATUS3& fs, const BYTE* pbHead, ULONG cbHead, PFNREADER pfnReader,
                   PBITMAPDATAHEADER* ppbmd, PULONG pidFormat, PIXELCOUNTS* pcounts) {
    // The buffer is at least 4096 bytes, so the signature tests never look past it.
    ULONG cbBuffer = fs.cbFileAlloc > fs.cbFile ? fs.cbFileAlloc : fs.cbFile;
    if (cbBuffer < PAG_SIZE) cbBuffer = PAG_SIZE;
    PVOID pvBuffer = nullptr;
    APIRET rc = DosAllocMem(&pvBuffer, cbBuffer, flBufferAttributes);
    if (rc != NO_ERROR) return (LONG)rc;
    PBYTE pbFile = static_cast<PBYTE>(pvBuffer);
    std::memcpy(pbFile, pbHead, cbHead);
    ULONG cbRest = 0;
    LONG lResult = (LONG)DosRead(hf, pbFile + cbHead, cbBuffer - cbHead, &cbRest);
    if (lResult == NO_ERROR) lResult = RunReader(pfnReader, pbFile, cbHead + cbRest, ppbmd, pidFormat, pcounts);
    DosFreeMem(pvBuffer);
    return lResult;
}

// The first page of the file chooses its reader. A plain BMP has its rows read from the file
// straight into the block; any other file is read whole first.
LONG ReadOpenFile(HFILE hf, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat, PIXELCOUNTS* pcounts) {
    FILESTATUS3 fs{};
    APIRET rc = DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof(fs));
    if (rc != NO_ERROR) return (LONG)rc;
    if (fs.cbFile == 0) return ERR_NOFORMAT;
    BYTE abHead[PAG_SIZE] = {};
    ULONG cbHead = 0;
    rc = DosRead(hf, abHead, fs.cbFile < PAG_SIZE ? fs.cbFile : PAG_SIZE, &cbHead);
    if (rc != NO_ERROR) return (LONG)rc;
    PFNREADER pfnReader = cbHead > 0 ? ChooseReader(abHead) : nullptr;
    if (pfnReader == nullptr) return ERR_NOFORMAT;
    LONG lResult = NO_ERROR;
    if (pfnReader == ReadBMP && ReadBmpRowsDirect(abHead, cbHead, fs.cbFile, hf, ppbmd, pidFormat, &lResult))
        return lResult;
    return ReadWholeFile(hf, fs, abHead, cbHead, pfnReader, ppbmd, pidFormat, pcounts);
}

// Readers may leave pixels in the padding of a row: run-length data that codes it, lines longer
// than the picture, strips decoded whole into the rows. A block's padding is zero, so that files
// written straight from its rows are padded with zeros.
void ClearRowPadding(PBITMAPDATAHEADER pbmd) {
    const ULONG cx = pbmd->bmp2.cx, cbStride = Stride(cx);
    if (cbStride == cx) return;
    PBYTE pbRow = BlockPixels(pbmd);
    for (ULONG y = 0; y < pbmd->bmp2.cy; y++, pbRow += cbStride) std::memset(pbRow + cx, 0, cbStride - cx);
}

}  // namespace

extern "C" LONG IMPORTBITMAP(PCSZ pszFileName, PBITMAPDATAHEADER* ppbmdNew, PULONG pidFormat) {
    HFILE hf = 0;
    ULONG ulAction = 0;
    APIRET rc = DosOpen(pszFileName, &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        flOpenImport, nullptr);
    if (rc != NO_ERROR) return (LONG)rc;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    PIXELCOUNTS counts;
    LONG lResult = ReadOpenFile(hf, &pbmd, &idFormat, &counts);
    if (lResult == NO_ERROR) {
        ClassifyAndCompact(pbmd, counts.fCounted ? counts.aul : nullptr);
        ClearRowPadding(pbmd);   // after the compaction, which renumbers the padding with the rows
        *ppbmdNew = pbmd;
        *pidFormat = idFormat;
    }
    DosClose(hf);
    return lResult;
}
