// How the layer's scroll bars paint. Qt's raster engine hands every fill that spans many rows
// to a pool of threads and waits for them; a tall scroll bar is a dozen such fills, and the
// handing over (thread starts the first time, wake-ups that take long on a loaded machine)
// cost many times the painting, in the first frame most of all. So the bar is drawn in bands
// a few rows high, each in a small image of its own (the style sets clips of its own, which
// would reach beyond a band drawn in place), and the bands are put in place. The pels are
// those of QScrollBar's own painting, with the part under the pointer and the part pressed
// shown as it shows them.
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/pm/controls.h"

namespace pm {

namespace {

constexpr int kBandRows = 64;   // below the row count from which Qt shares out a fill

class BandedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QStyleOptionSlider Option() const;
    QStyle::SubControl PartAt(QPoint pos) const;

    QStyle::SubControl hovered_ = QStyle::SC_None, pressed_ = QStyle::SC_None;
    bool pointerOutsidePressed_ = false;
};

QStyleOptionSlider BandedScrollBar::Option() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    return opt;
}

QStyle::SubControl BandedScrollBar::PartAt(QPoint pos) const {
    QStyleOptionSlider opt = Option();
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, this);
}

bool BandedScrollBar::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: hovered_ = PartAt(static_cast<QHoverEvent*>(e)->position().toPoint()); break;
    case QEvent::HoverLeave: hovered_ = QStyle::SC_None; break;
    default: break;
    }
    return QScrollBar::event(e);
}

void BandedScrollBar::mousePressEvent(QMouseEvent* e) {
    QScrollBar::mousePressEvent(e);
    if (isSliderDown()) pressed_ = QStyle::SC_ScrollBarSlider;
    else if (e->button() == Qt::LeftButton) pressed_ = PartAt(e->position().toPoint());
    pointerOutsidePressed_ = false;
}

void BandedScrollBar::mouseMoveEvent(QMouseEvent* e) {
    if (pressed_ != QStyle::SC_None && pressed_ != QStyle::SC_ScrollBarSlider)
        pointerOutsidePressed_ = PartAt(e->position().toPoint()) != pressed_;
    QScrollBar::mouseMoveEvent(e);
}

void BandedScrollBar::mouseReleaseEvent(QMouseEvent* e) {
    if (!(e->buttons() & ~e->button())) pressed_ = QStyle::SC_None;   // not while another button is down
    QScrollBar::mouseReleaseEvent(e);
}

void BandedScrollBar::paintEvent(QPaintEvent* e) {
    QStyleOptionSlider opt = Option();
    opt.activeSubControls = pressed_ != QStyle::SC_None ? pressed_ : hovered_;
    if (pressed_ != QStyle::SC_None && !pointerOutsidePressed_) opt.state |= QStyle::State_Sunken;
    const qreal ratio = devicePixelRatioF();
    QImage band(QSize(width(), std::min(kBandRows, height())) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter painter(this);
    const QRect area = e->rect();
    for (int y = area.top() - area.top() % kBandRows; y <= area.bottom(); y += kBandRows) {
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.translate(0, -y);
        bandPainter.setClipRect(QRect(0, y, width(), kBandRows));   // a clip of ours is the faster path, too
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &bandPainter, this);
        bandPainter.end();
        painter.drawImage(QPoint(0, y), band);
    }
}

}  // namespace

QScrollBar* NewScrollBar(Qt::Orientation orientation, QWidget* parent) { return new BandedScrollBar(orientation, parent); }

}  // namespace pm
