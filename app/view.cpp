// The view's presentation spaces, zoom, placing of the picture, sizing and the start-up logo.
#include "app/view.h"
#include "app/view_internal.h"

namespace {

// Zoom steps of Scale to window, percent.
constexpr LONG kZoomTable[] = {10, 25, 33, 50, 75, 100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
constexpr LONG kDevCapsColorTable = 256;   // DevQueryCaps index: the display manages palettes

// The largest zoom step not above z (the smallest step when z is below every one).
LONG ZoomStepFor(LONG z) {
    LONG lZoom = kZoomTable[0];
    for (LONG step : kZoomTable)
        if (step <= z) lZoom = step;
    return lZoom;
}

// The window's screen ratio in hundredths; 100 when the layer cannot tell.
LONG QueryRatio(HWND hwnd) {
    const LONG lRatio = PmQueryDevicePixelRatio(hwnd);
    return lRatio > 0 ? lRatio : 100;
}

// The logo scaled by the largest whole factor that keeps it within 7/8 of the client, made in
// the device's format and centred.
void BuildLogo(PWINDATA pw) {
    HBITMAP hbmLogo = GpiLoadBitmap(pw->hpsMemory, 0, ID_LOGO, 0, 0);
    if (hbmLogo == 0) {
        pw->fLogo = FALSE;
        return;
    }
    BITMAPINFOHEADER2 bmp2{};
    bmp2.cbFix = sizeof bmp2;
    GpiQueryBitmapInfoHeader(hbmLogo, &bmp2);
    const LONG w = (LONG)bmp2.cx, h = (LONG)bmp2.cy;
    const LONG n = (w > 0 && h > 0) ? std::min((pw->cxClient * 7 / 8) / w, (pw->cyClient * 7 / 8) / h) : 0;
    if (n == 0) {
        pw->fLogo = FALSE;
    } else {
        LONG alFormats[2] = {1, 24};
        GpiQueryDeviceBitmapFormats(pw->hpsMemory, 2, alFormats);
        BITMAPINFOHEADER2 bmp2New{};
        bmp2New.cbFix = sizeof bmp2New;
        bmp2New.cx = (ULONG)(w * n);
        bmp2New.cy = (ULONG)(h * n);
        bmp2New.cPlanes = (USHORT)alFormats[0];
        bmp2New.cBitCount = (USHORT)alFormats[1];
        DeleteDisplayBitmap(pw);
        pw->hbmDisplay = GpiCreateBitmap(pw->hpsMemory, &bmp2New, 0, nullptr, nullptr);
        if (pw->hbmDisplay == 0) {
            pw->fLogo = FALSE;
        } else {
            GpiSetBitmap(pw->hpsMemory, pw->hbmDisplay);
            WinSetRect(pw->hab, &pw->rclPicture, 0, 0, w * n, h * n);
            WinDrawBitmap(pw->hpsMemory, hbmLogo, nullptr, reinterpret_cast<PPOINTL>(&pw->rclPicture), 0, 0,
                          DBM_STRETCH | DBM_IMAGEATTRS);
            pw->cxScaled = w * n;
            pw->cyScaled = h * n;
            WinOffsetRect(pw->hab, &pw->rclPicture, (pw->cxClient - w * n) / 2, (pw->cyClient - h * n) / 2);
            GpiSetRegion(pw->hpsWindow, pw->hrgnPicture, 1, &pw->rclPicture);
        }
    }
    GpiDeleteBitmap(hbmLogo);
}

// A new client size with a picture open: zoom, place, ask for a new bitmap when needed, and
// keep the scroll offsets within the picture.
void ResizePicture(HWND hwnd, PWINDATA pw, LONG cxOld, LONG cyOld) {
    LONG lZoomOld = pw->lZoom;
    ViewZoom(hwnd, pw);
    PlacePicture(pw);
    if (pw->hbmDisplay == 0 || pw->lZoom != lZoomOld) WinSendMsg(hwnd, UM_DISPLAY, 0, 0);
    if (pw->fScale) return;
    if (pw->cxClient != cxOld) {
        if (pw->cxClient > cxOld) pw->xScroll = std::max<LONG>(0, std::min(pw->xScroll, pw->cxScaled - pw->cxClient));
        SetHorzScrollBar(pw);
    }
    if (pw->cyClient != cyOld) {
        pw->yScroll = std::max<LONG>(0, pw->cyScaled - pw->cyClient);
        SetVertScrollBar(pw);
    }
}

}  // namespace

void DeleteDisplayBitmap(PWINDATA pw) {
    if (pw->hbmDisplay == 0) return;
    GpiSetBitmap(pw->hpsMemory, 0);
    GpiDeleteBitmap(pw->hbmDisplay);
    pw->hbmDisplay = 0;
}

void PrepareLogo(PWINDATA pw) {
    if (pw->fLogo && pw->hbmDisplay == 0 && pw->cxClient > 0 && pw->cyClient > 0) BuildLogo(pw);
}

void PlacePicture(PWINDATA pw) {
    RECTL& r = pw->rclPicture;
    r.xLeft = std::max<LONG>(0, (pw->cxClient - pw->cxScaled) / 2);
    r.yBottom = std::max<LONG>(0, (pw->cyClient - pw->cyScaled) / 2);
    r.xRight = std::min(r.xLeft + pw->cxScaled, pw->cxClient);
    r.yTop = std::min(r.yBottom + pw->cyScaled, pw->cyClient);
    GpiSetRegion(pw->hpsWindow, pw->hrgnPicture, 1, &r);
}

BOOL ViewCreate(HWND hwnd, PWINDATA pw) {
    SIZEL sizl{0, 0};
    const ULONG flOptions = PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC;
    pw->hdcWindow = WinOpenWindowDC(hwnd);
    pw->hdcMemory = DevOpenDC(pw->hab, OD_MEMORY, "*", 0, nullptr, 0);
    pw->hpsWindow = GpiCreatePS(pw->hab, pw->hdcWindow, &sizl, flOptions);
    pw->hpsMemory = GpiCreatePS(pw->hab, pw->hdcMemory, &sizl, flOptions);
    LONG lCaps = 0;
    pw->fPaletteDevice = DevQueryCaps(pw->hdcWindow, kDevCapsColorTable, 1, &lCaps) && lCaps == 1;
    if (pw->fPaletteDevice)
        WinSendMsg(pw->hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_REALIZE, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    pw->hrgnPicture = GpiCreateRegion(pw->hpsWindow, 0, nullptr);
    WinEnableWindow(pw->hwndVertScroll, FALSE);
    WinEnableWindow(pw->hwndHorzScroll, FALSE);
    return pw->hpsWindow != 0 && pw->hpsMemory != 0 && pw->hrgnPicture != 0;
}

void ViewDestroy(PWINDATA pw) {
    DeleteDisplayBitmap(pw);
    DropPrepared(&pw->prepStart);
    if (pw->hrgnPicture) GpiDestroyRegion(pw->hpsWindow, pw->hrgnPicture);
    if (pw->hpsMemory) GpiDestroyPS(pw->hpsMemory);
    if (pw->hpsWindow) GpiDestroyPS(pw->hpsWindow);
    if (pw->hdcMemory) DevCloseDC(pw->hdcMemory);
    pw->hrgnPicture = 0;
    pw->hpsMemory = pw->hpsWindow = 0;
    pw->hdcMemory = 0;
}

MRESULT ViewZoom(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return 0;
    PBITMAPDATAHEADER pbmd = CurrentBlock(pw);
    const LONG bw = (LONG)pbmd->bmp2.cx, bh = (LONG)pbmd->bmp2.cy;
    pw->lRatio = QueryRatio(hwnd);
    LONG lZoom = 100;
    if (pw->fScale && pw->cxClient > 0 && pw->cyClient > 0)
        lZoom = ZoomStepFor(std::min(DevicePixelsOf(pw, pw->cxClient) * 100 / bw, DevicePixelsOf(pw, pw->cyClient) * 100 / bh));
    // At least one pel each way.
    pw->cxScaled = std::max<LONG>(1, PelsOf(pw, ZoomedPixels(bw, lZoom)));
    pw->cyScaled = std::max<LONG>(1, PelsOf(pw, ZoomedPixels(bh, lZoom)));
    if (lZoom != pw->lZoom) {
        pw->lZoom = lZoom;
        WinSendMsg(hwnd, UM_STATUS, 0, 0);
    }
    return 0;
}

MRESULT ViewLayout(HWND hwnd, PWINDATA pw) {
    WinSendMsg(hwnd, UM_ZOOM, 0, 0);
    PlacePicture(pw);
    pw->xScroll = 0;
    pw->yScroll = std::max<LONG>(0, pw->cyScaled - pw->cyClient);
    SetHorzScrollBar(pw);
    SetVertScrollBar(pw);
    return 0;
}

MRESULT ViewSize(HWND hwnd, PWINDATA pw, MPARAM mp1, MPARAM mp2) {
    const LONG cx = SHORT1FROMMP(mp2), cy = SHORT2FROMMP(mp2);
    if (cx == 0 || cy == 0) {
        // Minimised: the bitmap is rebuilt on restoring; a request under way is forgotten and
        // its result discarded when it comes.
        pw->fLogo = FALSE;
        pw->preqDisplay = nullptr;
        DeleteDisplayBitmap(pw);
        return WinDefWindowProc(hwnd, WM_SIZE, mp1, mp2);
    }
    const LONG cxOld = pw->cxClient, cyOld = pw->cyClient;
    if (cxOld != 0 || cyOld != 0) pw->fLogo = FALSE;   // the logo lasts until the first real resize
    pw->cxClient = cx;
    pw->cyClient = cy;
    if (!pw->fLogo && PictureOpen(pw)) ResizePicture(hwnd, pw, cxOld, cyOld);
    return 0;
}
