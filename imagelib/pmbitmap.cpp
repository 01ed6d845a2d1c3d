// Exchange between bitmap data blocks and the window system's bitmaps: UNLOADBITMAP makes a
// block of a system bitmap (a paste), LOADBITMAP a system bitmap of a block (a copy). Each call
// works through a memory device context and presentation space of its own, so calls may run
// on any thread.
#include <cstring>

#include "imagelib/formats/formats.h"
#include "imagelib/imagelib.h"
#include "imagelib/pmbitmap_quantize.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"

namespace {

struct MemoryPS {
    HDC hdc = 0;
    HPS hps = 0;
    explicit MemoryPS(HAB hab) {
        hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
        SIZEL sizl{0, 0};
        if (hdc) hps = GpiCreatePS(hab, hdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    }
    ~MemoryPS() {
        if (hps) GpiDestroyPS(hps);
        if (hdc) DevCloseDC(hdc);
    }
    explicit operator bool() const { return hps != 0; }
};

ULONG BitsOf(const BITMAPINFOHEADER2& bmp2) { return (ULONG)bmp2.cBitCount * (bmp2.cPlanes ? bmp2.cPlanes : 1); }

// The header of the new block: the platform's header made 8 bits per pixel, bottom-up RGB.
void FillHeader(PBITMAPDATAHEADER pbmd, const BITMAPINFOHEADER2& bmp2) {
    ULONG cbSize = pbmd->cbSize;
    pbmd->bmp2 = bmp2;
    pbmd->bmp2.cbFix = sizeof(BITMAPINFOHEADER2);
    pbmd->bmp2.cBitCount = 8;
    pbmd->bmp2.cPlanes = 1;
    pbmd->bmp2.cbImage = Stride(bmp2.cx) * bmp2.cy;
    pbmd->bmp2.ulCompression = BCA_UNCOMP;
    pbmd->bmp2.usRecording = BRA_BOTTOMUP;
    pbmd->bmp2.ulColorEncoding = 0;
    pbmd->cbSize = cbSize;
}

// Palette pictures: the platform renders the rows as 8-bit indices with its palette.
LONG QueryIndexedRows(HPS hps, PBITMAPDATAHEADER pbmd) {
    LONG cy = (LONG)pbmd->bmp2.cy;
    LONG cRows = GpiQueryBitmapBits(hps, 0, cy, BlockPixels(pbmd), reinterpret_cast<PBITMAPINFO2>(&pbmd->bmp2));
    if (cRows != cy) return ERR_PMCALL;
    if (pbmd->bmp2.cclrUsed == 0) pbmd->bmp2.cclrUsed = 256;
    return 0;
}

// True-colour pictures: the rows come as 24-bit colours and are reduced to a palette here,
// since the platform's own 8-bit rendering keeps only the first colours it meets.
LONG QueryTrueColorRows(HPS hps, PBITMAPDATAHEADER pbmd) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    const ULONG cbRow = ((cx * 24 + 31) / 32) * 4;
    PVOID pvRgb = nullptr;
    APIRET rc = DosAllocMem(&pvRgb, cbRow * cy, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR) return (LONG)rc;
    BITMAPINFO2 bmi{};
    bmi.hdr = pbmd->bmp2;
    bmi.hdr.cBitCount = 24;
    bmi.hdr.cbImage = cbRow * cy;
    LONG lrc = ERR_PMCALL;
    if (GpiQueryBitmapBits(hps, 0, (LONG)cy, static_cast<PBYTE>(pvRgb), &bmi) == (LONG)cy)
        lrc = QuantizeRGB(static_cast<const BYTE*>(pvRgb), cbRow, cx, cy, pbmd);
    DosFreeMem(pvRgb);
    return lrc;
}

LONG UnloadSelected(HPS hps, HBITMAP hbm, PBITMAPDATAHEADER* ppbmdNew) {
    BITMAPINFOHEADER2 bmp2{};
    bmp2.cbFix = sizeof(BITMAPINFOHEADER2);
    if (!GpiQueryBitmapInfoHeader(hbm, &bmp2)) return ERR_PMCALL;
    PBITMAPDATAHEADER pbmd;
    LONG rc = AllocateBlock(bmp2.cx, bmp2.cy, &pbmd);
    if (rc != 0) return rc;
    FillHeader(pbmd, bmp2);
    rc = BitsOf(bmp2) <= 8 ? QueryIndexedRows(hps, pbmd) : QueryTrueColorRows(hps, pbmd);
    if (rc != 0) {
        DosFreeMem(pbmd);
        return rc;
    }
    pbmd->bmp2.cclrImportant = 0;
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    if (pbmd->ulColorMode != MODE_MONO) {
        CompactPalette(pbmd);
        pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
    }
    *ppbmdNew = pbmd;
    return 0;
}

// A black-and-white block as a 1-bit bitmap description: two colours, black and white, in
// the order of the block's own first two entries when it has no more than two.
struct MonoInfo {
    BITMAPINFOHEADER2 hdr;
    RGB2 argb[2];
};

// Packs the pixels to one bit each. With more than two palette entries (black and white
// repeated) each index is first mapped to the entry of its colour, so every pixel keeps it.
void PackMono(const BITMAPDATAHEADER* pbmd, PBYTE pbPacked, MonoInfo* pmi) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    pmi->hdr = pbmd->bmp2;
    pmi->hdr.cBitCount = 1;
    pmi->hdr.cPlanes = 1;
    pmi->hdr.cbImage = ((cx + 31) / 32) * 4 * cy;
    if (pbmd->bmp2.cclrUsed <= 2) {
        pmi->argb[0] = pbmd->argbColor[0];
        pmi->argb[1] = pbmd->argbColor[1];
        PackPixels1(BlockPixels(pbmd), pbPacked, cx, cy);
        return;
    }
    pmi->argb[0] = argbBlackWhite[0];
    pmi->argb[1] = argbBlackWhite[1];
    pmi->hdr.cclrUsed = 2;
    BYTE abBit[256];
    for (ULONG i = 0; i < 256; ++i) abBit[i] = pbmd->argbColor[i].bRed != 0;
    const ULONG cbRow = Stride(cx), cbPackedRow = ((cx + 31) / 32) * 4;
    const BYTE* pbSrc = BlockPixels(pbmd);
    for (ULONG y = 0; y < cy; ++y) {
        PBYTE pbOut = pbPacked + (size_t)y * cbPackedRow;
        memset(pbOut, 0, cbPackedRow);
        const BYTE* pbRow = pbSrc + (size_t)y * cbRow;
        for (ULONG x = 0; x < cx; ++x) pbOut[x >> 3] |= (BYTE)(abBit[pbRow[x]] << (7 - (x & 7)));
    }
}

LONG LoadMono(HPS hps, PBITMAPDATAHEADER pbmd, HBITMAP* phbm) {
    MonoInfo mi;
    PVOID pvPacked = nullptr;
    const ULONG cbPacked = ((pbmd->bmp2.cx + 31) / 32) * 4 * pbmd->bmp2.cy;
    APIRET rc = DosAllocMem(&pvPacked, cbPacked, PAG_COMMIT | PAG_READ | PAG_WRITE);
    if (rc != NO_ERROR) return (LONG)rc;
    PackMono(pbmd, static_cast<PBYTE>(pvPacked), &mi);
    HBITMAP hbm = GpiCreateBitmap(hps, &mi.hdr, CBM_INIT, static_cast<PBYTE>(pvPacked), reinterpret_cast<PBITMAPINFO2>(&mi));
    DosFreeMem(pvPacked);
    if (hbm == 0) return ERR_PMCALL;
    *phbm = hbm;
    return 0;
}

LONG LoadIndexed(HPS hps, PBITMAPDATAHEADER pbmd, HBITMAP* phbm) {
    HBITMAP hbm = GpiCreateBitmap(hps, &pbmd->bmp2, CBM_INIT, BlockPixels(pbmd), reinterpret_cast<PBITMAPINFO2>(&pbmd->bmp2));
    if (hbm == 0) return ERR_PMCALL;
    *phbm = hbm;
    return 0;
}

}  // namespace

extern "C" LONG UNLOADBITMAP(HAB hab, HBITMAP hbm, PBITMAPDATAHEADER* ppbmdNew) {
    MemoryPS mps(hab);
    if (!mps) return ERR_PMCALL;
    if (GpiSetBitmap(mps.hps, hbm) == HBM_ERROR) return ERR_PMCALL;
    LONG rc = UnloadSelected(mps.hps, hbm, ppbmdNew);
    GpiSetBitmap(mps.hps, 0);
    return rc;
}

// Black-and-white pictures become 1-bit bitmaps, an eighth of the memory; the others stay
// at 8 bits per pixel and are made straight from the block, which is never changed.
extern "C" LONG LOADBITMAP(HAB hab, PBITMAPDATAHEADER pbmd, HBITMAP* phbm) {
    MemoryPS mps(hab);
    if (!mps) return ERR_PMCALL;
    if (DETERMINEPALETTE(pbmd) == MODE_MONO) return LoadMono(mps.hps, pbmd, phbm);
    return LoadIndexed(mps.hps, pbmd, phbm);
}
