// Drawing in a window outside WM_PAINT (WinGetPS): Qt paints widgets only in their paint
// events, so such drawing goes to a transparent layer over the window that keeps it until the
// program invalidates that part of the window (which its next WM_PAINT then paints anew).
// Mixes that read the window's pixels (inverting, exclusive or) read the layer only.
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/pm/gpi.h"

namespace pm {

namespace {
class OverlayWidget : public QWidget {
public:
    explicit OverlayWidget(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        window->installEventFilter(this);
        Fit();
        raise();
        show();
    }
    QImage image;   // transparent where nothing was drawn

    void Clear(const QRect& r) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(r, Qt::transparent);
        update(r);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.drawImage(e->rect(), image, QRectF(e->rect().topLeft() * image.devicePixelRatio(), e->rect().size() * image.devicePixelRatio()));
    }
    // Follows the window's size, keeping what was drawn.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            Fit();
        }
        return false;
    }

private:
    void Fit() {
        qreal dpr = devicePixelRatioF();
        QSize want = size() * dpr;
        if (image.size() == want) return;
        QImage next(want, QImage::Format_ARGB32_Premultiplied);
        next.fill(Qt::transparent);
        next.setDevicePixelRatio(dpr);
        if (!image.isNull()) QPainter(&next).drawImage(0, 0, image);
        image = next;
    }
};

OverlayWidget* OverlayOf(Window* w) {
    return w->widget ? w->widget->findChild<OverlayWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Shows what a drawing operation put on the layer once its painter is done.
struct OverlayRefresh : TargetDone {
    QPointer<QWidget> widget;
    ~OverlayRefresh() override {
        if (widget) widget->update();
    }
};
}  // namespace

bool BeginOverlayDraw(PresSpace* ps, Target* t) {
    Window* w = FindWindow(ps->hwnd);
    if (w == nullptr || !w->widget || !OnInterfaceThread()) return false;
    OverlayWidget* layer = OverlayOf(w);
    if (layer == nullptr) layer = new OverlayWidget(w->widget);
    auto done = std::make_unique<OverlayRefresh>();
    done->widget = layer;
    t->done = std::move(done);
    t->own = std::make_unique<QPainter>(&layer->image);
    t->p = t->own.get();
    return true;
}

void ClearOverlay(Window* w, const QRect& r) {
    if (OverlayWidget* layer = OverlayOf(w)) layer->Clear(r);
}

}  // namespace pm
