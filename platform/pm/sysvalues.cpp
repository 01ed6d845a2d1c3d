// System values, system colours, mouse pointers and icons, the alarm, and rectangles.
#include <QApplication>
#include <QCursor>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// What an HPOINTER stands for: the handle is the address of one of these. The cursor half serves
// WinSetPointer, the icon half IconOfPointer, and system marks entries of the static table, which
// must not be deleted.
struct Pointer {
    QCursor cursor;
    QIcon icon;
    bool system = false;
};

// The table is built on the first call and indexed by the SPTR_ value itself, so slot 0 is filled
// but not handed out. Entries live as long as the process, and a given value yields the same
// address on every call.
Pointer* SystemPointer(LONG iptr) {
    static Pointer pointers[SPTR_CPTR + 1];
    static bool made = false;
    if (!made) {
        made = true;
        // The position is the SPTR_ value: iptr 3 gives the wait cursor. The loop's test against
        // 10 is the length of this list and must change with it.
        const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::ArrowCursor, Qt::IBeamCursor, Qt::WaitCursor,
                                          Qt::SizeAllCursor, Qt::SizeAllCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                          Qt::SizeHorCursor, Qt::SizeVerCursor};
        for (LONG i = 0; i <= SPTR_CPTR; ++i) {
            pointers[i].system = true;
            pointers[i].cursor = QCursor(i < 10 ? shapes[i] : i == SPTR_ILLEGAL ? Qt::ForbiddenCursor : Qt::ArrowCursor);
        }
        QStyle* st = QApplication::style();
        // Only these five entries get an icon; for the others IconOfPointer returns a null QIcon.
        pointers[SPTR_ICONINFORMATION].icon = st->standardIcon(QStyle::SP_MessageBoxInformation);
        pointers[SPTR_ICONQUESTION].icon = st->standardIcon(QStyle::SP_MessageBoxQuestion);
        pointers[SPTR_ICONERROR].icon = st->standardIcon(QStyle::SP_MessageBoxCritical);
        pointers[SPTR_ICONWARNING].icon = st->standardIcon(QStyle::SP_MessageBoxWarning);
        pointers[SPTR_APPICON].icon = st->standardIcon(QStyle::SP_DesktopIcon);
    }
    return (iptr >= 1 && iptr <= SPTR_CPTR) ? &pointers[iptr] : nullptr;
}

// The handle last given to WinSetPointer, 0 for none; it owns nothing.
HPOINTER currentPointer = 0;

// Several system colours share one palette role, so they cannot differ from each other; a value
// not listed takes the window background.
QPalette::ColorRole RoleOf(LONG clr) {
    switch (clr) {
    case SYSCLR_WINDOW: case SYSCLR_ENTRYFIELD: case SYSCLR_FIELDBACKGROUND: return QPalette::Base;
    case SYSCLR_WINDOWTEXT: return QPalette::Text;
    case SYSCLR_MENUTEXT: case SYSCLR_OUTPUTTEXT: case SYSCLR_WINDOWSTATICTEXT: case SYSCLR_ICONTEXT:
        return QPalette::WindowText;
    case SYSCLR_BUTTONMIDDLE: case SYSCLR_SCROLLBAR: return QPalette::Button;
    case SYSCLR_BUTTONLIGHT: case SYSCLR_SHADOWHILITEBGND: return QPalette::Light;
    case SYSCLR_BUTTONDARK: case SYSCLR_WINDOWFRAME: return QPalette::Dark;
    case SYSCLR_SHADOW: return QPalette::Shadow;
    case SYSCLR_HILITEBACKGROUND: case SYSCLR_ACTIVETITLE: case SYSCLR_MENUHILITEBGND: return QPalette::Highlight;
    case SYSCLR_HILITEFOREGROUND: case SYSCLR_ACTIVETITLETEXT: case SYSCLR_TITLETEXT: case SYSCLR_MENUHILITE:
        return QPalette::HighlightedText;
    case SYSCLR_INACTIVETITLE: case SYSCLR_APPWORKSPACE: case SYSCLR_MENUDISABLEDTEXT: return QPalette::Mid;
    case SYSCLR_HELPBACKGROUND: return QPalette::ToolTipBase;
    case SYSCLR_HELPTEXT: return QPalette::ToolTipText;
    default: return QPalette::Window;
    }
}
}  // namespace

QColor SysColor(LONG clr) {
    // There is no palette to ask before the application object exists.
    if (QCoreApplication::instance() == nullptr) return QColor(Qt::lightGray);
    return QApplication::palette().color(QPalette::Active, RoleOf(clr));
}

// A zero handle gives an empty icon; anything else is dereferenced unchecked, so it must be a live
// handle.
QIcon IconOfPointer(HPOINTER hptr) {
    auto* p = reinterpret_cast<Pointer*>(hptr);
    return p ? p->icon : QIcon();
}

}  // namespace pm

using namespace pm;

extern "C" {

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    QStyle* st = QCoreApplication::instance() ? QApplication::style() : nullptr;
    // Where no application exists, fixed numbers replace the style's, here 16 for a scroll bar and
    // below 20 for a title bar.
    int scroll = st ? st->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    QFontMetrics fm(QCoreApplication::instance() ? QApplication::font() : QFont());
    switch (iSysValue) {
    case SV_CXSCREEN: case SV_CXFULLSCREEN: return ScreenWidth();
    case SV_CYSCREEN: return ScreenHeight();
    case SV_CYFULLSCREEN: return ScreenHeight() - (st ? st->pixelMetric(QStyle::PM_TitleBarHeight) : 20);
    case SV_CXVSCROLL: case SV_CYHSCROLL: case SV_CYVSCROLLARROW: case SV_CXHSCROLLARROW: return scroll;
    case SV_CXSIZEBORDER: case SV_CYSIZEBORDER: case SV_CXDLGFRAME: case SV_CYDLGFRAME: return 0;
    case SV_CXBORDER: case SV_CYBORDER: return 1;
    case SV_CYTITLEBAR: return st ? st->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    case SV_CYMENU: return fm.height() + 8;
    case SV_CXICON: case SV_CYICON: case SV_CXPOINTER: case SV_CYPOINTER: return 32;
    case SV_CXMINMAXBUTTON: case SV_CYMINMAXBUTTON: return 20;
    case SV_CYVSLIDER: case SV_CXHSLIDER: return scroll;
    case SV_DBLCLKTIME: return QCoreApplication::instance() ? QApplication::doubleClickInterval() : 400;
    case SV_CXDBLCLK: case SV_CYDBLCLK: return 4;
    case SV_CMOUSEBUTTONS: return 3;
    case SV_MOUSEPRESENT: case SV_ALARM: return 1;
    case SV_SWAPBUTTON: return 0;
    // Qt's flash time covers a whole on-and-off cycle, and half of it is one phase: 1000 ms gives
    // 500.
    case SV_CURSORRATE: return QCoreApplication::instance() ? QApplication::cursorFlashTime() / 2 : 500;
    default:
        // Zero is also a valid answer, for instance for SV_SWAPBUTTON, so only the error tells an
        // unknown value apart.
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
    // The mask drops Qt's alpha byte and leaves 0xRRGGBB: light gray, 0xFFC0C0C0, becomes
    // 0xC0C0C0.
    return static_cast<LONG>(SysColor(clr).rgb() & 0xFFFFFF);
}

BOOL WinAlarm(HWND, ULONG rgfType) {
    // The type is only checked for range; every accepted type sounds the same beep.
    if (rgfType > WA_ERROR) return FALSE;
    QApplication::beep();
    return TRUE;
}

// The last argument is ignored: the caller gets the shared table entry, not a copy, and
// WinDestroyPointer refuses it.
HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    Pointer* p = SystemPointer(iptr);
    if (p == nullptr) SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return reinterpret_cast<HPOINTER>(p);
}

// Each successful call allocates a new Pointer that the caller releases with WinDestroyPointer; 0
// means the image could not be loaded.
HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
    QImage image;
    if (!LoadResourceImage(hmod, RT_POINTER, idres, &image)) return 0;
    auto* p = new Pointer;
    QPixmap pixmap = QPixmap::fromImage(image);
    p->icon = QIcon(pixmap);
    // Given no hot spot, Qt places it at the centre of the pixmap.
    p->cursor = QCursor(pixmap);
    return reinterpret_cast<HPOINTER>(p);
}

BOOL WinDestroyPointer(HPOINTER hptr) {
    auto* p = reinterpret_cast<Pointer*>(hptr);
    if (p == nullptr || p->system) return FALSE;
    // Cleared before the delete, so that WinQueryPointer cannot return a freed handle. Widgets
    // already showing the cursor hold their own QCursor and are unaffected.
    if (currentPointer == hptr) currentPointer = 0;
    delete p;
    return TRUE;
}

// The cursor is set on the widget under the mouse, else on the active window; with neither, the
// handle is only remembered. A zero handle removes the widget's own cursor, so it shows its
// parent's again.
BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
    auto* p = reinterpret_cast<Pointer*>(hptrNew);
    currentPointer = hptrNew;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under == nullptr) under = QApplication::activeWindow();
    if (under) {
        if (p) under->setCursor(p->cursor);
        else under->unsetCursor();
    }
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) { return currentPointer; }

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
    if (pptl == nullptr) return FALSE;
    QPoint p = QCursor::pos();
    pptl->x = p.x();
    // Qt counts y down from the top, the caller up from the bottom: on a screen 1080 high, Qt's 0
    // becomes 1079 and 1079 becomes 0.
    pptl->y = ScreenHeight() - 1 - p.y();
    return TRUE;
}

// ---- Rectangles ---------------------------------------------------------------------------
BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
    if (prcl == nullptr) return FALSE;
    *prcl = RECTL{xLeft, yBottom, xRight, yTop};
    return TRUE;
}

BOOL WinSetRectEmpty(HAB hab, PRECTL prcl) { return WinSetRect(hab, prcl, 0, 0, 0, 0); }

BOOL WinCopyRect(HAB, PRECTL prclDst, const RECTL* prclSrc) {
    if (prclDst == nullptr || prclSrc == nullptr) return FALSE;
    *prclDst = *prclSrc;
    return TRUE;
}

BOOL WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (prcl == nullptr) return FALSE;
    prcl->xLeft += cx; prcl->xRight += cx;
    prcl->yBottom += cy; prcl->yTop += cy;
    return TRUE;
}

// Both sides move, so the width grows by twice cx. Negative values shrink and may cross the sides:
// 0 to 10 with cx -6 becomes 6 to 4, which WinIsRectEmpty counts as empty.
BOOL WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (prcl == nullptr) return FALSE;
    prcl->xLeft -= cx; prcl->xRight += cx;
    prcl->yBottom -= cy; prcl->yTop += cy;
    return TRUE;
}

BOOL WinPtInRect(HAB, const RECTL* prcl, const POINTL* pptl) {
    if (prcl == nullptr || pptl == nullptr) return FALSE;
    // Left and bottom edges belong to the rectangle, right and top do not, so a point on the
    // border of two adjoining rectangles lies in just one.
    return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom && pptl->y < prcl->yTop;
}

BOOL WinIsRectEmpty(HAB, const RECTL* prcl) {
    return prcl == nullptr || prcl->xLeft >= prcl->xRight || prcl->yBottom >= prcl->yTop;
}

BOOL WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* a, const RECTL* b) {
    if (prclDst == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Computed in a local, so prclDst may be a or b. Rectangles that only touch, 0 to 10 and 10 to
    // 20, give 10 to 10, which is empty: the result is zeroed and FALSE returned.
    RECTL r{std::max(a->xLeft, b->xLeft), std::max(a->yBottom, b->yBottom), std::min(a->xRight, b->xRight),
            std::min(a->yTop, b->yTop)};
    if (WinIsRectEmpty(hab, &r)) {
        *prclDst = RECTL{0, 0, 0, 0};
        return FALSE;
    }
    *prclDst = r;
    return TRUE;
}

BOOL WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* a, const RECTL* b) {
    if (prclDst == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty rectangle must not stretch the union: zeros joined with 5 to 10 would otherwise
    // give 0 to 10. When both are empty, b is copied and the result is FALSE.
    if (WinIsRectEmpty(hab, a)) { *prclDst = *b; return !WinIsRectEmpty(hab, b); }
    if (WinIsRectEmpty(hab, b)) { *prclDst = *a; return TRUE; }
    *prclDst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom), std::max(a->xRight, b->xRight),
                     std::max(a->yTop, b->yTop)};
    return TRUE;
}

// Coordinates are compared, not areas: two empty rectangles at different places are unequal.
BOOL WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
    if (a == nullptr || b == nullptr) return FALSE;
    return a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight && a->yTop == b->yTop;
}

}  // extern "C"
