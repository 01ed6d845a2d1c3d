// WinTrackRect: the user moves a rectangle (TF_MOVE) or drags some of its edges with the
// pointer or the arrow keys until a click or Enter ends the tracking (TRUE) or Escape or the
// second button cancels it (FALSE). The rectangle is drawn on an overlay over the window, in
// the window's coordinates (origin lower left), and kept to the boundary and size limits.
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "platform/pm/pmcore.h"

namespace pm {

namespace {

// The tracking rules of a TRACKINFO, applied to a proposed rectangle.
struct TrackRules {
    const TRACKINFO& ti;

    bool Moves() const { return (ti.fs & TF_MOVE) == TF_MOVE; }

    // The rectangle that results from the start rectangle when the pointer moved by dx, dy.
    RECTL Apply(const RECTL& start, LONG dx, LONG dy) const {
        RECTL r = start;
        if (Moves()) {
            r = {start.xLeft + dx, start.yBottom + dy, start.xRight + dx, start.yTop + dy};
            return KeepInside(r);
        }
        if (ti.fs & TF_LEFT) r.xLeft += dx;
        if (ti.fs & TF_RIGHT) r.xRight += dx;
        if (ti.fs & TF_BOTTOM) r.yBottom += dy;
        if (ti.fs & TF_TOP) r.yTop += dy;
        return Limit(r);
    }

private:
    static LONG Clamp(LONG v, LONG lo, LONG hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }

    LONG MaxWidth() const { return ti.ptlMaxTrackSize.x > 0 ? ti.ptlMaxTrackSize.x : LONG(1) << 30; }
    LONG MaxHeight() const { return ti.ptlMaxTrackSize.y > 0 ? ti.ptlMaxTrackSize.y : LONG(1) << 30; }

    // A moved rectangle keeps its size and stays within the boundary.
    RECTL KeepInside(RECTL r) const {
        if (!(ti.fs & TF_ALLINBOUNDARY)) return r;
        const RECTL& b = ti.rclBoundary;
        LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
        r.xLeft = Clamp(r.xLeft, b.xLeft, b.xRight - cx);
        r.yBottom = Clamp(r.yBottom, b.yBottom, b.yTop - cy);
        return {r.xLeft, r.yBottom, r.xLeft + cx, r.yBottom + cy};
    }

    // A sized rectangle keeps its unmoved edges and its size limits, within the boundary.
    RECTL Limit(RECTL r) const {
        const RECTL& b = ti.rclBoundary;
        bool inside = ti.fs & TF_ALLINBOUNDARY;
        if (ti.fs & TF_RIGHT) {
            LONG hi = std::min(r.xLeft + MaxWidth(), inside ? b.xRight : LONG(1) << 30);
            r.xRight = Clamp(r.xRight, r.xLeft + ti.ptlMinTrackSize.x, hi);
        } else if (ti.fs & TF_LEFT) {
            LONG lo = std::max(r.xRight - MaxWidth(), inside ? b.xLeft : -(LONG(1) << 30));
            r.xLeft = Clamp(r.xLeft, lo, r.xRight - ti.ptlMinTrackSize.x);
        }
        if (ti.fs & TF_BOTTOM) {
            LONG lo = std::max(r.yTop - MaxHeight(), inside ? b.yBottom : -(LONG(1) << 30));
            r.yBottom = Clamp(r.yBottom, lo, r.yTop - ti.ptlMinTrackSize.y);
        } else if (ti.fs & TF_TOP) {
            LONG hi = std::min(r.yBottom + MaxHeight(), inside ? b.yTop : LONG(1) << 30);
            r.yTop = Clamp(r.yTop, r.yBottom + ti.ptlMinTrackSize.y, hi);
        }
        return r;
    }
};

// The overlay that draws the rectangle and takes the input while tracking runs.
class TrackOverlay : public QWidget {
public:
    TrackOverlay(QWidget* window, TRACKINFO* ti) : QWidget(window), rules{*ti}, rect(ti->rclTrack), start(ti->rclTrack) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(window->rect());
        border = std::max<LONG>(1, std::max(ti->cxBorder, ti->cyBorder));
        keyStepX = std::max<LONG>(1, ti->cxKeyboard);
        keyStepY = std::max<LONG>(1, ti->cyKeyboard);
    }

    bool Run() {
        show();
        raise();
        setFocus();
        grabMouse();
        grabKeyboard();
        if (rules.ti.fs & TF_SETPOINTERPOS) QCursor::setPos(mapToGlobal(PointerSpot()));
        anchor = mapFromGlobal(QCursor::pos());
        buttonHeldAtStart = QGuiApplication::mouseButtons() & Qt::LeftButton;
        loop.exec();
        releaseKeyboard();
        releaseMouse();
        hide();
        return accepted;
    }

    RECTL Result() const { return rect; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = QtRectOfTrack();
        for (LONG i = 0; i < border; i++) {
            QRect edge = r.adjusted(i, i, -i - 1, -i - 1);
            p.setPen(QPen(Qt::white, 1));
            p.drawRect(edge);
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(edge);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QPoint d = e->position().toPoint() - anchor;
        if (d.manhattanLength() >= kDragDistance) dragged = true;
        SetRect(rules.Apply(start, d.x(), -d.y()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && !buttonHeldAtStart) Finish(true);
        else if (e->button() == Qt::RightButton) Finish(false);
    }
    // With the button down when tracking began, a drag ends at the release; a release without
    // a drag belongs to the click that started this step (the click that ended the one before),
    // and the next click ends it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !buttonHeldAtStart) return;
        if (dragged) Finish(true);
        else buttonHeldAtStart = false;
    }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Return: case Qt::Key_Enter: Finish(true); return;
        case Qt::Key_Escape: Finish(false); return;
        case Qt::Key_Left: Step(-keyStepX, 0); return;
        case Qt::Key_Right: Step(keyStepX, 0); return;
        case Qt::Key_Up: Step(0, keyStepY); return;
        case Qt::Key_Down: Step(0, -keyStepY); return;
        default: e->accept(); return;   // nothing else reaches the window while tracking
        }
    }

private:
    LONG Height() const { return height(); }
    QRect QtRectOfTrack() const {
        return QRect(QPoint(rect.xLeft, Height() - rect.yTop), QPoint(rect.xRight - 1, Height() - rect.yBottom - 1));
    }
    // Where the pointer is put: the middle of a moved rectangle, else the corner being dragged.
    QPoint PointerSpot() const {
        const TRACKINFO& ti = rules.ti;
        if (rules.Moves()) return QPoint((rect.xLeft + rect.xRight) / 2, Height() - (rect.yBottom + rect.yTop) / 2);
        LONG x = (ti.fs & TF_LEFT) ? rect.xLeft : (ti.fs & TF_RIGHT) ? rect.xRight : (rect.xLeft + rect.xRight) / 2;
        LONG y = (ti.fs & TF_BOTTOM) ? rect.yBottom : (ti.fs & TF_TOP) ? rect.yTop : (rect.yBottom + rect.yTop) / 2;
        return QPoint(x, Height() - y);
    }
    void SetRect(const RECTL& r) {
        rect = r;
        update();
    }
    // A key step moves the rectangle (or its edges) and the pointer with it, so that the
    // pointer's next move starts from here.
    void Step(LONG dx, LONG dy) {
        SetRect(rules.Apply(rect, dx, dy));
        start = rect;
        if (rules.ti.fs & TF_SETPOINTERPOS) QCursor::setPos(mapToGlobal(PointerSpot()));
        anchor = mapFromGlobal(QCursor::pos());
    }
    void Finish(bool ok) {
        accepted = ok;
        loop.quit();
    }

    TrackRules rules;
    RECTL rect, start;
    QPoint anchor;
    LONG border = 2, keyStepX = 1, keyStepY = 1;
    static constexpr int kDragDistance = 3;   // pels the pointer moves before a press is a drag
    bool buttonHeldAtStart = false;
    bool dragged = false;
    bool accepted = false;
    QEventLoop loop;
};
}  // namespace

}  // namespace pm

using namespace pm;

extern "C" BOOL WinTrackRect(HWND hwnd, HPS, PTRACKINFO pti) {
    Window* w = ValidWindow(hwnd);
    if (w == nullptr) return FALSE;
    if (pti == nullptr || !OnInterfaceThread() || w->widget == nullptr || !w->widget->isVisible()) {
        SetError(pti == nullptr ? PMERR_INVALID_PARAMETERS : PMERR_CALL_FROM_WRONG_THREAD);
        return FALSE;
    }
    QPointer<TrackOverlay> overlay = new TrackOverlay(w->widget, pti);
    bool ok = overlay->Run();
    if (overlay == nullptr) return FALSE;   // the window went while tracking ran
    if (ok) pti->rclTrack = overlay->Result();
    delete overlay;
    return ok ? TRUE : FALSE;
}
