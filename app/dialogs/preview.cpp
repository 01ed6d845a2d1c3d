// The bitmap preview control (class "BITMAP") of the peek dialog: takes a bitmap data block as
// the control data of WM_SETWINDOWPARAMS, reduces it to fit the control when it is larger,
// keeps it as a bitmap in the display's format and draws it centred.
#include <algorithm>

#include "app/dialogs/dlgcommon.h"
#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"

namespace {
struct PREVIEWINST {
    HPS hps;
    HBITMAP hbm;              // the bitmap shown, or 0
    BITMAPINFOHEADER2 bmp2;   // its header: the size shown, the display's format
};

struct PREVIEWSIZE {
    LONG cx, cy;
};

// A picture that fits the window keeps its size; a larger one gets the largest size of its
// aspect ratio that fits.
PREVIEWSIZE PreviewSize(LONG cxWindow, LONG cyWindow, LONG cxPicture, LONG cyPicture) {
    if (cxPicture <= cxWindow && cyPicture <= cyWindow) return {cxPicture, cyPicture};
    long long W = cxWindow, H = cyWindow, w = cxPicture, h = cyPicture;
    PREVIEWSIZE size = W * h <= H * w ? PREVIEWSIZE{cxWindow, static_cast<LONG>(W * h / w)}
                                      : PREVIEWSIZE{static_cast<LONG>(H * w / h), cyWindow};
    // A picture far wider or taller than the control keeps one row or column.
    size.cx = std::max<LONG>(size.cx, 1);
    size.cy = std::max<LONG>(size.cy, 1);
    return size;
}

PREVIEWINST* InstanceOf(HWND hwnd) { return static_cast<PREVIEWINST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

MRESULT Create(HWND hwnd) {
    auto* pi = static_cast<PREVIEWINST*>(NewInstance(hwnd, sizeof(PREVIEWINST)));
    SIZEL sizl{0, 0};
    pi->hps = GpiCreatePS(WinQueryAnchorBlock(hwnd), WinOpenWindowDC(hwnd), &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    return nullptr;
}

void DropBitmap(PREVIEWINST* pi) {
    if (pi->hbm) GpiDeleteBitmap(pi->hbm);
    pi->hbm = 0;
}

// The block as a bitmap of the display's own format, whose header is kept in *pbmp2.
HBITMAP DisplayBitmap(HPS hps, const BITMAPDATAHEADER* pbmd, BITMAPINFOHEADER2* pbmp2) {
    LONG alFormat[2] = {1, 24};
    GpiQueryDeviceBitmapFormats(hps, 2, alFormat);
    *pbmp2 = pbmd->bmp2;
    pbmp2->cPlanes = static_cast<USHORT>(alFormat[0]);
    pbmp2->cBitCount = static_cast<USHORT>(alFormat[1]);
    // The header and the palette that follows it in the block make the bitmap information.
    auto* pbmi = reinterpret_cast<const BITMAPINFO2*>(&pbmd->bmp2);
    return GpiCreateBitmap(hps, pbmp2, CBM_INIT, BlockPixels(pbmd), pbmi);
}

void TakePicture(HWND hwnd, PREVIEWINST* pi, PBITMAPDATAHEADER pbmd) {
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    PREVIEWSIZE size = PreviewSize(rcl.xRight, rcl.yTop, static_cast<LONG>(pbmd->bmp2.cx), static_cast<LONG>(pbmd->bmp2.cy));
    PBITMAPDATAHEADER pbmdShown = pbmd;
    if ((size.cx != static_cast<LONG>(pbmd->bmp2.cx) || size.cy != static_cast<LONG>(pbmd->bmp2.cy)) &&
        RESIZEBITMAP(pbmd, &pbmdShown, static_cast<ULONG>(size.cx), static_cast<ULONG>(size.cy)) != 0)
        pbmdShown = nullptr;
    if (pbmdShown) pi->hbm = DisplayBitmap(pi->hps, pbmdShown, &pi->bmp2);
    if (pbmdShown && pbmdShown != pbmd) DosFreeMem(pbmdShown);
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

MRESULT SetParams(HWND hwnd, const WNDPARAMS* pwp) {
    PREVIEWINST* pi = InstanceOf(hwnd);
    DropBitmap(pi);
    if (pwp && (pwp->fsStatus & WPM_CTLDATA) && pwp->pCtlData)
        TakePicture(hwnd, pi, static_cast<PBITMAPDATAHEADER>(pwp->pCtlData));
    else
        WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

void Paint(HWND hwnd) {
    PREVIEWINST* pi = InstanceOf(hwnd);
    HPS hps = WinBeginPaint(hwnd, pi->hps, nullptr);
    GpiErase(hps);
    if (pi->hbm) {
        RECTL rcl;
        WinQueryWindowRect(hwnd, &rcl);
        POINTL ptl{(rcl.xRight - static_cast<LONG>(pi->bmp2.cx)) / 2, (rcl.yTop - static_cast<LONG>(pi->bmp2.cy)) / 2};
        WinDrawBitmap(hps, pi->hbm, nullptr, &ptl, CLR_BACKGROUND, CLR_BACKGROUND, DBM_IMAGEATTRS);
    }
    WinEndPaint(hps);
}

void Destroy(HWND hwnd) {
    PREVIEWINST* pi = InstanceOf(hwnd);
    if (pi == nullptr) return;
    DropBitmap(pi);
    if (pi->hps) GpiDestroyPS(pi->hps);
    FreeInstance(hwnd);
}
}  // namespace

extern "C" MRESULT BitmapWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return Create(hwnd);
    case WM_SETWINDOWPARAMS: return SetParams(hwnd, static_cast<const WNDPARAMS*>(mp1));
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_DESTROY: Destroy(hwnd); return nullptr;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
