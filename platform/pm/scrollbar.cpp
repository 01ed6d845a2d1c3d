// Scroll bars: position, range and thumb size set by the owner. Every action of the bar (its
// arrows and page areas, the wheel, the context menu's items, a drag) is reported to the
// owner with WM_HSCROLL or WM_VSCROLL and changes nothing by itself: the owner moves the
// thumb with SBM_SETPOS. Only a drag moves the thumb while it lasts.
#include <QScrollBar>

#include "platform/pm/controls.h"

namespace pm {

namespace {
struct ScrollCtl : Control {
    QScrollBar* bar = nullptr;
    bool vertical = false;
    int pos = 0;   // the position the owner set
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
    void SetQuietly(int first, int last, int newPos) {
        QSignalBlocker block(bar);
        if (first > last) std::swap(first, last);
        bar->setRange(first, last);
        bar->setValue(newPos);
        bar->setSliderPosition(bar->value());
        pos = bar->value();
    }
    // Puts the thumb back where the owner had it.
    void Restore() { SetQuietly(bar->minimum(), bar->maximum(), pos); }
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
    case SBM_QUERYPOS: return MRFROMSHORT(pos);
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

ScrollCtl* CtlOf(HWND h, Window** pw) {
    Window* w = FindWindow(h);
    *pw = w;
    return w ? dynamic_cast<ScrollCtl*>(w->ctl) : nullptr;
}

void Report(HWND h, USHORT cmd, int pos) {
    Window* w = nullptr;
    ScrollCtl* c = CtlOf(h, &w);
    if (c == nullptr || w->owner == nullptr) return;
    Send(w->owner, c->vertical ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(w->id), MPFROM2SHORT(pos, cmd));
}

// A wheel turn on the bar: the slider's proposed move, as line steps in its direction.
void ReportWheel(HWND h, int from, int to, int singleStep) {
    int steps = std::max(1, std::abs(to - from) / std::max(1, singleStep));
    for (int i = 0; i < steps; ++i) Report(h, to < from ? SB_LINEUP : SB_LINEDOWN, from);
    Report(h, SB_ENDSCROLL, from);
}

// An action of the bar's buttons, page areas, wheel or context menu, reported instead of done.
void OnAction(HWND h, int action) {
    Window* w = nullptr;
    ScrollCtl* c = CtlOf(h, &w);
    if (c == nullptr || c->bar->isSliderDown()) return;   // a drag reports through its own signals
    QScrollBar* bar = c->bar;
    int proposed = bar->sliderPosition(), from = c->pos;
    c->Restore();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: Report(h, SB_LINEUP, from); break;
    case QAbstractSlider::SliderSingleStepAdd: Report(h, SB_LINEDOWN, from); break;
    case QAbstractSlider::SliderPageStepSub: Report(h, SB_PAGEUP, from); break;
    case QAbstractSlider::SliderPageStepAdd: Report(h, SB_PAGEDOWN, from); break;
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        Report(h, SB_SLIDERPOSITION, proposed);
        Report(h, SB_ENDSCROLL, proposed);
        break;
    case QAbstractSlider::SliderMove:
        if (proposed != from) ReportWheel(h, from, proposed, bar->singleStep());
        break;
    default: break;
    }
}

// A value set straight on the bar (the context menu's "Scroll here"): taken back and reported.
void OnValueChanged(HWND h, int value) {
    Window* w = nullptr;
    ScrollCtl* c = CtlOf(h, &w);
    if (c == nullptr || c->bar->isSliderDown() || value == c->pos) return;
    c->Restore();
    Report(h, SB_SLIDERPOSITION, value);
    Report(h, SB_ENDSCROLL, value);
}

void OnReleased(HWND h) {
    Window* w = nullptr;
    ScrollCtl* c = CtlOf(h, &w);
    if (c == nullptr) return;
    int pos = c->bar->sliderPosition();
    Report(h, SB_SLIDERPOSITION, pos);
    Report(h, SB_ENDSCROLL, pos);
    if ((c = CtlOf(h, &w)) != nullptr) c->Restore();
}
}  // namespace

QWidget* CreateScrollBar(Window* w, QWidget* parent) {
    auto* c = new ScrollCtl;
    w->ctl = c;
    c->vertical = (w->style & SBS_VERT) != 0;
    QScrollBar* bar = NewScrollBar(c->vertical ? Qt::Vertical : Qt::Horizontal, parent);
    c->bar = bar;
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setTracking(false);
    bar->setRange(0, 0);
    HWND h = w->handle;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [h](int action) { OnAction(h, action); });
    QObject::connect(bar, &QAbstractSlider::valueChanged, [h](int value) { OnValueChanged(h, value); });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, [h](int pos) { Report(h, SB_SLIDERTRACK, pos); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [h] { OnReleased(h); });
    return bar;
}

}  // namespace pm
