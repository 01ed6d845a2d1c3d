// The BMP dispatcher, the bitmap array reader and the body common to all BMP variants.
#include <algorithm>
#include <cstring>
#include "imagelib/formats/bmp.h"
#include "platform/cp/cp.h"

namespace {

const ULONG cbArrayHeader = 14;
const ULONG cbHeaderOS2v1 = 12;
const ULONG cbHeaderWindows = 40;
const ULONG cbHeaderOS2v2 = 64;

bool ColorTableInFile(const BMPLAYOUT& layout, ULONG cbFile) {
    return (uint64_t)layout.offColors + (uint64_t)layout.cColors * layout.cbColorEntry <= cbFile;
}

// Uncompressed data must hold every row; run-length data must at least begin in the file.
bool PixelDataInFile(const BMPLAYOUT& layout, ULONG cbFile) {
    if (layout.offBits >= cbFile) return false;
    if (layout.ulCompression != 0) return true;
    return layout.offBits + BmpRowBytes(layout.cx, layout.cBitCount) * layout.cy <= cbFile;
}

void CopyColorTable(const BYTE* pbTable, const BMPLAYOUT& layout, RGB2* prgb) {
    for (ULONG i = 0; i < layout.cColors; i++) {
        const BYTE* pb = pbTable + i * layout.cbColorEntry;
        prgb[i].bBlue = pb[0];
        prgb[i].bGreen = pb[1];
        prgb[i].bRed = pb[2];
        prgb[i].fcOptions = layout.cbColorEntry == 4 ? pb[3] : 0;
    }
}

LONG ConvertPixels(const BYTE* pbFile, ULONG cbFile, const BMPLAYOUT& layout, PBYTE pbArea, PULONG paulCounts) {
    const BYTE* pbData = pbFile + layout.offBits;
    const ULONG cbData = cbFile - layout.offBits;
    const ULONG cx = layout.cx, cy = layout.cy;
    switch (layout.ulCompression) {
    case 1: return DecodeRle8(pbData, cbData, pbArea, cx, cy, layout.cColors, paulCounts);
    case 2: return DecodeRle4(pbData, cbData, pbArea, cx, cy, layout.cColors, paulCounts);
    default: break;
    }
    switch (layout.cBitCount) {
    case 1: ExpandPixels1(pbData, pbArea, cx, cy, layout.fTopDown); break;
    case 4: ExpandPixels4(pbData, pbArea, cx, cy, layout.fTopDown); break;
    default: CopyPixels8(pbData, pbArea, cx, cy, layout.fTopDown); break;
    }
    return NO_ERROR;
}

// Every pixel must name an entry of the colour table.
bool IndicesWithinPalette(const BYTE* pbArea, ULONG cx, ULONG cy, ULONG cColors) {
    if (cColors >= 256) return true;
    const ULONG ulStride = Stride(cx);
    for (ULONG y = 0; y < cy; y++) {
        const BYTE* pbRow = pbArea + (size_t)y * ulStride;
        BYTE bMax = 0;
        for (ULONG x = 0; x < cx; x++) bMax = pbRow[x] > bMax ? pbRow[x] : bMax;
        if (bMax >= cColors) return false;
    }
    return true;
}

// Allocates the block of the layout and takes the colour table; nothing is left on failure.
LONG StartBlock(const BYTE* pbFile, const BMPLAYOUT& layout, PBITMAPDATAHEADER* ppbmd) {
    PBITMAPDATAHEADER pbmd = nullptr;
    LONG lResult = AllocateBlock(layout.cx, layout.cy, &pbmd);
    if (lResult != NO_ERROR) return lResult;
    pbmd->bmp2.cclrUsed = layout.cColors;
    CopyColorTable(pbFile + layout.offColors, layout, pbmd->argbColor);
    *ppbmd = pbmd;
    return NO_ERROR;
}

// Hands over the finished block, or frees it when lResult is a failure.
LONG FinishBlock(PBITMAPDATAHEADER pbmd, LONG lResult, PBITMAPDATAHEADER* ppbmd) {
    if (lResult != NO_ERROR) {
        DosFreeMem(pbmd);
        return lResult;
    }
    *ppbmd = pbmd;
    return NO_ERROR;
}

LONG ReadHeader(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout) {
    if (cbFile < BMP_FILEHEADER_SIZE + 4) return ERR_INTEGRITY;
    switch (GetLE32(pbFile + BMP_FILEHEADER_SIZE)) {
    case cbHeaderOS2v1: return ReadHeaderOS2v1(pbFile, cbFile, playout);
    case cbHeaderWindows: return ReadHeaderWindows(pbFile, cbFile, playout);
    case cbHeaderOS2v2:
    default: return ReadHeaderOS2v2(pbFile, cbFile, playout);
    }
}

}  // namespace

LONG ReadBitmapBody(const BYTE* pbFile, ULONG cbFile, const BMPLAYOUT& layout, PBITMAPDATAHEADER* ppbmd,
                    PULONG paulCounts) {
    if (layout.cx == 0 || layout.cy == 0) return ERR_INTEGRITY;
    if (!ColorTableInFile(layout, cbFile) || !PixelDataInFile(layout, cbFile)) return ERR_INTEGRITY;
    PBITMAPDATAHEADER pbmd = nullptr;
    LONG lResult = StartBlock(pbFile, layout, &pbmd);
    if (lResult != NO_ERROR) return lResult;
    lResult = ConvertPixels(pbFile, cbFile, layout, BlockPixels(pbmd), paulCounts);
    // Uncompressed pixels are checked here; the run-length decoders check what they write.
    if (lResult == NO_ERROR && layout.ulCompression == 0 &&
        !IndicesWithinPalette(BlockPixels(pbmd), layout.cx, layout.cy, layout.cColors))
        lResult = ERR_INTEGRITY;
    return FinishBlock(pbmd, lResult, ppbmd);
}

namespace {

// Uncompressed 8-bit rows stored bottom-up are the block's rows byte for byte. The headers and
// the colour table must lie in the first cbHead bytes, and the rows start there too.
bool RowsAreBlockRows(const BYTE* pbHead, ULONG cbHead, ULONG cbFile, BMPLAYOUT* playout) {
    if (cbHead < BMP_FILEHEADER_SIZE + 4 || ReadHeader(pbHead, cbFile, playout) != NO_ERROR) return false;
    const BMPLAYOUT& l = *playout;
    if (l.ulCompression != 0 || l.cBitCount != 8 || l.fTopDown || l.cx == 0 || l.cy == 0) return false;
    if (!ColorTableInFile(l, cbHead) || l.offBits > cbHead) return false;
    return PixelDataInFile(l, cbFile);
}

// The rows: those already in the head, the rest read from the file into their place.
LONG ReadRows(const BYTE* pbHead, ULONG cbHead, HFILE hf, const BMPLAYOUT& layout, PBYTE pbArea) {
    const ULONG cbRows = Stride(layout.cx) * layout.cy;
    const ULONG cbInHead = std::min(cbHead - layout.offBits, cbRows);
    std::memcpy(pbArea, pbHead + layout.offBits, cbInHead);
    ULONG cbRead = 0;
    const APIRET rc = DosRead(hf, pbArea + cbInHead, cbRows - cbInHead, &cbRead);
    if (rc != NO_ERROR) return (LONG)rc;
    return cbRead == cbRows - cbInHead ? NO_ERROR : ERR_INTEGRITY;   // the file was cut meanwhile
}

}  // namespace

bool ReadBmpRowsDirect(const BYTE* pbHead, ULONG cbHead, ULONG cbFile, HFILE hf, PBITMAPDATAHEADER* ppbmd,
                       PULONG pidFormat, LONG* plResult) {
    BMPLAYOUT layout{};
    if (!RowsAreBlockRows(pbHead, cbHead, cbFile, &layout)) return false;
    PBITMAPDATAHEADER pbmd = nullptr;
    LONG lResult = StartBlock(pbHead, layout, &pbmd);
    if (lResult == NO_ERROR) {
        lResult = ReadRows(pbHead, cbHead, hf, layout, BlockPixels(pbmd));
        if (lResult == NO_ERROR && !IndicesWithinPalette(BlockPixels(pbmd), layout.cx, layout.cy, layout.cColors))
            lResult = ERR_INTEGRITY;
        lResult = FinishBlock(pbmd, lResult, ppbmd);
    }
    if (lResult == NO_ERROR) *pidFormat = layout.idFormat;
    *plResult = lResult;
    return true;
}

LONG ReadBMPCounted(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat, PULONG paulCounts,
                    bool* pfCounted) {
    BMPLAYOUT layout{};
    LONG lResult = ReadHeader(pbFile, cbFile, &layout);
    if (lResult != NO_ERROR) return lResult;
    PBITMAPDATAHEADER pbmd = nullptr;
    lResult = ReadBitmapBody(pbFile, cbFile, layout, &pbmd, paulCounts);
    if (lResult != NO_ERROR) return lResult;
    *ppbmd = pbmd;
    *pidFormat = layout.idFormat;
    *pfCounted = layout.ulCompression != 0;
    return NO_ERROR;
}

LONG ReadBMP(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    ULONG aulCounts[256] = {};
    bool fCounted = false;
    return ReadBMPCounted(pbFile, cbFile, ppbmd, pidFormat, aulCounts, &fCounted);
}

// Only the first member is read. Its pixel offset counts from the start of the whole file;
// it is made to count from the member before the member is read as a file of its own.
LONG ReadBitmapArray(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    if (cbFile < cbArrayHeader + BMP_FILEHEADER_SIZE) return ERR_INTEGRITY;
    PBYTE pbMember = pbFile + cbArrayHeader;
    if (pbMember[0] != 'B' || pbMember[1] != 'M') return ERR_UNSUPPORTED;
    const ULONG offBits = GetLE32(pbMember + 10);
    if (offBits < cbArrayHeader) return ERR_INTEGRITY;
    PutLE32(pbMember + 10, offBits - cbArrayHeader);
    return ReadBMP(pbMember, cbFile - cbArrayHeader, ppbmd, pidFormat);
}
