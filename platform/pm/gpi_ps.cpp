// Device contexts and presentation spaces: window and memory contexts, the painting
// brackets, attributes and colours, colour tables, page viewports and device capabilities.
#include <QApplication>
#include <QScreen>
#include <cstring>

#include "platform/pm/gpi.h"
#include "platform/pm/printer.h"

namespace pm {

namespace {
// The colours as 0xRRGGBB: index 0 is white, 2 is red and 7 is black. ColorOf reads this array
// directly when it has no space to ask.
const QRgb kDefaultTable[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
                                0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC};

// Also shrinks a table that had grown beyond 16 entries back to the defaults, and makes colour
// numbers indexes again.
void ResetTable(PresSpace* ps) {
    ps->table.assign(std::begin(kDefaultTable), std::end(kDefaultTable));
    ps->rgbMode = false;
}

// The handle given to applications is this pointer itself, so a space must be in the live set
// before its handle goes out; PsOf finds it nowhere else.
PresSpace* NewPs(HWND hwnd, DeviceContext* dc) {
    auto* ps = new PresSpace;
    ps->hwnd = hwnd;
    ps->dc = dc;
    ResetTable(ps);
    PresSpaces().Add(ps);
    return ps;
}

// The bitmap outlives the space, so its back pointer is cleared first; otherwise it would point at
// freed memory. The space leaves the live set before it is deleted, so that a lookup cannot return
// it afterwards.
void DestroyPs(PresSpace* ps) {
    if (ps->bitmap) ps->bitmap->selectedIn = nullptr;
    PresSpaces().Remove(ps);
    delete ps;
}

// Without an application object there is no screen to ask, and 96 dpi is taken: 96 / 0.0254 is
// 3779.5, which rounds to 3780.
LONG Resolution() {
    QScreen* s = QCoreApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    double dpi = s ? s->logicalDotsPerInch() : 96.0;
    return static_cast<LONG>(dpi / 0.0254 + 0.5);   // pels per metre
}

// Answers for the contexts that are not printers, so a memory context reports the screen's values.
// An index not listed gives 0 and no error.
LONG CapsValue(LONG index) {
    switch (index) {
    case CAPS_FAMILY: return 5;
    case CAPS_TECHNOLOGY: return 1;
    case CAPS_WIDTH: return ScreenWidth();
    case CAPS_HEIGHT: return ScreenHeight();
    case CAPS_VERTICAL_RESOLUTION: case CAPS_HORIZONTAL_RESOLUTION: return Resolution();
    case CAPS_CHAR_HEIGHT: return QFontMetrics(QApplication::font()).height();
    case CAPS_CHAR_WIDTH: return QFontMetrics(QApplication::font()).averageCharWidth();
    // The character size is kept at 1 or more so that a font reporting 0 cannot cause a division
    // by zero.
    case CAPS_WIDTH_IN_CHARS: return ScreenWidth() / std::max(1, QFontMetrics(QApplication::font()).averageCharWidth());
    case CAPS_HEIGHT_IN_CHARS: return ScreenHeight() / std::max(1, QFontMetrics(QApplication::font()).height());
    case CAPS_COLOR_PLANES: return 1;
    case CAPS_COLOR_BITCOUNT: return 24;
    case CAPS_COLOR_TABLE_SUPPORT: return 256;
    case CAPS_MOUSE_BUTTONS: return 3;
    case CAPS_BITMAP_FORMATS: return 4;
    case CAPS_PHYS_COLORS: return 1 << 24;
    case CAPS_COLOR_INDEX: return 255;
    case CAPS_ADDITIONAL_GRAPHICS: return 0;   // not a palette device
    default: return 0;
    }
}
}  // namespace

// A static inside the function is built at the first call, so the set is ready whichever source
// file asks for it first. The same holds for the four below.
HandleSet<PresSpace>& PresSpaces() { static HandleSet<PresSpace> s; return s; }
HandleSet<Bitmap>& Bitmaps() { static HandleSet<Bitmap> s; return s; }
HandleSet<Region>& Regions() { static HandleSet<Region> s; return s; }
HandleSet<Palette>& Palettes() { static HandleSet<Palette> s; return s; }
HandleSet<DeviceContext>& DeviceContexts() { static HandleSet<DeviceContext> s; return s; }

// Looks the handle up instead of casting it, so a stale one gives null and an error code rather
// than a read of freed memory.
PresSpace* PsOf(HPS hps) {
    PresSpace* ps = PresSpaces().Find(hps);
    if (ps == nullptr) SetError(PMERR_INVALID_HPS);
    return ps;
}

// The height is what turns y upside down between PM and Qt. A fixed height of 0 or more wins, then
// the selected bitmap, then the window; a negative one means that none was given.
LONG DeviceHeight(PresSpace* ps) {
    if (ps->fixedHeight >= 0) return ps->fixedHeight;
    if (ps->bitmap) return ps->bitmap->image.height();
    if (Window* w = FindWindow(ps->hwnd)) return w->cy;
    return 0;
}

// Picks the surface in a fixed order: a painter already open, then the selected bitmap, then the
// layer over the window. A painter opened here belongs to the Target and ends with it, so the
// caller must keep the Target for as long as it draws.
Target BeginDraw(PresSpace* ps) {
    Target t;
    t.height = DeviceHeight(ps);
    if (ps->painter) {
        t.p = ps->painter;
    } else if (ps->bitmap && !ps->bitmap->image.isNull()) {
        // Has to come before the painter is opened, since the painter works on the image as the
        // bitmap holds it at that moment.
        PrepareImageForDrawing(ps->bitmap);
        t.own = std::make_unique<QPainter>(&ps->bitmap->image);
        t.p = t.own.get();
    } else if (ps->outsidePaint) {
        BeginOverlayDraw(ps, &t);
    }
    return t;
}

// Scales from the page to the viewport. With a page 1000 wide and a viewport from 100 to 600, x =
// 250 gives 100 + 250 * 500 / 1000 = 225. The product is formed in double so that it cannot
// overflow a LONG, and fractions are cut off. Without a viewport, or with an empty page, points
// pass unchanged.
POINTL ToDevice(PresSpace* ps, POINTL p) {
    if (!ps->hasViewport || ps->pageSize.cx <= 0 || ps->pageSize.cy <= 0) return p;
    const RECTL& v = ps->viewport;
    return POINTL{static_cast<LONG>(v.xLeft + static_cast<double>(p.x) * (v.xRight - v.xLeft) / ps->pageSize.cx),
                  static_cast<LONG>(v.yBottom + static_cast<double>(p.y) * (v.yTop - v.yBottom) / ps->pageSize.cy)};
}

// The way back: in the same example 225 gives (225 - 100) * 1000 / 500 = 250. As both directions
// cut off fractions, a round trip can be off a little.
POINTL FromDevice(PresSpace* ps, POINTL p) {
    if (!ps->hasViewport || ps->pageSize.cx <= 0 || ps->pageSize.cy <= 0) return p;
    const RECTL& v = ps->viewport;
    // An empty or reversed viewport counts as 1 wide or high, which keeps the divisions below from
    // dividing by zero.
    LONG w = std::max<LONG>(1, v.xRight - v.xLeft), h = std::max<LONG>(1, v.yTop - v.yBottom);
    return POINTL{static_cast<LONG>(static_cast<double>(p.x - v.xLeft) * ps->pageSize.cx / w),
                  static_cast<LONG>(static_cast<double>(p.y - v.yBottom) * ps->pageSize.cy / h)};
}

// PM counts y upwards from the bottom, Qt downwards from the top. At height 100, a rectangle from
// y 10 to 30 starts at Qt row 70 and is 20 high.
QRect QtRect(LONG height, const RECTL& r) {
    return QRect(r.xLeft, height - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

// Half a pel is added so that the point falls on the centre of its pel: at height 100, (0, 0)
// becomes (0.5, 99.5), the middle of the bottom left pel.
QPointF QtPoint(LONG height, POINTL p) { return QPointF(p.x + 0.5, height - p.y - 0.5); }

// The order of the tests decides the result: named and system colours first, then a direct RGB
// value, the palette, the space's table and the default table. What none of them covers is black.
QColor ColorOf(PresSpace* ps, LONG c, bool background) {
    // Replaced first because the substitute is itself a colour number that must go through the
    // tests below.
    if (c == CLR_DEFAULT) c = background ? CLR_BACKGROUND : CLR_NEUTRAL;
    if (c == CLR_WHITE) return QColor(Qt::white);
    if (c == CLR_BLACK) return QColor(Qt::black);
    if (c <= SYSCLR_LAST && c >= SYSCLR_FIRST) return SysColor(c);
    if (ps && ps->rgbMode && c >= 0) return QColor::fromRgb(static_cast<QRgb>(c) & 0xFFFFFF);
    // Negative numbers must be gone before the lookups, where the cast to size_t would make them
    // huge indexes and the last table would be read before its start.
    if (c < 0) return QColor(Qt::black);
    if (ps && ps->palette && static_cast<size_t>(c) < ps->palette->colors.size())
        return QColor::fromRgb(ps->palette->colors[static_cast<size_t>(c)]);
    if (ps && static_cast<size_t>(c) < ps->table.size()) return QColor::fromRgb(ps->table[static_cast<size_t>(c)]);
    if (c < 16) return QColor::fromRgb(kDefaultTable[c]);
    return QColor(Qt::black);
}

// Uses Find and not PsOf, so an unknown handle sets no error and the colour is resolved without a
// space.
QColor ColorOfIndex(HPS hps, LONG lColor) { return ColorOf(PresSpaces().Find(hps), lColor, false); }

// Spaces still using the context are detached before it is deleted, or GpiQueryDevice would hand
// out a dangling handle. The lock keeps the live set from changing during the walk.
void ReleaseWindowDC(HDC hdc) {
    DeviceContext* dc = DeviceContexts().Find(hdc);
    if (dc == nullptr) return;
    {
        std::lock_guard<std::mutex> g(PresSpaces().lock);
        for (PresSpace* ps : PresSpaces().live)
            if (ps->dc == dc) ps->dc = nullptr;
    }
    DeviceContexts().Remove(dc);
    delete dc;
}

// Wraps a painter opened elsewhere. There is neither a bitmap nor a window to take a height from,
// so the caller passes it. ReleasePainterPs ends the space.
HPS PsForPainter(QPainter* painter, LONG height) {
    PresSpace* ps = NewPs(0, nullptr);
    ps->painter = painter;
    ps->fixedHeight = height;
    return reinterpret_cast<HPS>(ps);
}

void ReleasePainterPs(HPS hps) {
    if (PresSpace* ps = PresSpaces().Find(hps)) DestroyPs(ps);
}

}  // namespace pm

using namespace pm;

namespace {
// The member pointer lets simple LONG attributes share one handle check. The value is stored as
// given, with no range check.
BOOL SetAttribute(HPS hps, LONG PresSpace::*field, LONG value) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    ps->*field = value;
    return TRUE;
}

LONG QueryAttribute(HPS hps, LONG PresSpace::*field, LONG whenInvalid) {
    PresSpace* ps = PsOf(hps);
    return ps ? ps->*field : whenInvalid;
}
}  // namespace

extern "C" {

HDC WinOpenWindowDC(HWND hwnd) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return 0;
    // A window has one context, made at the first call and returned again later. Type 0 marks it
    // as a window's context, which DevCloseDC refuses to close.
    if (w->hdcWindow == 0) {
        auto* dc = new DeviceContext;
        dc->type = 0;
        dc->hwnd = hwnd;
        w->hdcWindow = DeviceContexts().Add(dc);
    }
    return w->hdcWindow;
}

// Only reports: it gives 0 until WinOpenWindowDC has made the context.
HDC WinQueryWindowDC(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? w->hdcWindow : 0;
}

// Queued contexts are made by the printer code. Of the other types only memory and information
// contexts exist here.
HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG lCount, PDEVOPENDATA pdopData, HDC) {
    if (lType == OD_QUEUED) return OpenQueuedDC(lCount, pdopData);
    if (lType != OD_MEMORY && lType != OD_INFO) {
        SetError(PMERR_DEV_FUNC_NOT_INSTALLED);
        return 0;
    }
    auto* dc = new DeviceContext;
    dc->type = lType;
    return DeviceContexts().Add(dc);
}

HDC DevCloseDC(HDC hdc) {
    DeviceContext* dc = DeviceContexts().Find(hdc);
    // A window's context is refused because the window keeps its handle in hdcWindow and would go
    // on returning it.
    if (dc == nullptr || dc->type == 0) {
        SetError(PMERR_INVALID_HDC);
        return DEV_ERROR;
    }
    // Taken out of the set first, so the handle is no longer found while the printer side, which
    // still needs the object, is closed.
    DeviceContexts().Remove(dc);
    if (dc->printer) CloseQueuedDC(dc);
    delete dc;
    return DEV_OK;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
    DeviceContext* dc = DeviceContexts().Find(hdc);
    if (dc == nullptr || alArray == nullptr || lStart < 0 || lCount < 0) {
        SetError(PMERR_INVALID_HDC);
        return FALSE;
    }
    const PrinterDevice* printer = dc->printer;
    // The array must have room for lCount values. Each index is asked on its own, so a range may
    // run past the known ones.
    for (LONG i = 0; i < lCount; ++i) alArray[i] = printer ? QueuedCaps(*printer, lStart + i) : CapsValue(lStart + i);
    return TRUE;
}

LONG DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount, PBYTE pbOutData) {
    DeviceContext* dc = DeviceContexts().Find(hdc);
    if (dc == nullptr) {
        SetError(PMERR_INVALID_HDC);
        return DEVESC_ERROR;
    }
    if (dc->printer) return QueuedEscape(dc->printer, lCode, lInCount, pbInData, plOutCount, pbOutData);
    // Not an error: the handle is good, but only printer contexts handle escapes, so no error code
    // is set.
    return DEVESC_NOTIMPLEMENTED;
}

HPS GpiCreatePS(HAB, HDC hdc, PSIZEL psizlSize, ULONG flOptions) {
    DeviceContext* dc = nullptr;
    // The handle is looked up only when GPIA_ASSOC is given; without it hdc is ignored, even if
    // invalid.
    if ((flOptions & GPIA_ASSOC) && (dc = DeviceContexts().Find(hdc)) == nullptr) {
        SetError(PMERR_INVALID_HDC);
        return 0;
    }
    PresSpace* ps = NewPs(dc ? dc->hwnd : 0, dc);
    ps->options = flOptions;
    if (psizlSize) ps->pageSize = *psizlSize;
    // A 0 x 0 page on a printer stands for the printer's own page size. If just one side is 0, the
    // size is kept as it is.
    if (dc && dc->printer && ps->pageSize.cx == 0 && ps->pageSize.cy == 0) ps->pageSize = QueuedPageSize(*dc->printer);
    return reinterpret_cast<HPS>(ps);
}

BOOL GpiDestroyPS(HPS hps) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    DestroyPs(ps);
    return TRUE;
}

// A zero hdc detaches the space. A bad one is refused before anything changes, so the old
// association stays. The window follows the context because DeviceHeight and the overlay depend on
// it.
BOOL GpiAssociate(HPS hps, HDC hdc) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    DeviceContext* dc = hdc ? DeviceContexts().Find(hdc) : nullptr;
    if (hdc && dc == nullptr) {
        SetError(PMERR_INVALID_HDC);
        return FALSE;
    }
    ps->dc = dc;
    ps->hwnd = dc ? dc->hwnd : 0;
    return TRUE;
}

ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return GPI_ERROR;
    if (psizlSize) *psizlSize = ps->pageSize;
    return ps->options;
}

HDC GpiQueryDevice(HPS hps) {
    PresSpace* ps = PsOf(hps);
    return (ps && ps->dc) ? reinterpret_cast<HDC>(ps->dc) : 0;
}

// Setting a viewport is what turns on the scaling in ToDevice and FromDevice.
BOOL GpiSetPageViewport(HPS hps, const RECTL* prclViewport) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || prclViewport == nullptr) return FALSE;
    ps->viewport = *prclViewport;
    ps->hasViewport = true;
    return TRUE;
}

// With no viewport set the answer is the page itself, which agrees with ToDevice passing points
// through unchanged.
BOOL GpiQueryPageViewport(HPS hps, PRECTL prclViewport) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || prclViewport == nullptr) return FALSE;
    *prclViewport = ps->hasViewport ? ps->viewport : RECTL{0, 0, ps->pageSize.cx, ps->pageSize.cy};
    return TRUE;
}

BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, PPOINTL aptl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || (aptl == nullptr && lCount > 0) || lSrc < CVTC_WORLD || lSrc > CVTC_DEVICE ||
        lTarg < CVTC_WORLD || lTarg > CVTC_DEVICE) {
        SetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    // World, model and page space count as one, so points change only when exactly one side is the
    // device. From world to page the loop does not run at all. The array is converted in place.
    bool srcDevice = lSrc == CVTC_DEVICE, dstDevice = lTarg == CVTC_DEVICE;
    for (LONG i = 0; i < lCount && srcDevice != dstDevice; ++i) aptl[i] = dstDevice ? ToDevice(ps, aptl[i]) : FromDevice(ps, aptl[i]);
    return TRUE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    // Sets all four primitives at once, whereas GpiSetAttrs can change them one by one.
    // GpiQueryColor reports only the line colour.
    ps->lineColor = ps->charColor = ps->markerColor = ps->areaColor = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) { return QueryAttribute(hps, &PresSpace::lineColor, CLR_ERROR); }

BOOL GpiSetBackColor(HPS hps, LONG lColor) { return SetAttribute(hps, &PresSpace::backColor, lColor); }

LONG GpiQueryBackColor(HPS hps) { return QueryAttribute(hps, &PresSpace::backColor, CLR_ERROR); }

BOOL GpiSetMix(HPS hps, LONG lMixMode) { return SetAttribute(hps, &PresSpace::mix, lMixMode); }

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) { return SetAttribute(hps, &PresSpace::backMix, lMixMode); }

BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    if (lPatternSymbol < PATSYM_DEFAULT || lPatternSymbol > PATSYM_HALFTONE) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    // The default is stored as the solid pattern, so a later query returns PATSYM_SOLID and not
    // PATSYM_DEFAULT.
    ps->pattern = lPatternSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : lPatternSymbol;
    return TRUE;
}

LONG GpiQueryPattern(HPS hps) { return QueryAttribute(hps, &PresSpace::pattern, GPI_ALTERROR); }

BOOL GpiSetMarker(HPS hps, LONG lSymbol) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    ps->marker = lSymbol == MARKSYM_DEFAULT ? MARKSYM_CROSS : lSymbol;
    return TRUE;
}

// Defaults are applied before the bundle's values, so a colour bit set in both masks ends with the
// bundle's colour. The bundle may be null if flAttrMask is 0, as it is read only under that mask's
// bits. Bits not handled here are ignored.
BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, PVOID ppbunAttrs) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || (flAttrMask && ppbunAttrs == nullptr)) return FALSE;
    switch (lPrimType) {
    case PRIM_LINE: {
        auto* b = static_cast<LINEBUNDLE*>(ppbunAttrs);
        if (flDefMask & LBB_COLOR) ps->lineColor = CLR_DEFAULT;
        if (flAttrMask & LBB_COLOR) ps->lineColor = b->lColor;
        return TRUE;
    }
    case PRIM_CHAR: {
        auto* b = static_cast<CHARBUNDLE*>(ppbunAttrs);
        if (flDefMask & CBB_COLOR) ps->charColor = CLR_DEFAULT;
        if (flAttrMask & CBB_COLOR) ps->charColor = b->lColor;
        // The space has a single background colour, so setting it for characters changes it for
        // areas too.
        if (flAttrMask & CBB_BACK_COLOR) ps->backColor = b->lBackColor;
        return TRUE;
    }
    case PRIM_MARKER: {
        auto* b = static_cast<MARKERBUNDLE*>(ppbunAttrs);
        if (flAttrMask & MBB_COLOR) ps->markerColor = b->lColor;
        if (flAttrMask & MBB_SYMBOL) ps->marker = b->usSymbol;
        return TRUE;
    }
    case PRIM_AREA: {
        auto* b = static_cast<AREABUNDLE*>(ppbunAttrs);
        if (flDefMask & ABB_COLOR) ps->areaColor = CLR_DEFAULT;
        if (flDefMask & ABB_SYMBOL) ps->pattern = PATSYM_SOLID;
        if (flAttrMask & ABB_COLOR) ps->areaColor = b->lColor;
        if (flAttrMask & ABB_BACK_COLOR) ps->backColor = b->lBackColor;
        if (flAttrMask & ABB_BACK_MIX_MODE) ps->backMix = b->usBackMixMode;
        if (flAttrMask & ABB_SYMBOL) ps->pattern = b->usSymbol == PATSYM_DEFAULT ? PATSYM_SOLID : b->usSymbol;
        return TRUE;
    }
    case PRIM_IMAGE:
        return TRUE;
    default:
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
}

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    // The reset comes before the format is checked, so it takes effect even if the call then
    // fails.
    if (flOptions & LCOL_RESET) ResetTable(ps);
    switch (lFormat) {
    case LCOLF_DEFAULT:
        return TRUE;
    case LCOLF_RGB:
        // The table is kept and only bypassed: colour numbers of 0 and up are now read as
        // 0xRRGGBB.
        ps->rgbMode = true;
        return TRUE;
    case LCOLF_CONSECRGB:
        if (lStart < 0 || lCount < 0 || lStart + lCount > 256 || (lCount && alTable == nullptr)) break;
        ps->rgbMode = false;
        // Entries in a gap become black. If the table has 16 entries, a start of 20 with a count
        // of 2 makes it 22 long, with 16 to 19 black.
        if (ps->table.size() < static_cast<size_t>(lStart + lCount)) ps->table.resize(static_cast<size_t>(lStart + lCount), 0);
        for (LONG i = 0; i < lCount; ++i) ps->table[static_cast<size_t>(lStart + i)] = static_cast<QRgb>(alTable[i]) & 0xFFFFFF;
        return TRUE;
    case LCOLF_INDRGB:
        // The count is of LONGs, not pairs: an index and a colour take two, so an odd count is
        // refused.
        if (lCount < 0 || lCount % 2 || (lCount && alTable == nullptr)) break;
        ps->rgbMode = false;
        for (LONG i = 0; i + 1 < lCount; i += 2) {
            LONG index = alTable[i];
            // A bad index skips its pair only; the other pairs are still stored and the call
            // succeeds.
            if (index < 0 || index > 255) continue;
            if (ps->table.size() <= static_cast<size_t>(index)) ps->table.resize(static_cast<size_t>(index) + 1, 0);
            ps->table[static_cast<size_t>(index)] = static_cast<QRgb>(alTable[i + 1]) & 0xFFFFFF;
        }
        return TRUE;
    default:
        break;
    }
    SetError(PMERR_INVALID_PARAMETERS);
    return FALSE;
}

LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColorIndex) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return GPI_ALTERROR;
    // QColor's rgb() sets the alpha byte to 0xFF; without the mask the result would be a negative
    // LONG.
    return static_cast<LONG>(ColorOf(ps, lColorIndex, false).rgb() & 0xFFFFFF);
}

// Finds the nearest table entry by the sum of squared differences of red, green and blue. With the
// default table 0xFE0000 is at distance 1 from entry 2, so 2 is returned. In RGB mode a colour is
// its own index.
LONG GpiQueryColorIndex(HPS hps, ULONG, LONG lRgbColor) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return GPI_ALTERROR;
    if (ps->rgbMode) return lRgbColor & 0xFFFFFF;
    QColor want = QColor::fromRgb(static_cast<QRgb>(lRgbColor));
    LONG best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < ps->table.size(); ++i) {
        QColor c = QColor::fromRgb(ps->table[i]);
        long d = (c.red() - want.red()) * (c.red() - want.red()) + (c.green() - want.green()) * (c.green() - want.green()) +
                 (c.blue() - want.blue()) * (c.blue() - want.blue());
        // The distance -1 means nothing has been found yet. Of equally near entries the lowest
        // index wins.
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<LONG>(i);
        }
    }
    return best;
}

// ---- Painting brackets ------------------------------------------------------------------
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return 0;
    // A space passed in by the caller is reused and survives WinEndPaint. Otherwise one is made
    // and marked cached, so that WinEndPaint destroys it.
    PresSpace* ps = hps ? PsOf(hps) : nullptr;
    if (hps && ps == nullptr) return 0;
    if (ps == nullptr) {
        ps = NewPs(hwnd, nullptr);
        ps->cached = true;
    }
    ps->painter = w->paintPainter;
    if (ps->painter) {
        // Paired with the restore in WinEndPaint, so clipping or pens set while painting do not
        // stay on the window's painter.
        ps->painter->save();
        ps->painter->setRenderHint(QPainter::Antialiasing, false);
    }
    if (prclPaint) *prclPaint = w->paintPainter ? w->rclPaint : RECTL{0, 0, 0, 0};
    return reinterpret_cast<HPS>(ps);
}

BOOL WinEndPaint(HPS hps) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    // The state is restored while the space still knows the painter. The pointer is then cleared,
    // since a space of the caller's lives on after the paint event's painter is gone.
    if (ps->painter) ps->painter->restore();
    ps->painter = nullptr;
    if (ps->cached) DestroyPs(ps);
    return TRUE;
}

// Inside WM_PAINT the space draws with the paint event's painter; outside it, on the layer over
// the window. Only the window's own thread draws in it.
HPS WinGetPS(HWND hwnd) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return 0;
    // A window without a widget may be used from any thread.
    if (w->widget && !OnInterfaceThread()) {
        SetError(PMERR_CALL_FROM_WRONG_THREAD);
        return 0;
    }
    PresSpace* ps = NewPs(hwnd, nullptr);
    ps->cached = true;
    ps->painter = w->paintPainter;
    // Tells BeginDraw to use the overlay when there is no paint event to draw in.
    ps->outsidePaint = w->paintPainter == nullptr;
    return reinterpret_cast<HPS>(ps);
}

BOOL WinReleasePS(HPS hps) {
    PresSpace* ps = PsOf(hps);
    // Only spaces marked cached are taken; one from GpiCreatePS has to go to GpiDestroyPS.
    if (ps == nullptr || !ps->cached) return FALSE;
    DestroyPs(ps);
    return TRUE;
}

}  // extern "C"
