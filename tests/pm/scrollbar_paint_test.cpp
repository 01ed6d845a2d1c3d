// The layer's scroll bars paint in bands of few rows: their pels must be those of QScrollBar's
// own painting, in every state the bar shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHoverEvent>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "platform/pm/controls.h"

namespace {

struct Look {
    Qt::Orientation orientation;
    QSize size;
    bool enabled;
    QPoint hover;   // (-1, -1): the pointer elsewhere
};

void Prepare(QScrollBar* bar, const Look& look) {
    bar->resize(look.size);
    bar->setRange(0, 1000);
    bar->setPageStep(150);
    bar->setValue(420);
    bar->setEnabled(look.enabled);
    if (look.hover.x() >= 0) {
        QHoverEvent enter(QEvent::HoverEnter, look.hover, look.hover, QPointF(-1, -1));
        QHoverEvent move(QEvent::HoverMove, look.hover, look.hover, look.hover);
        QCoreApplication::sendEvent(bar, &enter);
        QCoreApplication::sendEvent(bar, &move);
    }
}

TEST(ScrollBarPaint, BandsGiveThePelsOfQtsOwnScrollBar) {
    const Look looks[] = {
        {Qt::Vertical, {16, 700}, true, {-1, -1}},     // many bands, the last one partial
        {Qt::Vertical, {16, 700}, false, {-1, -1}},
        {Qt::Vertical, {16, 700}, true, {8, 330}},     // the pointer on the thumb
        {Qt::Vertical, {16, 700}, true, {8, 4}},       // and on an arrow
        {Qt::Horizontal, {600, 16}, true, {-1, -1}},   // one band
        {Qt::Horizontal, {600, 16}, true, {300, 8}},
        {Qt::Vertical, {16, 40}, true, {-1, -1}},      // shorter than a band
    };
    for (const Look& look : looks) {
        std::unique_ptr<QScrollBar> ours(pm::NewScrollBar(look.orientation, nullptr));
        QScrollBar qts(look.orientation);
        Prepare(ours.get(), look);
        Prepare(&qts, look);
        QImage a = ours->grab().toImage(), b = qts.grab().toImage();
        ASSERT_EQ(a.size(), b.size());
        EXPECT_TRUE(a == b) << "orientation " << look.orientation << ", " << look.size.width() << " x " << look.size.height()
                            << (look.enabled ? "" : ", disabled") << ", pointer at " << look.hover.x() << "," << look.hover.y();
    }
}

}  // namespace
