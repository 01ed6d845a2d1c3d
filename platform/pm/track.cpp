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
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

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

// Input that reached a tracking step after it had ended: the press that ends the first step of
// a placement may come with the drag and the release of the second in one batch. It stays for
// the next tracking of the same window, as input stays queued for whoever reads next, and is
// dropped once the caller's own loop runs again: during tracking all input is the tracking's.
struct LateInput {
    enum Kind { Press, Release, Move, Key } kind;
    QPoint global;
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
};

struct LeftOver {
    HWND hwnd = 0;
    unsigned serial = 0;
    Qt::MouseButtons buttonsAtEnd;   // held when the step ended
    QPoint pointerAtEnd;             // where the pointer was then, on the screen
    std::vector<LateInput> input;
};

LeftOver leftOver;   // interface thread only

// What the last step of this window left, taken by the next one.
std::optional<LeftOver> TakeLeftOver(HWND hwnd) {
    if (leftOver.hwnd != hwnd) return std::nullopt;
    LeftOver taken = std::move(leftOver);
    leftOver = LeftOver{};
    leftOver.serial = taken.serial;
    return taken;
}

// Once the caller's loop runs, nobody is going to take what this step left.
void DropLeftOverLater() {
    unsigned serial = leftOver.serial;
    QTimer::singleShot(0, [serial] {
        if (leftOver.serial == serial) {
            leftOver = LeftOver{};
            leftOver.serial = serial;
        }
    });
}

// The overlay that draws the rectangle and takes the input while tracking runs.
class TrackOverlay : public QWidget {
public:
    TrackOverlay(HWND hwnd, QWidget* window, TRACKINFO* ti)
        : QWidget(window), hwnd(hwnd), rules{*ti}, rect(ti->rclTrack), start(ti->rclTrack) {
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
        std::optional<LeftOver> late = TakeLeftOver(hwnd);
        buttonsNow = late ? late->buttonsAtEnd : QGuiApplication::mouseButtons();
        buttonHeldAtStart = buttonsNow & Qt::LeftButton;
        // Pointer positions count from where the pointer is put, or from where the last step
        // left it, not from where it is found now: the user's next moves may have taken it on.
        pointerNow = late ? late->pointerAtEnd : QCursor::pos();
        anchor = (rules.ti.fs & TF_SETPOINTERPOS) ? PointerSpot() : mapFromGlobal(pointerNow);
        if (late) Replay(late->input);
        // After input that came early the pointer is where the user took it; else it is put
        // on the spot the rectangle is held by.
        if (!finished && (!late || late->input.empty())) PutPointer();
        if (!finished) loop.exec();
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
    void mouseMoveEvent(QMouseEvent* e) override { Take({LateInput::Move, e->globalPosition().toPoint()}, e->buttons()); }
    void mousePressEvent(QMouseEvent* e) override {
        Take({LateInput::Press, e->globalPosition().toPoint(), e->button()}, e->buttons());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Take({LateInput::Release, e->globalPosition().toPoint(), e->button()}, e->buttons());
    }
    void keyPressEvent(QKeyEvent* e) override {
        e->accept();   // nothing reaches the window while tracking
        Take({LateInput::Key, {}, Qt::NoButton, e->key()}, QGuiApplication::mouseButtons());
    }

private:
    // Input while the step runs is handled; after it ended it is left for the next step.
    void Take(const LateInput& in, Qt::MouseButtons buttons) {
        if (finished) leftOver.input.push_back(in);
        else Handle(in, buttons);
    }
    void Replay(const std::vector<LateInput>& input) {
        for (const LateInput& in : input) Take(in, buttonsNow);
    }
    void Handle(const LateInput& in, Qt::MouseButtons buttons) {
        buttonsNow = buttons;
        if (in.kind != LateInput::Key) pointerNow = in.global;
        switch (in.kind) {
        case LateInput::Move: PointerAt(mapFromGlobal(in.global)); return;
        case LateInput::Press: Pressed(in.button); return;
        case LateInput::Release: Released(in.button); return;
        case LateInput::Key: KeyPressed(in.key); return;
        }
    }
    void PointerAt(QPoint pos) {
        QPoint d = pos - anchor;
        if (d.manhattanLength() >= kDragDistance) dragged = true;
        SetRect(rules.Apply(start, d.x(), -d.y()));
    }
    void Pressed(Qt::MouseButton button) {
        buttonsNow |= button;
        if (button == Qt::LeftButton && !buttonHeldAtStart) Finish(true);
        else if (button == Qt::RightButton) Finish(false);
    }
    // With the button down when tracking began, a drag ends at the release; a release without
    // a drag belongs to the click that started this step (the click that ended the one before),
    // and the next click ends it.
    void Released(Qt::MouseButton button) {
        buttonsNow &= ~button;
        if (button != Qt::LeftButton || !buttonHeldAtStart) return;
        if (dragged) Finish(true);
        else buttonHeldAtStart = false;
    }
    void KeyPressed(int key) {
        switch (key) {
        case Qt::Key_Return: case Qt::Key_Enter: Finish(true); return;
        case Qt::Key_Escape: Finish(false); return;
        case Qt::Key_Left: Step(-keyStepX, 0); return;
        case Qt::Key_Right: Step(keyStepX, 0); return;
        case Qt::Key_Up: Step(0, keyStepY); return;
        case Qt::Key_Down: Step(0, -keyStepY); return;
        default: return;
        }
    }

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
    // The pointer's next move starts from here: put on the spot when the flags ask for it.
    void PutPointer() {
        start = rect;
        if (rules.ti.fs & TF_SETPOINTERPOS) {
            anchor = PointerSpot();
            QCursor::setPos(mapToGlobal(anchor));
        } else {
            anchor = mapFromGlobal(QCursor::pos());
        }
    }
    void SetRect(const RECTL& r) {
        rect = r;
        update();
    }
    // A key step moves the rectangle (or its edges) and the pointer with it.
    void Step(LONG dx, LONG dy) {
        SetRect(rules.Apply(rect, dx, dy));
        PutPointer();
    }
    void Finish(bool ok) {
        accepted = ok;
        finished = true;
        leftOver = LeftOver{hwnd, leftOver.serial + 1, buttonsNow, pointerNow, {}};
        loop.quit();
    }

    HWND hwnd;
    TrackRules rules;
    RECTL rect, start;
    QPoint anchor;
    LONG border = 2, keyStepX = 1, keyStepY = 1;
    static constexpr int kDragDistance = 3;   // pels the pointer moves before a press is a drag
    bool buttonHeldAtStart = false;
    Qt::MouseButtons buttonsNow;
    QPoint pointerNow;   // on the screen
    bool dragged = false;
    bool accepted = false;
    bool finished = false;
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
    QPointer<TrackOverlay> overlay = new TrackOverlay(hwnd, w->widget, pti);
    bool ok = overlay->Run();
    DropLeftOverLater();
    if (overlay == nullptr) return FALSE;   // the window went while tracking ran
    if (ok) pti->rclTrack = overlay->Result();
    delete overlay;
    return ok ? TRUE : FALSE;
}
