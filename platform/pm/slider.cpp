// Sliders: a shaft of a given number of positions, scale texts and ticks, detents, and a
// ribbon strip the owner may draw; and spin buttons over a numeric range or an array of
// texts. Both report changes (also those the program makes) to the owner.
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <map>

#include "platform/pm/controls.h"

namespace pm {

namespace {
// Builds the slider and spin button controls out of Qt widgets and translates between window
// messages and Qt calls. A slider is a SliderBox holding a RibbonSlider: the box keeps and paints
// texts, ticks and detents, and asks the shaft through TickCenter where each position lies.
// Messages reach SliderCtl or SpinCtl, which change the widget; the widget's signals then notify
// the owner, whoever caused the change. The signal handlers keep the window's handle and look it
// up each time, so a signal that comes after the window is unregistered is dropped.
constexpr int kTickArea = 6;

class RibbonSlider : public QSlider {
public:
    RibbonSlider(HWND h, Qt::Orientation o, QWidget* parent) : QSlider(o, parent), hwnd(h) {}
    HWND hwnd;
    bool ribbon = false;
    bool ownerDraw = false;
    int TickCenter(int pos) const;
protected:
    void paintEvent(QPaintEvent* e) override;
};

class SliderBox : public QWidget {
public:
    SliderBox(QWidget* parent) : QWidget(parent) {}
    RibbonSlider* slider = nullptr;
    std::map<int, QString> texts;
    std::map<int, int> ticks;
    std::vector<int> detents;
    void Relayout();
protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent*) override { Relayout(); }
};

// Gives the pel, in the slider's own coordinates, at which the arm's middle stands for a position.
// The arm's centre travels the groove less one arm length. With a groove 200 wide, an arm 10 wide
// and a range of 0 to 10, position 5 gives 5 * 190 / 10 = 95, plus half the arm, so 100 from the
// groove's left. On a vertical slider the count runs from the bottom.
int RibbonSlider::TickCenter(int pos) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    bool horizontal = orientation() == Qt::Horizontal;
    int len = horizontal ? handle.width() : handle.height();
    int span = (horizontal ? groove.width() : groove.height()) - len;
    int off = QStyle::sliderPositionFromValue(minimum(), maximum(), pos, span, !horizontal);
    return (horizontal ? groove.left() : groove.top()) + off + len / 2;
}

// Qt paints the whole slider first, the ribbon goes over the groove, and the arm is drawn once
// more at the end because the strip reaches to the arm's middle and would cover half of it.
void RibbonSlider::paintEvent(QPaintEvent* e) {
    QSlider::paintEvent(e);
    if (!ribbon) return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    int c = TickCenter(value());
    // The strip is 5 pels thick and runs from the home end to the arm: from the left on a
    // horizontal shaft, from the bottom on a vertical one.
    QRect strip = orientation() == Qt::Horizontal ? QRect(groove.left(), groove.center().y() - 2, c - groove.left(), 5)
                                                  : QRect(groove.center().x() - 2, c, 5, groove.bottom() - c);
    QPainter p(this);
    Window* w = FindWindow(hwnd);
    bool drawn = false;
    if (ownerDraw && w && w->owner) {
        // The owner draws in the control window's coordinates, which hold this shaft.
        LONG boxHeight = parentWidget() ? parentWidget()->height() : height();
        QRect r = strip.translated(pos());
        p.save();
        // Moves the painter's origin from the shaft to the box, so that the strip, translated by
        // pos() above, lands on the same pels. The clip keeps the owner's drawing within the
        // strip.
        p.translate(-pos());
        p.setClipRect(r);
        HPS hps = PsForPainter(&p, boxHeight);
        OWNERITEM oi{};
        oi.hwnd = hwnd;
        oi.hps = hps;
        oi.idItem = SDA_RIBBONSTRIP;
        // Qt counts rows from the top with inclusive edges, the owner's rectangle from the bottom
        // with exclusive right and top edges. In a box 100 high, a strip on rows 40 to 44 becomes
        // bottom 55 and top 60.
        oi.rclItem = RECTL{r.left(), boxHeight - r.bottom() - 1, r.right() + 1, boxHeight - r.top()};
        // A reply of zero means the owner did not draw, and the strip is then filled in the
        // highlight colour below.
        drawn = Send(w->owner, WM_DRAWITEM, MPFROMSHORT(w->id), &oi) != nullptr;
        ReleasePainterPs(hps);
        p.restore();
    }
    if (!drawn) p.fillRect(strip, palette().color(QPalette::Highlight));
    opt.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

// Places the shaft and leaves room for what paintEvent draws beside it. It runs on each resize,
// and does nothing until CreateSlider has set the slider.
void SliderBox::Relayout() {
    if (slider == nullptr) return;
    int fh = fontMetrics().height();
    if (slider->orientation() == Qt::Horizontal) {
        int sh = slider->sizeHint().height();
        int block = fh + kTickArea + sh;
        // Text line, tick area and shaft are centred as one block. With a font height of 16 and a
        // shaft of 22 the block is 44; in a box 100 high it starts at 28 and the shaft at 50. In a
        // box that is too low it starts at 0, so the shaft is cut off before the texts are.
        int top = std::max(0, (height() - block) / 2);
        slider->setGeometry(0, top + fh + kTickArea, width(), sh);
    } else {
        int sw = slider->sizeHint().width();
        slider->setGeometry(0, 0, sw, height());
    }
    update();
}

void SliderBox::paintEvent(QPaintEvent*) {
    if (slider == nullptr) return;
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
    QFontMetrics fm = fontMetrics();
    bool horizontal = slider->orientation() == Qt::Horizontal;
    QRect s = slider->geometry();
    // Draws the tick and the text of one position, either of which may be absent: a tick of 0 or a
    // null text is left out. TickCenter answers in the shaft's coordinates, so the shaft's offset
    // within the box is added.
    auto draw = [&](int pos, int tick, const QString* text) {
        int c = slider->TickCenter(pos);
        if (horizontal) {
            int x = s.left() + c;
            // Ticks longer than kTickArea are cut to it, or they would run into the texts.
            if (tick > 0) p.drawLine(x, s.top() - 1, x, s.top() - 1 - std::min(tick, kTickArea));
            if (text) {
                int tw = fm.horizontalAdvance(*text);
                // Centres the text on its position but keeps it inside the box, which matters for
                // the first and last positions. The inner max is needed for a text wider than the
                // box: std::clamp must not get an upper bound below its lower one.
                int tx = std::clamp(x - tw / 2, 0, std::max(0, width() - tw));
                p.drawText(tx, s.top() - kTickArea - fm.descent() - 1, *text);
            }
        } else {
            int y = s.top() + c;
            if (tick > 0) p.drawLine(s.right() + 1, y, s.right() + 1 + std::min(tick, kTickArea), y);
            if (text) p.drawText(s.right() + kTickArea + 3, y + fm.ascent() / 2, *text);
        }
    };
    for (auto& [pos, len] : ticks) draw(pos, len, nullptr);
    for (auto& [pos, text] : texts) draw(pos, 0, &text);
    p.setPen(palette().color(QPalette::Dark));
    for (int d : detents) draw(d, kTickArea, nullptr);
}

struct SliderCtl : Control {
    SliderBox* box = nullptr;
    RibbonSlider* Slider() const { return box->slider; }
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
};

// The length is that of the whole slider widget along its axis, not of the groove within it.
int ShaftLength(RibbonSlider* s) { return s->orientation() == Qt::Horizontal ? s->width() : s->height(); }

MRESULT SliderCtl::Message(Window*, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) {
    *handled = true;
    RibbonSlider* s = Slider();
    USHORT what = SHORT1FROMMP(mp1), unit = SHORT2FROMMP(mp1);
    switch (msg) {
    case SLM_SETSLIDERINFO:
        if (what == SMA_SLIDERARMPOSITION) {
            LONG v = LONGFROMMP(mp2);
            // Turns a distance in pels into a position, rounding down: 105 on a shaft 200 long
            // with maximum 10 gives 1050 / 200 = 5. The length test avoids a division by zero
            // before the shaft has been laid out.
            if (unit == SMA_RANGEVALUE && ShaftLength(s) > 0) v = v * s->maximum() / ShaftLength(s);
            // setValue holds the value to the range, and a real change raises valueChanged, so the
            // owner gets SLN_CHANGE for this message too.
            s->setValue(static_cast<int>(v));
            box->update();
            return MRFROMLONG(TRUE);
        }
        return MRFROMLONG(FALSE);
    case SLM_QUERYSLIDERINFO:
        if (what == SMA_SLIDERARMPOSITION) {
            // Where the arm is, also while it is dragged.
            if (unit == SMA_RANGEVALUE) return MRFROM2SHORT(s->TickCenter(s->sliderPosition()), ShaftLength(s));
            return MRFROMLONG(s->sliderPosition());
        }
        if (what == SMA_SHAFTDIMENSIONS) return MRFROM2SHORT(ShaftLength(s), s->orientation() == Qt::Horizontal ? s->height() : s->width());
        // The position is that of the shaft's lower left corner, counted from the bottom of the
        // box: a shaft at y 50 and 22 high in a box of 100 gives 28.
        if (what == SMA_SHAFTPOSITION) return MRFROM2SHORT(s->x(), box->height() - s->y() - s->height());
        return MRFROMLONG(0);
    case SLM_SETSCALETEXT:
        box->texts[SHORT1FROMMP(mp1)] = QtString(static_cast<PCSZ>(mp2));
        box->update();
        return MRFROMLONG(TRUE);
    case SLM_QUERYSCALETEXT: {
        LONG cch = 0;
        auto it = box->texts.find(what);
        // The high word of mp1 is the size of the caller's buffer. A position without a text is
        // answered with an empty string.
        CopyText(it == box->texts.end() ? "" : HostString(it->second), unit, static_cast<char*>(mp2), &cch);
        return MRFROMLONG(cch);
    }
    case SLM_SETTICKSIZE:
        // Writes an entry for each position in the range, replacing sizes set one by one before. A
        // size of 0 hides the tick.
        if (what == SMA_SETALLTICKS)
            for (int i = s->minimum(); i <= s->maximum(); ++i) box->ticks[i] = unit;
        else
            box->ticks[what] = unit;
        box->update();
        return MRFROMLONG(TRUE);
    case SLM_QUERYTICKSIZE: {
        auto it = box->ticks.find(what);
        return MRFROMLONG(it == box->ticks.end() ? 0 : it->second);
    }
    case SLM_QUERYTICKPOS: return MRFROM2SHORT(s->x() + s->TickCenter(what), box->height() - s->y());
    // The reply is the detent's id, which is its index plus one, so that 0 can mean no such detent
    // in the messages below.
    case SLM_ADDDETENT:
        box->detents.push_back(SHORT1FROMMP(mp1));
        box->update();
        return MRFROMLONG(static_cast<LONG>(box->detents.size()));
    case SLM_QUERYDETENTPOS: {
        ULONG id = ULONGFROMMP(mp1);
        if (id == 0 || id > box->detents.size()) return MRFROMLONG(0);
        return MRFROM2SHORT(box->detents[id - 1], 0);
    }
    case SLM_REMOVEDETENT: {
        ULONG id = ULONGFROMMP(mp1);
        if (id == 0 || id > box->detents.size()) return MRFROMLONG(FALSE);
        // The entry is overwritten, not erased, so that the ids of later detents stay valid: after
        // the second of three is removed, id 3 still names the third.
        box->detents[id - 1] = -1000;
        box->update();
        return MRFROMLONG(TRUE);
    }
    default:
        *handled = false;
        return nullptr;
    }
}

// A spin box whose value is either a number or, while array holds texts, an index into them. The
// overrides below turn values into text and back for both modes.
class PmSpin : public QSpinBox {
public:
    PmSpin(HWND h, QWidget* parent) : QSpinBox(parent), hwnd(h) {}
    HWND hwnd;
    QStringList array;
    bool pad = false;
    void stepBy(int steps) override {
        // The owner hears of the arrow before the value moves, so a query made from this
        // notification still sees the old value; SPBN_CHANGE follows if the step changes it.
        if (Window* w = FindWindow(hwnd)) NotifyOwner(w, steps > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
        QSpinBox::stepBy(steps);
    }
    QString textFromValue(int v) const override {
        if (!array.isEmpty()) return (v >= 0 && v < array.size()) ? array[v] : QString();
        QString s = QString::number(v);
        if (pad) {
            // Pads to the longer of the two limits: with a range of 0 to 100, 7 is shown as 007.
            int width = static_cast<int>(std::max(QString::number(minimum()).size(), QString::number(maximum()).size()));
            s = s.rightJustified(width, '0');
        }
        return s;
    }
    int valueFromText(const QString& text) const override {
        // A text that is not in the array gives indexOf's -1, which is raised to 0 and so selects
        // the first item.
        if (!array.isEmpty()) return static_cast<int>(std::max<qsizetype>(0, array.indexOf(text)));
        return text.toInt();
    }
    QValidator::State validate(QString& input, int& pos) const override {
        // An unknown text counts as unfinished, not invalid, as Qt would refuse the keystroke
        // otherwise and no item could be typed letter by letter.
        if (!array.isEmpty()) return array.contains(input) ? QValidator::Acceptable : QValidator::Intermediate;
        return QSpinBox::validate(input, pos);
    }
};

struct SpinCtl : Control {
    PmSpin* spin = nullptr;
    // The text is turned into a value first, so in array mode only a text of the array can end up
    // shown.
    void SetText(Window*, const std::string& text) override { spin->setValue(spin->valueFromText(QtString(text))); }
    std::string Text(Window*) override { return HostString(spin->text()); }
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
};

MRESULT SpinCtl::Message(Window*, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) {
    *handled = true;
    switch (msg) {
    case SPBM_SETLIMITS:
    case SPBM_OVERRIDESETLIMITS: {
        LONG upper = LONGFROMMP(mp1), lower = LONGFROMMP(mp2);
        // Limits end array mode. The array goes first, so that values are shown as numbers by the
        // time the range changes. The limits may come in either order.
        spin->array.clear();
        spin->setRange(static_cast<int>(std::min(lower, upper)), static_cast<int>(std::max(lower, upper)));
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYLIMITS:
        if (mp1) *static_cast<PLONG>(mp1) = spin->maximum();
        if (mp2) *static_cast<PLONG>(mp2) = spin->minimum();
        return MRFROMLONG(TRUE);
    case SPBM_SETCURRENTVALUE:
        spin->setValue(static_cast<int>(LONGFROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case SPBM_QUERYVALUE: {
        USHORT cch = SHORT1FROMMP(mp2);
        // Without a buffer the message only asks whether the present text is acceptable, which is
        // also the reply in the other cases.
        if (mp1 == nullptr) return MRFROMLONG(spin->hasAcceptableInput());
        // A buffer length of 0 means that mp1 points to a LONG for the number or array index; any
        // other length asks for the displayed text.
        if (cch == 0) *static_cast<PLONG>(mp1) = spin->value();
        else CopyText(HostString(spin->text()), cch, static_cast<char*>(mp1), nullptr);
        return MRFROMLONG(spin->hasAcceptableInput());
    }
    case SPBM_SETARRAY: {
        auto** items = static_cast<PSZ*>(mp1);
        spin->array.clear();
        for (ULONG i = 0; items && i < ULONGFROMMP(mp2); ++i) spin->array << QtString(items[i]);
        // The array is filled before the range is set, so that textFromValue finds the new texts.
        // Three items give 0 to 2; an empty array gives 0 to 0, shown as a number.
        spin->setRange(0, std::max(0, static_cast<int>(spin->array.size()) - 1));
        spin->setValue(0);
        return MRFROMLONG(TRUE);
    }
    // Goes through PmSpin's stepBy, so the owner is sent the same arrow notifications as for a
    // click.
    case SPBM_SPINUP: spin->stepBy(static_cast<int>(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN: spin->stepBy(-static_cast<int>(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_SETTEXTLIMIT: return MRFROMLONG(TRUE);
    case SPBM_SETMASTER: return MRFROMLONG(TRUE);
    default:
        *handled = false;
        return nullptr;
    }
}
}  // namespace

QWidget* CreateSlider(Window* w, QWidget* parent, const SLDCDATA* pcd) {
    auto* c = new SliderCtl;
    w->ctl = c;
    auto* box = new SliderBox(parent);
    c->box = box;
    HWND h = w->handle;
    auto* s = new RibbonSlider(h, (w->style & SLS_VERTICAL) ? Qt::Vertical : Qt::Horizontal, box);
    box->slider = s;
    // Without control data, or with a count of 0, the slider gets two positions, 0 and 1.
    int positions = (pcd && pcd->usScale1Increments) ? pcd->usScale1Increments : 2;
    s->setRange(0, positions - 1);
    // A page is a tenth of the positions but at least one: 50 positions give 5, and 5 give 1.
    s->setPageStep(std::max(1, positions / 10));
    // Without tracking the value changes when the arm is let go, not during the drag. The owner
    // thus gets SLN_SLIDERTRACK while the arm moves and SLN_CHANGE at the end.
    s->setTracking(false);
    s->setInvertedAppearance((w->style & SLS_HOMERIGHT) != 0);
    s->ribbon = (w->style & SLS_RIBBONSTRIP) != 0;
    s->ownerDraw = (w->style & SLS_OWNERDRAW) != 0;
    s->setEnabled(!(w->style & SLS_READONLY));
    // Focus given to the box goes on to the shaft, which handles the keys.
    box->setFocusProxy(s);
    QObject::connect(s, &QSlider::valueChanged, [h, box](int v) {
        box->update();
        if (Window* x = FindWindow(h)) NotifyOwner(x, SLN_CHANGE, MPFROMLONG(v));
    });
    QObject::connect(s, &QSlider::sliderMoved, [h, box](int v) {
        box->update();
        if (Window* x = FindWindow(h)) NotifyOwner(x, SLN_SLIDERTRACK, MPFROMLONG(v));
    });
    NotifyFocus(w, s, SLN_SETFOCUS, SLN_KILLFOCUS);
    return box;
}

QWidget* CreateSpinButton(Window* w, QWidget* parent) {
    auto* c = new SpinCtl;
    w->ctl = c;
    auto* spin = new PmSpin(w->handle, parent);
    c->spin = spin;
    // Until limits or an array are set, the value can only be 0.
    spin->setRange(0, 0);
    // The centre style is made of both justification bits, so it serves as the mask and is
    // compared as a whole; testing it as a mere flag would take right-justified for centred.
    ULONG just = w->style & SPBS_JUSTCENTER;
    spin->setAlignment(just == SPBS_JUSTCENTER ? Qt::AlignHCenter : just == SPBS_JUSTRIGHT ? Qt::AlignRight : Qt::AlignLeft);
    spin->setAccelerated((w->style & SPBS_FASTSPIN) != 0);
    spin->setReadOnly((w->style & SPBS_READONLY) != 0);
    spin->setFrame(!(w->style & SPBS_NOBORDER));
    spin->pad = (w->style & SPBS_PADWITHZEROS) != 0;
    HWND h = w->handle;
    QObject::connect(spin, &QSpinBox::valueChanged, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, SPBN_CHANGE); });
    // Qt emits editingFinished when Enter is pressed or the focus is lost, so SPBN_ENDSPIN comes
    // then.
    QObject::connect(spin, &QSpinBox::editingFinished, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, SPBN_ENDSPIN); });
    NotifyFocus(w, spin, SPBN_SETFOCUS, SPBN_KILLFOCUS);
    return spin;
}

}  // namespace pm
