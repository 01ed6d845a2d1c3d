// List boxes and combination boxes: items with texts and handles, sorted insertion, single
// and multiple selection, searching, the top index, owner-drawn items with measure and draw
// requests to the owner, and the LN_/CBN_ notifications.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <strings.h>

#include "platform/pm/controls.h"

namespace pm {

namespace {
// Backs both list boxes and combination boxes with one control, ListCtl, which drives a
// QListWidget or a QComboBox and answers messages in its Message method. CreateListBox and
// CreateComboBox build the widget, store the ListCtl in the window and turn Qt signals into owner
// notifications. Callbacks and the delegate keep the window handle and look the window up each
// time, since it may be gone by then. The ascending flag is shared by the paths that insert or
// change texts and decides whether a sorted insertion may search by halves.
constexpr int kHandleRole = Qt::UserRole + 1;

// Items sort by their bytes, letters of ASCII regardless of case.
int CompareNoCase(const QString& a, const QString& b) {
    return strcasecmp(HostString(a).c_str(), HostString(b).c_str());
}

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(HWND h, QObject* parent) : QStyledItemDelegate(parent), hwnd(h) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    HWND hwnd;
};

// A combination box that tells its owner when its list drops down (CBN_SHOWLIST), and when the
// user commits a choice from the dropped list (CBN_ENTER, after the CBN_LBSELECT).
class DropCombo : public QComboBox {
public:
    DropCombo(HWND h, QWidget* parent) : QComboBox(parent), hwnd(h) {
        // activated also comes from choices made with the list closed; choosing lets only those
        // from a dropped list through, and is cleared first so that one drop gives at most one
        // CBN_ENTER.
        connect(this, &QComboBox::activated, [this] {
            if (!choosing) return;
            choosing = false;
            if (Window* x = FindWindow(hwnd)) NotifyOwner(x, CBN_ENTER);
        });
    }
    void showPopup() override {
        if (Window* x = FindWindow(hwnd)) NotifyOwner(x, CBN_SHOWLIST);
        choosing = true;
        QComboBox::showPopup();
    }
    // A choice is reported right after the list closes; a list closed without one reports none.
    void hidePopup() override {
        QComboBox::hidePopup();
        // The flag has to outlive the closing, because activated arrives after hidePopup. The zero
        // timer clears it on a later pass of the event loop, and not at all if the combination box
        // is destroyed first.
        QTimer::singleShot(0, this, [this] { choosing = false; });
    }

private:
    HWND hwnd;
    bool choosing = false;
};

// Exactly one of list and combo is set, by CreateListBox or CreateComboBox; the methods branch on
// which it is and do not cope with both being null.
struct ListCtl : Control {
    QListWidget* list = nullptr;
    QComboBox* combo = nullptr;
    // 0 means no height of its own, so sizeHint keeps the delegate's.
    LONG itemHeight = 0;
    bool measured = false;
    bool ascending = true;   // the items are in ascending order: sorted places by binary search

    int Count() const { return list ? list->count() : combo->count(); }
    QString ItemText(int i) const { return list ? list->item(i)->text() : combo->itemText(i); }
    bool Valid(LONG i) const { return i >= 0 && i < Count(); }
    ULONG Handle(int i) const {
        QVariant v = list ? list->item(i)->data(kHandleRole) : combo->itemData(i, kHandleRole);
        return v.toUInt();
    }
    void SetHandle(int i, ULONG h) {
        if (list) list->item(i)->setData(kHandleRole, h);
        else combo->setItemData(i, h, kHandleRole);
    }
    void Insert(int i, const QString& text) {
        if (list) list->insertItem(i, text);
        else combo->insertItem(i, text);
    }
    // The first item that sorts after text (before it, descending). A list kept in ascending
    // order is searched by halves, which gives the same place: folders of many thousand files
    // are listed into sorted lists.
    LONG SortedPosition(const QString& text, bool fAscending) const {
        int n = Count();
        // Halving needs the existing items in order, so once ascending is lost, and for descending
        // insertion, the scan below is used.
        if (fAscending && ascending) {
            std::string key = HostString(text);
            auto after = [&](int i) { return strcasecmp(HostString(ItemText(i)).c_str(), key.c_str()) > 0; };
            if (n == 0 || !after(n - 1)) return n;   // items that come in order are appended at once
            // The item at hi sorts after the text and the items before lo do not. With a, c, e, g
            // and the text d: mid 1 is c, so lo becomes 2; mid 2 is e, so hi becomes 2, and d goes
            // in at 2.
            int lo = 0, hi = n - 1;
            while (lo < hi) {
                int mid = lo + (hi - lo) / 2;
                if (after(mid)) hi = mid;
                else lo = mid + 1;
            }
            return lo;
        }
        for (int i = 0; i < n; ++i) {
            int c = CompareNoCase(ItemText(i), text);
            if (fAscending ? c > 0 : c < 0) return i;
        }
        return n;
    }
    // Whether the item at i keeps the list in ascending order with its neighbours.
    bool InOrderAt(int i) const {
        return (i == 0 || CompareNoCase(ItemText(i - 1), ItemText(i)) <= 0) &&
               (i + 1 >= Count() || CompareNoCase(ItemText(i), ItemText(i + 1)) <= 0);
    }
    bool Selected(int i) const { return list ? list->item(i)->isSelected() : combo->currentIndex() == i; }

    MRESULT InsertItem(MPARAM mp1, MPARAM mp2) {
        QString text = QtString(static_cast<PCSZ>(mp2));
        // The index is a signed 16-bit value: the two sort codes are tested first, and another
        // negative or too large index means the end.
        LONG at = static_cast<SHORT>(SHORT1FROMMP(mp1));
        LONG pos = at == LIT_SORTASCENDING ? SortedPosition(text, true)
                   : at == LIT_SORTDESCENDING ? SortedPosition(text, false)
                   : (at < 0 || at > Count()) ? Count() : at;
        Insert(static_cast<int>(pos), text);
        // A sorted insertion into an ordered list keeps the order; a placed one can only break it
        // against its neighbours. Once false, the flag stays so until LM_DELETEALL.
        if (ascending && at != LIT_SORTASCENDING) ascending = InOrderAt(static_cast<int>(pos));
        return MRFROMLONG(pos);
    }
    // Texts at an index or the end go in as one step, which lays the list out once; texts at
    // their sorted places, or into a combination box's list, one by one.
    MRESULT InsertItems(const LBOXINFO* pInfo, PSZ* apsz) {
        if (pInfo == nullptr || apsz == nullptr) return MRFROMLONG(0);
        LONG at = pInfo->lItemIndex;
        int n = static_cast<int>(pInfo->ulItemCount);
        bool fPlaced = at != LIT_SORTASCENDING && at != LIT_SORTDESCENDING;
        if (!list || !fPlaced) {
            for (int k = 0; k < n; ++k) InsertItem(MPFROMSHORT(static_cast<SHORT>(fPlaced && at >= 0 ? at + k : at)), apsz[k]);
            return MRFROMLONG(n);
        }
        int pos = (at < 0 || at > Count()) ? Count() : static_cast<int>(at);
        QStringList texts;
        texts.reserve(n);
        for (int k = 0; k < n; ++k) {
            PCSZ psz = apsz[k] ? apsz[k] : "";
            // Each text is compared with the one before it here; only the seams to the old items
            // are left for InOrderAt after the insertion. A null text counts as empty.
            if (ascending && k > 0) ascending = strcasecmp(apsz[k - 1] ? apsz[k - 1] : "", psz) <= 0;
            texts.append(QtString(psz));
        }
        list->insertItems(pos, texts);
        if (ascending && n > 0) ascending = InOrderAt(pos) && InOrderAt(pos + n - 1);
        return MRFROMLONG(n);
    }
    MRESULT SelectItem(LONG i, bool select) {
        if (i == LIT_NONE) {
            if (list) list->clearSelection();
            else combo->setCurrentIndex(-1);
            return MRFROMLONG(TRUE);
        }
        if (!Valid(i)) return MRFROMLONG(FALSE);
        if (combo) {
            combo->setCurrentIndex(select ? static_cast<int>(i) : -1);
        } else if (list->selectionMode() == QAbstractItemView::SingleSelection) {
            if (select) list->setCurrentRow(static_cast<int>(i));
            else list->item(static_cast<int>(i))->setSelected(false);
        } else {
            list->item(static_cast<int>(i))->setSelected(select);
        }
        return MRFROMLONG(TRUE);
    }
    MRESULT QuerySelection(LONG after) const {
        if (combo) return MRFROMLONG(combo->currentIndex() >= 0 ? combo->currentIndex() : LIT_NONE);
        bool single = list->selectionMode() == QAbstractItemView::SingleSelection;
        // With several selected items the caller passes the last answer back in: with 2 and 5
        // selected, -1 gives 2, 2 gives 5 and 5 gives LIT_NONE. A single selection ignores after.
        int from = (single || after < 0) ? 0 : static_cast<int>(after) + 1;
        for (int i = from; i < Count(); ++i)
            if (Selected(i)) return MRFROMLONG(i);
        return MRFROMLONG(LIT_NONE);
    }
    MRESULT Search(MPARAM mp1, PCSZ psz) const {
        USHORT fl = SHORT1FROMMP(mp1);
        LONG start = static_cast<SHORT>(SHORT2FROMMP(mp1));
        QString key = QtString(psz);
        Qt::CaseSensitivity cs = (fl & LSS_CASESENSITIVE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        int n = Count();
        for (int k = 0; k < n; ++k) {
            // The search begins behind start, wraps round and tries start itself last: with 5
            // items and start 3 the order is 4, 0, 1, 2, 3. A negative start begins at 0; an empty
            // list never reaches the remainder.
            int i = static_cast<int>((start < 0 ? k : start + 1 + k) % n);
            QString t = ItemText(i);
            bool hit = (fl & LSS_SUBSTRING) ? t.contains(key, cs)
                       : (fl & LSS_PREFIX) ? t.startsWith(key, cs) : t.compare(key, cs) == 0;
            if (hit) return MRFROMLONG(i);
        }
        return MRFROMLONG(LIT_NONE);
    }
    MRESULT SetTopIndex(LONG i) {
        if (list == nullptr || !Valid(i)) return MRFROMLONG(FALSE);
        // The layout is brought up to date first, because the scroll bar's range must already
        // count items just inserted.
        list->doItemsLayout();
        list->verticalScrollBar()->setValue(static_cast<int>(i));
        // The bar limits the value to its range, so an index too near the end to be at the top
        // gives FALSE although the list has scrolled as far as it can.
        return MRFROMLONG(list->verticalScrollBar()->value() == i);
    }
    MRESULT TopIndex() const {
        if (list == nullptr) return MRFROMLONG(0);
        return MRFROMLONG(Count() ? list->verticalScrollBar()->value() : LIT_NONE);
    }
    void Remove(int i) {
        // takeItem hands the item over to the caller, so it has to be deleted here. Taking an item
        // away cannot disturb the order, and ascending stays as it is.
        if (list) delete list->takeItem(i);
        else combo->removeItem(i);
    }

    void SetText(Window*, const std::string& text) override {
        if (combo && combo->isEditable()) combo->setEditText(QtString(text));
    }
    std::string Text(Window* w) override { return combo ? HostString(combo->currentText()) : w->text; }
    MRESULT Message(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) override;
};

MRESULT ListCtl::Message(Window*, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) {
    *handled = true;
    // The low word is read as signed so that codes like LIT_NONE keep their value; it means an
    // index only for the messages that carry one there.
    LONG i = static_cast<SHORT>(SHORT1FROMMP(mp1));
    switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMLONG(Count());
    case LM_INSERTITEM: return InsertItem(mp1, mp2);
    case LM_INSERTMULTITEMS: return InsertItems(static_cast<const LBOXINFO*>(mp1), static_cast<PSZ*>(mp2));
    case LM_DELETEITEM:
        if (Valid(i)) Remove(static_cast<int>(i));
        return MRFROMLONG(Count());
    case LM_DELETEALL:
        if (list) list->clear();
        else combo->clear();
        ascending = true;
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: return SelectItem(i, mp2 != nullptr);
    case LM_QUERYSELECTION: return QuerySelection(i);
    case LM_SETITEMTEXT:
        if (!Valid(i)) return MRFROMLONG(FALSE);
        if (list) {
            QListWidgetItem* item = list->item(static_cast<int>(i));
            item->setText(QtString(static_cast<PCSZ>(mp2)));
            list->viewport()->update(list->visualItemRect(item));   // redrawn even when the text stays
        }
        else combo->setItemText(static_cast<int>(i), QtString(static_cast<PCSZ>(mp2)));
        if (ascending) ascending = InOrderAt(static_cast<int>(i));
        return MRFROMLONG(TRUE);
    case LM_QUERYITEMTEXTLENGTH:
        return MRFROMLONG(Valid(i) ? static_cast<LONG>(HostString(ItemText(static_cast<int>(i))).size()) : LIT_ERROR);
    case LM_QUERYITEMTEXT: {
        LONG cch = 0;
        // An invalid index still leaves an empty string in a buffer that has room for it, and the
        // answer is 0.
        if (Valid(i)) CopyText(HostString(ItemText(static_cast<int>(i))), SHORT2FROMMP(mp1), static_cast<char*>(mp2), &cch);
        else if (mp2 && SHORT2FROMMP(mp1)) static_cast<char*>(mp2)[0] = '\0';
        return MRFROMLONG(cch);
    }
    case LM_SETITEMHANDLE:
        if (!Valid(i)) return MRFROMLONG(FALSE);
        SetHandle(static_cast<int>(i), ULONGFROMMP(mp2));
        return MRFROMLONG(TRUE);
    case LM_QUERYITEMHANDLE: return MRFROMLONG(Valid(i) ? static_cast<LONG>(Handle(static_cast<int>(i))) : 0);
    case LM_SEARCHSTRING: return Search(mp1, static_cast<PCSZ>(mp2));
    case LM_SETTOPINDEX: return SetTopIndex(i);
    case LM_QUERYTOPINDEX: return TopIndex();
    case LM_SETITEMHEIGHT:
        itemHeight = std::max<LONG>(1, LONGFROMMP(mp1));
        // The program's height replaces the owner's answer: WM_MEASUREITEM is not sent after this,
        // and an owner-drawn list picks the height up through sizeHint.
        measured = true;
        if (list) list->doItemsLayout();
        return MRFROMLONG(TRUE);
    case CBM_SHOWLIST:
        if (combo) mp1 ? combo->showPopup() : combo->hidePopup();
        return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING: return MRFROMLONG(combo && combo->view()->isVisible());
    case CBM_HILITE: return MRFROMLONG(TRUE);
    case EM_SETTEXTLIMIT:
        if (combo && combo->lineEdit()) SetByteLimit(combo->lineEdit(), SHORT1FROMMP(mp1));
        return MRFROMLONG(TRUE);
    default:
        *handled = false;
        return nullptr;
    }
}

ListCtl* ListOf(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? dynamic_cast<ListCtl*>(w->ctl) : nullptr;
}

LONG MeasuredHeight(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    ListCtl* c = ListOf(hwnd);
    if (w == nullptr || c == nullptr) return 0;
    if (!c->measured && w->owner) {
        // Set before the owner is asked, so a size request arriving during WM_MEASUREITEM does not
        // ask again. Without an owner the flag stays clear and the question is open for later.
        c->measured = true;
        c->itemHeight = SHORT1FROMMR(Send(w->owner, WM_MEASUREITEM, MPFROMSHORT(w->id), MPFROMSHORT(0)));
    }
    return c->itemHeight;
}

void OwnerDrawDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    Window* w = FindWindow(hwnd);
    ListCtl* c = ListOf(hwnd);
    if (w == nullptr || c == nullptr || w->owner == nullptr || c->list == nullptr) {
        QStyledItemDelegate::paint(p, opt, index);
        return;
    }
    LONG height = c->list->viewport()->height();
    QRect r = opt.rect;
    bool selected = (opt.state & QStyle::State_Selected) != 0;
    HPS hps = PsForPainter(p, height);
    OWNERITEM oi{};
    oi.hwnd = hwnd;
    oi.hps = hps;
    oi.fsState = selected;
    oi.fsStateOld = selected;
    // Qt counts y downward and QRect's right and bottom lie inside; the owner gets y upward with
    // exclusive upper edges. In a viewport 100 high, rows 20 to 29 become yBottom 70 and yTop 80.
    oi.rclItem = RECTL{r.left(), height - r.bottom() - 1, r.right() + 1, height - r.top()};
    oi.idItem = index.row();
    oi.hItem = c->Handle(index.row());
    p->save();
    bool drawn = Send(w->owner, WM_DRAWITEM, MPFROMSHORT(w->id), &oi) != nullptr;
    p->restore();
    ReleasePainterPs(hps);
    // A zero answer leaves the item to Qt. Otherwise the owner can clear fsState to show that it
    // drew the selection itself; if it stays set, the rectangle is inverted by an exclusive or
    // with white.
    if (!drawn) {
        QStyledItemDelegate::paint(p, opt, index);
    } else if (oi.fsState && selected) {
        p->save();
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(r, Qt::white);
        p->restore();
    }
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(opt, index);
    LONG h = MeasuredHeight(hwnd);
    if (h > 0) s.setHeight(static_cast<int>(h));
    return s;
}
}  // namespace

QWidget* CreateListBox(Window* w, QWidget* parent) {
    auto* c = new ListCtl;
    w->ctl = c;
    auto* list = new QListWidget(parent);
    c->list = list;
    // SetTopIndex and TopIndex read the scroll bar's value as an item index, which holds only when
    // it scrolls by items.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setSelectionMode((w->style & LS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                           : (w->style & LS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy((w->style & LS_HORZSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (!(w->style & LS_HORZSCROLL)) list->setTextElideMode(Qt::ElideNone);
    // One height serves for all items, as the owner is asked for one only.
    list->setUniformItemSizes(true);
    HWND h = w->handle;
    if (w->style & LS_OWNERDRAW) list->setItemDelegate(new OwnerDrawDelegate(h, list));
    QObject::connect(list, &QListWidget::itemSelectionChanged, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, LN_SELECT); });
    QObject::connect(list, &QListWidget::itemActivated, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, LN_ENTER); });
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, LN_SCROLL); });
    NotifyFocus(w, list, LN_SETFOCUS, LN_KILLFOCUS);
    return list;
}

QWidget* CreateComboBox(Window* w, QWidget* parent) {
    auto* c = new ListCtl;
    w->ctl = c;
    auto* combo = new DropCombo(w->handle, parent);
    c->combo = combo;
    bool editable = !(w->style & CBS_DROPDOWNLIST);
    combo->setEditable(editable);
    // Keeps Qt from adding typed text to the list on Enter; items come in through the insert
    // messages.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    HWND h = w->handle;
    if (editable) {
        SetByteLimit(combo->lineEdit(), 32);
        // Set before editTextChanged is connected, so the initial text sends no CBN_EFCHANGE.
        combo->setEditText(QtString(w->text));
        QObject::connect(combo, &QComboBox::editTextChanged, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, CBN_EFCHANGE); });
        QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, CBN_ENTER); });
    }
    // This fires on every change of the current index, those made by LM_SELECTITEM included.
    QObject::connect(combo, &QComboBox::currentIndexChanged, [h] { if (Window* x = FindWindow(h)) NotifyOwner(x, CBN_LBSELECT); });
    NotifyFocus(w, combo, EN_SETFOCUS, EN_KILLFOCUS);
    return combo;
}

}  // namespace pm
