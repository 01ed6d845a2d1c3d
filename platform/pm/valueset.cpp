// Value sets: a grid of items (colour indices, RGB colours, texts or items the owner
// draws) of which one is selected; VN_SELECT and VN_ENTER report to the owner.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/pm/controls.h"

namespace pm {

namespace {
// Shows a grid of cells in a Qt widget, tracks the one selected cell and turns window messages,
// mouse and keys into changes to it. CreateValueSet builds the widget and its message handler and
// sizes the item array; afterwards the handler reads and writes the widget's state directly. Mouse
// presses, arrow keys and VM_SELECTITEM all go through Select, which refuses disabled cells and
// tells the owner. Rows and columns count from 1 throughout, and painting and hit testing share
// one geometry function, so they agree on where a cell lies.
constexpr USHORT kTypeBits = VIA_BITMAP | VIA_ICON | VIA_TEXT | VIA_RGB | VIA_COLORINDEX | VIA_OWNERDRAW;

struct Item {
    USHORT attr = 0;
    uintptr_t value = 0;   // a colour, or a bitmap or pointer handle
    // Filled only while the item has VIA_TEXT; painting reads this copy, not the pointer kept in
    // value.
    std::string text;
};

class ValueSetWidget : public QWidget {
public:
    ValueSetWidget(HWND h, QWidget* parent) : QWidget(parent), hwnd(h) { setFocusPolicy(Qt::StrongFocus); }
    HWND hwnd;
    int rows = 1, cols = 1;
    int selRow = 1, selCol = 1;
    bool border = false, itemBorder = false;
    int spacing = 2;
    // Row by row, rows * cols entries; a change to either count needs a new array, since At
    // computes its index from cols.
    std::vector<Item> items;
    // No range check here: callers test Valid first or loop within the counts. With 3 columns, row
    // 2, column 1 is index 3.
    Item& At(int r, int c) { return items[static_cast<size_t>((r - 1) * cols + (c - 1))]; }
    bool Valid(int r, int c) const { return r >= 1 && r <= rows && c >= 1 && c <= cols; }
    QRect CellRect(int r, int c) const;
    void Select(int r, int c, bool notify);
protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
private:
    bool CellAt(QPoint p, int* r, int* c) const;
    void DrawItem(QPainter& p, int r, int c);
};

QRect ValueSetWidget::CellRect(int r, int c) const {
    int inset = border ? 2 : 0;
    int w = width() - 2 * inset, h = height() - 2 * inset;
    // There is one more gap than there are columns. Width 100 with a border and spacing 2 leaves w
    // = 96, so 3 columns get (96 - 8) / 3 = 29 pels each, and column 2 starts at 2 + 2 + 31 = 35.
    // The division's remainder stays empty at the right; the minimum of 1 keeps a cell from
    // vanishing in a tiny window.
    int cw = std::max(1, (w - spacing * (cols + 1)) / cols);
    int ch = std::max(1, (h - spacing * (rows + 1)) / rows);
    return QRect(inset + spacing + (c - 1) * (cw + spacing), inset + spacing + (r - 1) * (ch + spacing), cw, ch);
}

// Each cell is grown by half the spacing, so a click in the gap goes to the nearer cell. With odd
// spacing the halves round down, and the middle pel of a gap hits nothing. r and c are set only on
// success.
bool ValueSetWidget::CellAt(QPoint p, int* r, int* c) const {
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            if (CellRect(i, j).adjusted(-spacing / 2, -spacing / 2, spacing / 2, spacing / 2).contains(p)) {
                *r = i;
                *c = j;
                return true;
            }
    return false;
}

void ValueSetWidget::Select(int r, int c, bool notify) {
    // The range test must come first, as At would index outside the array. A refused cell leaves
    // the old selection and sends nothing.
    if (!Valid(r, c) || (At(r, c).attr & VIA_DISABLED)) return;
    selRow = r;
    selCol = c;
    update();
    if (Window* w = FindWindow(hwnd); w && notify) NotifyOwner(w, VN_SELECT, MPFROM2SHORT(r, c));
}

void ValueSetWidget::DrawItem(QPainter& p, int r, int c) {
    Item& it = At(r, c);
    QRect rc = CellRect(r, c);
    Window* w = FindWindow(hwnd);
    if ((it.attr & VIA_OWNERDRAW) && w && w->owner) {
        HPS hps = PsForPainter(&p, height());
        OWNERITEM oi{};
        oi.hwnd = hwnd;
        oi.hps = hps;
        oi.fsState = (r == selRow && c == selCol);
        oi.fsAttribute = it.attr;
        // Qt counts from the top and its bottom() is the last row inside; the owner gets a lower
        // left origin with right and top exclusive. In a window 100 high, a cell at top 10 and 20
        // high becomes yBottom 70, yTop 90.
        oi.rclItem = RECTL{rc.left(), height() - rc.bottom() - 1, rc.right() + 1, height() - rc.top()};
        oi.idItem = VDA_ITEM;
        oi.hItem = MAKELONG(r, c);
        // The owner may change pen, clip or transform through the presentation space; the saved
        // state keeps that from spreading to the next cells.
        p.save();
        bool drawn = Send(w->owner, WM_DRAWITEM, MPFROMSHORT(w->id), &oi) != nullptr;
        p.restore();
        ReleasePainterPs(hps);
        // A null answer falls through to the drawing by type below.
        if (drawn) return;
    }
    if (it.attr & VIA_COLORINDEX) p.fillRect(rc, ColorOfIndex(0, static_cast<LONG>(it.value)));
    else if (it.attr & VIA_RGB) p.fillRect(rc, QColor::fromRgb(static_cast<QRgb>(it.value & 0xFFFFFF)));
    else if (it.attr & VIA_BITMAP) p.drawImage(rc, ImageOfBitmap(static_cast<HBITMAP>(it.value)));
    else if (it.attr & VIA_ICON) IconOfPointer(static_cast<HPOINTER>(it.value)).paint(&p, rc);
    else if (it.attr & VIA_TEXT) p.drawText(rc, Qt::AlignCenter, QtString(it.text));
}

void ValueSetWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (border) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            DrawItem(p, r, c);
            if (itemBorder) {
                p.setPen(palette().color(QPalette::Dark));
                p.drawRect(CellRect(r, c).adjusted(0, 0, -1, -1));
            }
        }
    // Drawn after all the cells, because the frame lies partly in the gaps, where a later cell's
    // drawing could cover it.
    QRect sel = CellRect(selRow, selCol).adjusted(-2, -2, 1, 1);
    p.setPen(QPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::WindowText), 2));
    p.drawRect(sel);
}

void ValueSetWidget::mousePressEvent(QMouseEvent* e) {
    int r, c;
    if (CellAt(e->position().toPoint(), &r, &c)) Select(r, c, true);
}

void ValueSetWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    int r, c;
    Window* w = FindWindow(hwnd);
    // The press that opens a double click has already gone through Select, so only VN_ENTER is
    // left to report.
    if (w && CellAt(e->position().toPoint(), &r, &c)) NotifyOwner(w, VN_ENTER, MPFROM2SHORT(r, c));
}

void ValueSetWidget::keyPressEvent(QKeyEvent* e) {
    int r = selRow, c = selCol;
    switch (e->key()) {
    case Qt::Key_Left: c = std::max(1, c - 1); break;
    case Qt::Key_Right: c = std::min(cols, c + 1); break;
    case Qt::Key_Up: r = std::max(1, r - 1); break;
    case Qt::Key_Down: r = std::min(rows, r + 1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (Window* w = FindWindow(hwnd)) NotifyOwner(w, VN_ENTER, MPFROM2SHORT(selRow, selCol));
        return;
    default:
        // The base class ignores the key, which lets Qt offer it to the parent widget.
        QWidget::keyPressEvent(e);
        return;
    }
    Select(r, c, true);
}

struct ValueSetCtl : Control {
    ValueSetWidget* vs = nullptr;
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
};

MRESULT ValueSetCtl::Message(Window*, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) {
    *handled = true;
    int r = SHORT1FROMMP(mp1), c = SHORT2FROMMP(mp1);
    bool valid = vs->Valid(r, c);
    switch (msg) {
    case VM_SELECTITEM:
        if (!valid) return MRFROMLONG(FALSE);
        vs->Select(r, c, true);
        return MRFROMLONG(TRUE);
    case VM_QUERYSELECTEDITEM: return MRFROM2SHORT(vs->selRow, vs->selCol);
    case VM_SETITEM: {
        if (!valid) return MRFROMLONG(FALSE);
        Item& it = vs->At(r, c);
        it.value = reinterpret_cast<uintptr_t>(mp2);
        // The text is taken only if the item already has VIA_TEXT, so the attribute has to be set
        // before the item. A null mp2 keeps the former text.
        if ((it.attr & VIA_TEXT) && mp2) it.text = static_cast<PCSZ>(mp2);
        // The extra 3 pels take in the selection frame, which is drawn outside the cell.
        vs->update(vs->CellRect(r, c).adjusted(-3, -3, 3, 3));
        return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEM: return valid ? reinterpret_cast<MRESULT>(vs->At(r, c).value) : nullptr;
    case VM_SETITEMATTR: {
        if (!valid) return MRFROMLONG(FALSE);
        Item& it = vs->At(r, c);
        USHORT attr = SHORT1FROMMP(mp2);
        bool set = SHORT2FROMMP(mp2) != 0;
        // An item has one type at a time: setting VIA_TEXT on a VIA_COLORINDEX item first clears
        // the latter, while setting VIA_DISABLED leaves the type alone.
        if (set && (attr & kTypeBits)) it.attr &= ~kTypeBits;
        it.attr = set ? (it.attr | attr) : (it.attr & ~attr);
        vs->update();
        return MRFROMLONG(TRUE);
    }
    case VM_QUERYITEMATTR: return valid ? MRFROMSHORT(vs->At(r, c).attr) : nullptr;
    case VM_SETMETRICS:
        if (SHORT1FROMMP(mp1) == VMA_ITEMSPACING) vs->spacing = std::max(0, static_cast<int>(SHORT1FROMMP(mp2)));
        vs->update();
        return MRFROMLONG(TRUE);
    case VM_QUERYMETRICS: {
        if (SHORT1FROMMP(mp1) == VMA_ITEMSPACING) return MRFROM2SHORT(vs->spacing, vs->spacing);
        // All cells have the same size, so the first stands for the rest.
        QRect rc = vs->CellRect(1, 1);
        return MRFROM2SHORT(rc.width(), rc.height());
    }
    default:
        *handled = false;
        return nullptr;
    }
}
}  // namespace

QWidget* CreateValueSet(Window* w, QWidget* parent, const VSCDATA* pcd) {
    auto* c = new ValueSetCtl;
    w->ctl = c;
    auto* vs = new ValueSetWidget(w->handle, parent);
    c->vs = vs;
    // A missing or zero count becomes 1: CellRect divides by the counts, and the initial selection
    // at 1, 1 needs a cell to exist.
    vs->rows = (pcd && pcd->usRowCount) ? pcd->usRowCount : 1;
    vs->cols = (pcd && pcd->usColumnCount) ? pcd->usColumnCount : 1;
    vs->border = (w->style & VS_BORDER) != 0;
    vs->itemBorder = (w->style & VS_ITEMBORDER) != 0;
    // The first matching style wins. With none of the four, items start without a type and draw
    // nothing until VM_SETITEMATTR gives them one.
    USHORT attr = (w->style & VS_COLORINDEX) ? VIA_COLORINDEX : (w->style & VS_RGB) ? VIA_RGB
                  : (w->style & VS_TEXT) ? VIA_TEXT : (w->style & VS_OWNERDRAW) ? VIA_OWNERDRAW : 0;
    vs->items.assign(static_cast<size_t>(vs->rows * vs->cols), Item{attr, 0, {}});
    NotifyFocus(w, vs, VN_SETFOCUS, VN_KILLFOCUS);
    return vs;
}

}  // namespace pm
