// Scroll bars: position, range and thumb size set by the owner; line, page and slider
// actions are reported to the owner with WM_HSCROLL or WM_VSCROLL and change nothing by
// themselves, except that the thumb follows a drag.
#include <QScrollBar>

#include "platform/pm/controls.h"

namespace pm {

namespace {
struct ScrollCtl : Control {
    QScrollBar* bar = nullptr;
    bool vertical = false;
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
    void SetQuietly(int first, int last, int pos) {
        QSignalBlocker block(bar);
        if (first > last) std::swap(first, last);
        bar->setRange(first, last);
        bar->setValue(pos);
        bar->setSliderPosition(bar->value());
    }
};

MRESULT ScrollCtl::Message(Window*, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) {
    *handled = true;
    switch (msg) {
    case SBM_SETSCROLLBAR:
        SetQuietly(static_cast<SHORT>(SHORT1FROMMP(mp2)), static_cast<SHORT>(SHORT2FROMMP(mp2)),
                   static_cast<SHORT>(SHORT1FROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case SBM_SETPOS:
        SetQuietly(bar->minimum(), bar->maximum(), static_cast<SHORT>(SHORT1FROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS: return MRFROMSHORT(bar->value());
    case SBM_QUERYRANGE: return MRFROM2SHORT(bar->minimum(), bar->maximum());
    case SBM_SETTHUMBSIZE: {
        int visible = SHORT1FROMMP(mp1);
        QSignalBlocker block(bar);
        bar->setPageStep(std::max(1, visible));
        return MRFROMLONG(TRUE);
    }
    default:
        *handled = false;
        return nullptr;
    }
}

void Report(HWND h, USHORT cmd, int pos) {
    Window* w = FindWindow(h);
    auto* c = w ? dynamic_cast<ScrollCtl*>(w->ctl) : nullptr;
    if (c == nullptr || w->owner == nullptr) return;
    Send(w->owner, c->vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(w->id), MPFROM2SHORT(pos, cmd));
}

USHORT CommandOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    default: return 0;
    }
}
}  // namespace

QWidget* CreateScrollBar(Window* w, QWidget* parent) {
    auto* c = new ScrollCtl;
    w->ctl = c;
    c->vertical = (w->style & SBS_VERT) != 0;
    auto* bar = new QScrollBar(c->vertical ? Qt::Vertical : Qt::Horizontal, parent);
    c->bar = bar;
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setTracking(false);
    bar->setRange(0, 0);
    HWND h = w->handle;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [h, bar](int action) {
        USHORT cmd = CommandOf(action);
        if (cmd == 0) return;
        bar->setSliderPosition(bar->value());   // the owner moves the thumb, not the bar
        Report(h, cmd, bar->value());
    });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, [h](int pos) { Report(h, SB_SLIDERTRACK, pos); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [h, bar] {
        Report(h, SB_SLIDERPOSITION, bar->sliderPosition());
        Report(h, SB_ENDSCROLL, bar->sliderPosition());
    });
    return bar;
}

}  // namespace pm
