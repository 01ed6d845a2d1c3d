// Drawing: lines, boxes, markers, character strings and font metrics, rectangles filled in
// a colour, text in a rectangle, the 16 area patterns, regions, and scrolling a window.
#include <QApplication>
#include <QBitmap>
#include <QFontMetrics>
#include <cstring>

#include "platform/pm/gpi.h"

namespace pm {

namespace {
// Each row is eight characters; a '#' becomes a set bit and every other character a clear one.
// Used as a brush texture, the set bits are painted in the brush colour and the clear ones are
// left transparent, which is why FillArea may have to lay a background first.
QBitmap Texture(const char* rows[8]) {
    QImage img(8, 8, QImage::Format_Mono);
    // A new QImage has undefined pixels and the loop below writes just the '#' ones, so the rest
    // must be cleared here.
    img.fill(0);
    img.setColor(0, 0xFFFFFFFF);
    img.setColor(1, 0xFF000000);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y][x] == '#') img.setPixel(x, y, 1);
    return QBitmap::fromImage(img);
}

// Qt's built-in patterns serve where one is chosen; the four diagonals and the sparsest shade come
// from 8x8 tiles that repeat across the area. A value without a case, PATSYM_SOLID among them,
// paints solid, while PATSYM_NOSHADE gives a brush that paints nothing.
QBrush PatternBrush(LONG pattern, const QColor& c) {
    static const char* diag1[8] = {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"};
    // These lines repeat every four pixels instead of eight, so the tile sets 16 of its 64 pixels
    // where diag1 sets 8.
    static const char* diag2[8] = {"#...#...", ".#...#..", "..#...#.", "...#...#", "#...#...", ".#...#..", "..#...#.", "...#...#"};
    static const char* diag3[8] = {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."};
    static const char* diag4[8] = {"...#...#", "..#...#.", ".#...#..", "#...#...", "...#...#", "..#...#.", ".#...#..", "#...#..."};
    static const char* dense8[8] = {"#.......", "........", "........", "........", "....#...", "........", "........", "........"};
    switch (pattern) {
    case PATSYM_DENSE1: return QBrush(c, Qt::Dense1Pattern);
    case PATSYM_DENSE2: return QBrush(c, Qt::Dense2Pattern);
    case PATSYM_DENSE3: return QBrush(c, Qt::Dense3Pattern);
    case PATSYM_DENSE4: case PATSYM_HALFTONE: return QBrush(c, Qt::Dense4Pattern);
    case PATSYM_DENSE5: return QBrush(c, Qt::Dense5Pattern);
    case PATSYM_DENSE6: return QBrush(c, Qt::Dense6Pattern);
    case PATSYM_DENSE7: return QBrush(c, Qt::Dense7Pattern);
    case PATSYM_DENSE8: return QBrush(c, Texture(dense8));
    case PATSYM_VERT: return QBrush(c, Qt::VerPattern);
    case PATSYM_HORIZ: return QBrush(c, Qt::HorPattern);
    case PATSYM_DIAG1: return QBrush(c, Texture(diag1));
    case PATSYM_DIAG2: return QBrush(c, Texture(diag2));
    case PATSYM_DIAG3: return QBrush(c, Texture(diag3));
    case PATSYM_DIAG4: return QBrush(c, Texture(diag4));
    case PATSYM_NOSHADE: return QBrush(Qt::NoBrush);
    default: return QBrush(c, Qt::SolidPattern);
    }
}

void FillArea(PresSpace* ps, Target& t, const QRect& r) {
    // The background goes down before the pattern so that it shows through the gaps. A solid brush
    // has no gaps, so the extra fill is skipped for it.
    if (ps->backMix == BM_OVERPAINT && ps->pattern != PATSYM_SOLID) t.p->fillRect(r, ColorOf(ps, ps->backColor, true));
    t.p->fillRect(r, AreaBrush(ps));
}

QFont FontOf(Target* t) { return t && t->p ? t->p->font() : QApplication::font(); }

// Takes two opposite corners in any order, transforms them to device space and returns the Qt
// rectangle that includes both corner pixels.
QRect BoxRect(PresSpace* ps, POINTL a, POINTL b, LONG height) {
    a = ToDevice(ps, a);
    b = ToDevice(ps, b);
    // RECTL leaves out its right and top edges, hence the + 1. Device corners (20,10) and (10,15)
    // give {10,10,21,16}, which is 11 by 6 pixels.
    RECTL r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
    return QtRect(height, r);
}

// Draws the symbol centred on c, reaching 3 pixels each way, in the colour of the painter's
// current pen, so the caller must set the pen first. Symbols without a case are drawn as a
// diagonal cross.
void DrawMarker(QPainter* p, QPointF c, LONG symbol) {
    const double s = 3;
    switch (symbol) {
    case MARKSYM_PLUS: p->drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y())); p->drawLine(QPointF(c.x(), c.y() - s), QPointF(c.x(), c.y() + s)); break;
    case MARKSYM_SQUARE: p->drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s)); break;
    // A one-pixel outline around a 6-wide rectangle covers 7 pixels, so the filled square adds 1
    // to come out the same size as the outlined one.
    case MARKSYM_SOLIDSQUARE: p->fillRect(QRectF(c.x() - s, c.y() - s, 2 * s + 1, 2 * s + 1), p->pen().color()); break;
    case MARKSYM_DOT: p->drawPoint(c); break;
    case MARKSYM_SMALLCIRCLE: p->drawEllipse(c, s, s); break;
    case MARKSYM_BLANK: break;
    default: p->drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s)); p->drawLine(QPointF(c.x() - s, c.y() + s), QPointF(c.x() + s, c.y() - s)); break;
    }
}
}  // namespace

QBrush AreaBrush(PresSpace* ps) { return PatternBrush(ps->pattern, ColorOf(ps, ps->areaColor, false)); }

}  // namespace pm

using namespace pm;

extern "C" {

// The point is stored as given, before any transform. GpiLine and GpiBox pass it through ToDevice
// when they draw, so a transform changed in between also affects where the next line starts.
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pptl == nullptr) return FALSE;
    ps->pos = *pptl;
    return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pptl == nullptr) return FALSE;
    *pptl = ps->pos;
    return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* pptl) { return GpiSetCurrentPosition(hps, pptl); }

// Draws from the current position to *pptl and leaves the position at *pptl, so successive calls
// join up.
LONG GpiLine(HPS hps, const POINTL* pptl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pptl == nullptr) return GPI_ERROR;
    if (Target t = BeginDraw(ps)) {
        t.p->save();
        // Width 0 makes a cosmetic pen, which stays one pixel wide whatever scaling the painter
        // has.
        t.p->setPen(QPen(ColorOf(ps, ps->lineColor, false), 0));
        QPointF a = QtPoint(t.height, ToDevice(ps, ps->pos)), b = QtPoint(t.height, ToDevice(ps, *pptl));
        // A line whose ends coincide still marks its one pixel.
        if (a == b) t.p->drawPoint(a);
        else t.p->drawLine(a, b);
        t.p->restore();
    }
    // The position moves even when there was nothing to draw on, so later calls start from the
    // right place.
    ps->pos = *pptl;
    return GPI_OK;
}

// The first line starts at the current position, not at aptl[0]. From (0,0), the points (10,0) and
// (10,10) give two lines and leave the position at (10,10). A count of zero succeeds without
// looking at hps.
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptl) {
    if (lCount < 0 || (lCount && aptl == nullptr)) return GPI_ERROR;
    for (LONG i = 0; i < lCount; ++i)
        if (GpiLine(hps, &aptl[i]) != GPI_OK) return GPI_ERROR;
    return GPI_OK;
}

// The box spans the current position and *pptl, and unlike GpiLine the position stays where it
// was. lControl is tested bit by bit, so DRO_OUTLINEFILL runs both halves: the fill first, then
// the outline on top of it.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptl, LONG lHRound, LONG lVRound) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pptl == nullptr || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
    if (Target t = BeginDraw(ps)) {
        QRect r = BoxRect(ps, ps->pos, *pptl, t.height);
        t.p->save();
        if (lControl & DRO_FILL) {
            // lHRound and lVRound are full axes of the corner ellipse while Qt takes radii, so
            // they are halved: 10 becomes 5.0.
            if (lHRound || lVRound) {
                t.p->setPen(Qt::NoPen);
                t.p->setBrush(AreaBrush(ps));
                t.p->drawRoundedRect(r, lHRound / 2.0, lVRound / 2.0);
            } else {
                FillArea(ps, t, r);
            }
        }
        if (lControl & DRO_OUTLINE) {
            t.p->setPen(QPen(ColorOf(ps, ps->lineColor, false), 0));
            t.p->setBrush(Qt::NoBrush);
            // Moving each edge in by half a pixel puts the pen on pixel centres and keeps the
            // outline within the filled area. An 11-wide box from 10 to 21 is stroked from 10.5 to
            // 20.5 and covers pixels 10 to 20.
            QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
            if (lHRound || lVRound) t.p->drawRoundedRect(rf, lHRound / 2.0, lVRound / 2.0);
            else t.p->drawRect(rf);
        }
        t.p->restore();
    }
    return GPI_OK;
}

LONG GpiMarker(HPS hps, const POINTL* pptl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pptl == nullptr) return GPI_ERROR;
    if (Target t = BeginDraw(ps)) {
        t.p->save();
        t.p->setPen(QPen(ColorOf(ps, ps->markerColor, false), 0));
        DrawMarker(t.p, QtPoint(t.height, ToDevice(ps, *pptl)), ps->marker);
        t.p->restore();
    }
    ps->pos = *pptl;
    return GPI_OK;
}

// *pptl is the left end of the baseline. lCount is a number of bytes, so the string needs no
// terminator.
LONG GpiCharStringAt(HPS hps, const POINTL* pptl, LONG lCount, PCSZ pch) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pptl == nullptr || lCount < 0 || (lCount && pch == nullptr)) return GPI_ERROR;
    QString text = QtString(std::string_view(pch, static_cast<size_t>(lCount)));
    if (Target t = BeginDraw(ps)) {
        t.p->save();
        POINTL d = ToDevice(ps, *pptl);
        // drawText takes y as the baseline measured from the top: with height 200, a device y of
        // 50 becomes 150. The background rectangle therefore starts one ascent above it.
        QPointF at(d.x, t.height - d.y);
        QFontMetrics fm(t.p->font());
        if (ps->backMix == BM_OVERPAINT)
            t.p->fillRect(QRectF(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height()), ColorOf(ps, ps->backColor, true));
        t.p->setPen(ColorOf(ps, ps->charColor, false));
        t.p->drawText(at, text);
        t.p->restore();
        // The position moves to the end of the text, ready for a following string. The width
        // depends on the painter's font, so this happens just when there is a target.
        ps->pos = POINTL{pptl->x + fm.horizontalAdvance(text), pptl->y};
    }
    return GPI_OK;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfm) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pfm == nullptr || lMetricsLength <= 0) return FALSE;
    // An open painter's font is what text would be drawn in; without one the application font
    // stands in.
    QFont font = ps->painter ? ps->painter->font() : QApplication::font();
    QFontMetrics fm(font);
    // Starts zeroed, so fields not set below reach the caller as 0.
    FONTMETRICS m{};
    std::string family = HostString(QFontInfo(font).family());
    CopyText(family, sizeof m.szFamilyname, m.szFamilyname, nullptr);
    CopyText(family, sizeof m.szFacename, m.szFacename, nullptr);
    m.lEmHeight = fm.ascent() + fm.descent() - fm.leading();
    m.lXHeight = fm.xHeight();
    m.lMaxAscender = fm.ascent();
    m.lMaxDescender = fm.descent();
    m.lLowerCaseAscent = fm.ascent();
    m.lLowerCaseDescent = fm.descent();
    m.lInternalLeading = 0;
    m.lExternalLeading = fm.leading();
    m.lAveCharWidth = fm.averageCharWidth();
    m.lMaxCharInc = fm.maxWidth();
    m.lEmInc = fm.horizontalAdvance('M');
    m.lMaxBaselineExt = fm.height();
    m.sXDeviceRes = m.sYDeviceRes = 96;
    // Copies no more than the caller's length, so a caller with a shorter structure gets its
    // leading fields and nothing is written past its end. A longer buffer keeps its remaining
    // bytes unchanged.
    memcpy(pfm, &m, std::min<size_t>(sizeof m, static_cast<size_t>(lMetricsLength)));
    return TRUE;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pch, LONG lCount2, PPOINTL aptl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || lCount1 < 0 || (lCount1 && pch == nullptr) || aptl == nullptr || lCount2 < 1) return FALSE;
    QFontMetrics fm(ps->painter ? ps->painter->font() : QApplication::font());
    LONG w = fm.horizontalAdvance(QtString(std::string_view(pch, static_cast<size_t>(lCount1))));
    // Points are relative to the start of the baseline with y growing upwards: top left, bottom
    // left, top right, bottom right, then where the next string would start. Width 40, ascent 12
    // and descent 3 give (0,12), (0,-3), (40,12), (40,-3), (40,0).
    const POINTL box[5] = {{0, fm.ascent()}, {0, -fm.descent()}, {w, fm.ascent()}, {w, -fm.descent()}, {w, 0}};
    // A caller asking for fewer than five points gets the first ones; entries beyond the fifth are
    // left alone.
    for (LONG i = 0; i < std::min<LONG>(lCount2, 5); ++i) aptl[i] = box[i];
    return TRUE;
}

BOOL GpiErase(HPS hps) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return FALSE;
    if (Target t = BeginDraw(ps)) t.p->fillRect(t.p->window(), ColorOf(ps, CLR_BACKGROUND, true));
    return TRUE;
}

// The rectangle is taken as device coordinates, without ToDevice, and filled with plain colour
// whatever area pattern is set.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || prcl == nullptr) return FALSE;
    if (Target t = BeginDraw(ps)) t.p->fillRect(QtRect(t.height, *prcl), ColorOf(ps, lColor, false));
    return TRUE;
}

// Draws the text in *prcl or, with DT_QUERYEXTENT, measures it and writes the result back to
// *prcl. Returns the number of bytes handled; a negative cchText means the string is
// zero-terminated.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ pch, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG fl) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || prcl == nullptr || pch == nullptr) return 0;
    LONG n = cchText < 0 ? static_cast<LONG>(strlen(pch)) : cchText;
    std::string_view bytes(pch, static_cast<size_t>(n));
    QString text = QtString(bytes);
    // When flags conflict, centring wins over right or bottom alignment; with none set the text
    // goes to the top left.
    int flags = ((fl & DT_CENTER) ? Qt::AlignHCenter : (fl & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft) |
                ((fl & DT_VCENTER) ? Qt::AlignVCenter : (fl & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop);
    if (fl & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    // TextShowMnemonic makes Qt underline the character that follows an ampersand, so the text is
    // converted again with QtText for this case.
    if (fl & DT_MNEMONIC) {
        text = QtText(bytes);
        flags |= Qt::TextShowMnemonic;
    }
    Target t = BeginDraw(ps);
    // Measuring must work with no target too, so the height then comes from DeviceHeight and the
    // font from the application.
    LONG height = t ? t.height : DeviceHeight(ps);
    QRect r = QtRect(height, *prcl);
    QFontMetrics fm(FontOf(&t));
    // QRect's right() and bottom() are the last pixels inside, which accounts for the 1s in
    // flipping back. With height 100, a box with top 10 and bottom 25 becomes yBottom 74 and yTop
    // 90, 16 high.
    if (fl & DT_QUERYEXTENT) {
        QRect b = fm.boundingRect(r, flags, text);
        *prcl = RECTL{b.left(), height - b.bottom() - 1, b.right() + 1, height - b.top()};
        return n;
    }
    if (!t) return n;
    t.p->save();
    if (fl & DT_ERASERECT) t.p->fillRect(r, ColorOf(ps, clrBack, true));
    // DT_TEXTATTRS replaces clrFore with the space's character colour; clrBack still applies to
    // DT_ERASERECT.
    t.p->setPen(ColorOf(ps, (fl & DT_TEXTATTRS) ? ps->charColor : clrFore, false));
    t.p->drawText(r, flags, text);
    t.p->restore();
    return n;
}

// ---- Regions ---------------------------------------------------------------------------
namespace {
// Regions keep y growing upwards: yBottom is stored as the QRect's top, and flipping waits until
// painting, when the height is known. {10,20,30,50} is stored as QRect(10,20,20,30). Empty or
// inverted rectangles are skipped, and overlapping ones merge.
QRegion RegionOf(LONG count, const RECTL* arcl) {
    QRegion r;
    for (LONG i = 0; i < count; ++i) {
        const RECTL& rc = arcl[i];
        if (rc.xRight > rc.xLeft && rc.yTop > rc.yBottom)
            r += QRect(rc.xLeft, rc.yBottom, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
    }
    return r;
}

LONG Complexity(const QRegion& r) {
    if (r.isEmpty()) return RGN_NULL;
    return r.rectCount() == 1 ? RGN_RECT : RGN_COMPLEX;
}
}  // namespace

// The new region stays in the Regions() table until GpiDestroyRegion. A count of zero is valid and
// creates an empty region.
HRGN GpiCreateRegion(HPS, LONG lCount, const RECTL* arcl) {
    if (lCount < 0 || (lCount && arcl == nullptr)) {
        SetError(PMERR_INVALID_PARAMETERS);
        return RGN_ERROR;
    }
    auto* r = new Region;
    r->rgn = RegionOf(lCount, arcl);
    return Regions().Add(r);
}

BOOL GpiDestroyRegion(HPS, HRGN hrgn) {
    Region* r = Regions().Find(hrgn);
    if (r == nullptr) {
        SetError(PMERR_INVALID_HRGN);
        return FALSE;
    }
    // The handle leaves the table before the object is freed, so a lookup cannot return a dead
    // pointer.
    Regions().Remove(r);
    delete r;
    return TRUE;
}

BOOL GpiSetRegion(HPS, HRGN hrgn, LONG lCount, const RECTL* arcl) {
    Region* r = Regions().Find(hrgn);
    if (r == nullptr || lCount < 0 || (lCount && arcl == nullptr)) {
        SetError(PMERR_INVALID_HRGN);
        return FALSE;
    }
    r->rgn = RegionOf(lCount, arcl);
    return TRUE;
}

// The destination may also be a source, because each Qt operation builds its result before the
// assignment. CRGN_DIFF is source 1 minus source 2: {0,0,10,10} less {5,0,15,10} leaves
// {0,0,5,10}, reported as RGN_RECT. An unknown mode leaves the destination unchanged.
LONG GpiCombineRegion(HPS, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
    Region* d = Regions().Find(hrgnDest);
    Region* a = Regions().Find(hrgnSrc1);
    // A copy has no second source, so hrgnSrc2 is not looked up and may hold any value.
    Region* b = lMode == CRGN_COPY ? a : Regions().Find(hrgnSrc2);
    if (d == nullptr || a == nullptr || b == nullptr) {
        SetError(PMERR_INVALID_HRGN);
        return RGN_ERROR;
    }
    switch (lMode) {
    case CRGN_OR: d->rgn = a->rgn.united(b->rgn); break;
    case CRGN_COPY: d->rgn = a->rgn; break;
    case CRGN_XOR: d->rgn = a->rgn.xored(b->rgn); break;
    case CRGN_AND: d->rgn = a->rgn.intersected(b->rgn); break;
    case CRGN_DIFF: d->rgn = a->rgn.subtracted(b->rgn); break;
    default: SetError(PMERR_INVALID_PARAMETERS); return RGN_ERROR;
    }
    return Complexity(d->rgn);
}

LONG GpiQueryRegionBox(HPS, HRGN hrgn, PRECTL prcl) {
    Region* r = Regions().Find(hrgn);
    if (r == nullptr || prcl == nullptr) {
        SetError(PMERR_INVALID_HRGN);
        return RGN_ERROR;
    }
    // Because regions are stored unflipped, top() is yBottom here. Adding width and height gives
    // the exclusive edges that RECTL uses, which right() and bottom() would miss by one.
    QRect b = r->rgn.boundingRect();
    *prcl = r->rgn.isEmpty() ? RECTL{0, 0, 0, 0} : RECTL{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return Complexity(r->rgn);
}

LONG GpiPtInRegion(HPS, HRGN hrgn, const POINTL* pptl) {
    Region* r = Regions().Find(hrgn);
    if (r == nullptr || pptl == nullptr) return PRGN_ERROR;
    // Right and top edges are outside: a region made from {10,20,30,50} contains (29,49) but not
    // (30,49).
    return r->rgn.contains(QPoint(pptl->x, pptl->y)) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

BOOL GpiOffsetRegion(HPS, HRGN hrgn, const POINTL* pptl) {
    Region* r = Regions().Find(hrgn);
    if (r == nullptr || pptl == nullptr) return FALSE;
    // No sign change is needed: stored y grows upwards, so a positive y moves the region up.
    r->rgn.translate(pptl->x, pptl->y);
    return TRUE;
}

// Fills with the current area pattern and colours, one rectangle at a time. Region coordinates are
// taken as device ones, and QtRect does the flip that RegionOf left out.
LONG GpiPaintRegion(HPS hps, HRGN hrgn) {
    PresSpace* ps = PsOf(hps);
    Region* r = Regions().Find(hrgn);
    if (ps == nullptr || r == nullptr) {
        if (r == nullptr) SetError(PMERR_INVALID_HRGN);
        return GPI_ERROR;
    }
    if (Target t = BeginDraw(ps)) {
        for (const QRect& rc : r->rgn) {
            RECTL rl{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
            FillArea(ps, t, QtRect(t.height, rl));
        }
    }
    return GPI_OK;
}

BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
    Window* w = FindWindow(hwnd);
    Region* r = Regions().Find(hrgn);
    if (w == nullptr) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // A handle that finds no region invalidates the whole window, whereas an existing but empty
    // region invalidates nothing and still returns TRUE.
    if (r == nullptr) return WinInvalidateRect(hwnd, nullptr, fIncludeChildren);
    for (const QRect& rc : r->rgn) {
        RECTL rl{rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
        WinInvalidateRect(hwnd, &rl, fIncludeChildren);
    }
    return TRUE;
}

// Shifts the contents of the scroll rectangle, cut down to the clip rectangle if given, and
// reports the uncovered strip through prclUpdate and hrgnUpdate. It does not invalidate that strip
// itself.
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip, HRGN hrgnUpdate,
                     PRECTL prclUpdate, ULONG) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return RGN_ERROR;
    RECTL area = prclScroll ? *prclScroll : RECTL{0, 0, w->cx, w->cy};
    if (prclClip) WinIntersectRect(0, &area, &area, prclClip);
    QRect r = QtRect(w->cy, area);
    ClearOverlay(w, r);   // what WinGetPS drew does not scroll with the window
    // A positive dy moves contents up in window coordinates but down in Qt's, hence the minus
    // sign.
    if (w->widget && !r.isEmpty()) w->widget->scroll(dx, -dy, r);
    // The uncovered strips: where the contents came from and no longer are.
    RECTL uncovered = area;
    // Contents moving right uncover the left edge: area {0,0,100,80} with dx 10 and dy 0 gives
    // {0,0,10,80}. The min and max keep the strip inside the area when the distance exceeds its
    // size.
    if (dx > 0) uncovered.xRight = std::min(area.xRight, area.xLeft + dx);
    else if (dx < 0) uncovered.xLeft = std::max(area.xLeft, area.xRight + dx);
    // Vertically, moving up uncovers the bottom. The same area with dx 0 and dy -20 uncovers the
    // top instead, {0,60,100,80}.
    if (dy > 0) uncovered.yTop = std::min(area.yTop, area.yBottom + dy);
    else if (dy < 0) uncovered.yBottom = std::max(area.yBottom, area.yTop + dy);
    if (prclUpdate) *prclUpdate = uncovered;
    // The update region's old shape is replaced, not added to; a handle that is not in the table
    // is ignored.
    if (Region* u = Regions().Find(hrgnUpdate)) u->rgn = RegionOf(1, &uncovered);
    return (dx == 0 && dy == 0) ? RGN_NULL : RGN_RECT;
}

}  // extern "C"
