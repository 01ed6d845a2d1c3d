// PRINTBITMAP: one picture as one job on a queued printer, centred on the page at a share of
// its area. A colour job hands the picture at its own size to the printer, which scales it; a
// black-and-white job makes a one-bit picture here at a share of the device resolution.
#include <algorithm>

#include "imagelib/print.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"
#include "runtime/runtime.h"
#include "utility/morlane1.h"

namespace {

// The ranges the print options offer; a value outside them would make no placement.
constexpr LONG kMaxBorder = 49, kMinArea = 1, kMaxArea = 100;

// STARTDOC, the drawing, ENDDOC; the end is sent also when the drawing failed, and a document
// that the print server does not take is a failed job.
template <typename Draw>
LONG InDocument(HDC hdc, Draw draw) {
    if (DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr) == DEVESC_ERROR) return ERR_PMCALL;
    LONG rc = draw() == GPI_OK ? NO_ERROR : ERR_PMCALL;
    if (DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, nullptr, nullptr) == DEVESC_ERROR) rc = ERR_PMCALL;
    return rc;
}

const BITMAPINFO2* InfoOf(const BITMAPDATAHEADER* pbmd) {
    // The palette follows the 64-byte header directly, as a bitmap information table has it.
    return reinterpret_cast<const BITMAPINFO2*>(&pbmd->bmp2);
}

LONG BlitPicture(HDC hdcPrinter, HPS hpsPrinter, HPS hpsMemory, PBITMAPDATAHEADER pbmd, const RECTL& rcl) {
    HBITMAP hbm = GpiCreateBitmap(hpsMemory, &pbmd->bmp2, CBM_INIT, BlockPixels(pbmd), InfoOf(pbmd));
    if (hbm == 0) return ERR_PMCALL;
    const POINTL aptl[4] = {{rcl.xLeft, rcl.yBottom}, {rcl.xRight, rcl.yTop}, {0, 0},
                            {(LONG)pbmd->bmp2.cx, (LONG)pbmd->bmp2.cy}};
    const LONG rc = InDocument(hdcPrinter, [&] { return GpiWCBitBlt(hpsPrinter, hbm, 4, aptl, ROP_SRCCOPY, BBO_IGNORE); });
    GpiDeleteBitmap(hbm);
    return rc;
}

// The picture as a bitmap of a memory device compatible with the printer, blitted onto the
// placement.
LONG PrintColor(HAB hab, HDC hdcPrinter, HPS hpsPrinter, PBITMAPDATAHEADER pbmd, const RECTL& rcl) {
    HDC hdcMemory = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, hdcPrinter);
    if (hdcMemory == 0) return ERR_PMCALL;
    SIZEL sizl{0, 0};
    LONG rc = ERR_PMCALL;
    HPS hpsMemory = GpiCreatePS(hab, hdcMemory, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    if (hpsMemory) {
        rc = BlitPicture(hdcPrinter, hpsPrinter, hpsMemory, pbmd, rcl);
        GpiDestroyPS(hpsMemory);
    }
    DevCloseDC(hdcMemory);
    return rc;
}

struct MONOOPTIONS {
    BYTE bResolution;
    LONG lRed, lGreen, lBlue, lBrightness;
    BOOL fSharpen;
};

LONG PrintMono(HDC hdcPrinter, HPS hpsPrinter, PBITMAPDATAHEADER pbmd, const RECTL& rcl, const MONOOPTIONS& mo) {
    POINTL aptlDevice[2] = {{rcl.xLeft, rcl.yBottom}, {rcl.xRight, rcl.yTop}};
    if (!GpiConvert(hpsPrinter, CVTC_PAGE, CVTC_DEVICE, 2, aptlDevice)) return ERR_PMCALL;
    const SIZEL sizl = MonoPictureSize(aptlDevice[0], aptlDevice[1], mo.bResolution);
    PBITMAPDATAHEADER pbmdMono = nullptr;
    LONG rc = MakeMonoPicture(pbmd, (ULONG)sizl.cx, (ULONG)sizl.cy, mo.lRed, mo.lGreen, mo.lBlue, mo.lBrightness,
                              mo.fSharpen, &pbmdMono);
    if (rc != NO_ERROR) return rc;
    const POINTL aptl[4] = {{rcl.xLeft, rcl.yBottom}, {rcl.xRight - 1, rcl.yTop - 1}, {0, 0}, {sizl.cx, sizl.cy}};
    rc = InDocument(hdcPrinter, [&] {
        return GpiDrawBits(hpsPrinter, BlockPixels(pbmdMono), InfoOf(pbmdMono), 4, aptl, ROP_NOTSRCCOPY, BBO_IGNORE);
    });
    DosFreeMem(pbmdMono);
    return rc;
}

}  // namespace

extern "C" LONG PRINTBITMAP(HAB hab, PBITMAPDATAHEADER pbmd, PCSZ pszQueue, PCSZ pszComment, BYTE bResolution,
                            LONG lBorder, LONG lArea, LONG lRed, LONG lGreen, LONG lBlue, LONG lBrightness,
                            BOOL fSharpen, BOOL fColor) {
    CHAR szDriver[CCHMAXDRIVERNAME];
    PDRIVDATA pdd = nullptr;
    GETPRINTQUEUEDETAILS(pszQueue, szDriver, nullptr, &pdd);
    if (pdd == nullptr) {
        // No such queue any more: the error information says whether the print server is gone.
        SplCheckQueue(pszQueue);
        return ERR_PMCALL;
    }
    CHAR szDataType[] = "PM_Q_RAW", szColor[] = "COL=C", szMono[] = "COL=M";
    DEVOPENSTRUC dop = {const_cast<PSZ>(pszQueue), szDriver, pdd, szDataType, const_cast<PSZ>(pszComment),
                        nullptr, fColor ? szColor : szMono, nullptr, nullptr};
    HDC hdc = DevOpenDC(hab, OD_QUEUED, "*", 9, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
    if (hdc == 0) {
        RTFREE(pdd);
        return ERR_PMCALL;
    }
    LONG rc = ERR_PMCALL;
    SIZEL sizlPage{0, 0};
    HPS hps = GpiCreatePS(hab, hdc, &sizlPage, PU_ARBITRARY | GPIT_MICRO | GPIA_ASSOC);
    if (hps) {
        GpiQueryPS(hps, &sizlPage);
        const RECTL rcl = PlacePicture(sizlPage.cx, sizlPage.cy, pbmd->bmp2.cx, pbmd->bmp2.cy,
                                       std::clamp<LONG>(lBorder, 0, kMaxBorder), std::clamp(lArea, kMinArea, kMaxArea));
        const MONOOPTIONS mo = {bResolution, lRed, lGreen, lBlue, lBrightness, fSharpen};
        rc = fColor ? PrintColor(hab, hdc, hps, pbmd, rcl) : PrintMono(hdc, hps, pbmd, rcl, mo);
        GpiDestroyPS(hps);
    }
    DevCloseDC(hdc);
    RTFREE(pdd);
    return rc;
}
