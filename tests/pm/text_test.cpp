// Texts between the layer's char strings and the controls: UTF-8 names shown as their letters
// and given back as the same bytes (bytes that are not UTF-8 too), typed letters read as UTF-8,
// and byte limits that never split a character.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include "support.h"

using namespace pmtest;

namespace {
enum : USHORT { kEntry = 201, kList = 202, kCombo = 203, kStatic = 204 };

// The first entry is the dialog frame itself, and the others are its controls. SetUp looks for the
// title given here, so both must change together.
const DLGTITEM kItems[] = {
    {WC_FRAME, "Texts", FS_DLGBORDER, 0, 0, 300, 200, 200, FCF_TITLEBAR | FCF_DLGBORDER, nullptr},
    {WC_ENTRYFIELD, nullptr, WS_VISIBLE | ES_MARGIN, 4, 170, 200, 10, kEntry, 0, nullptr},
    {WC_LISTBOX, nullptr, WS_VISIBLE, 4, 60, 140, 100, kList, 0, nullptr},
    {WC_COMBOBOX, nullptr, WS_VISIBLE | CBS_DROPDOWN, 150, 60, 140, 100, kCombo, 0, nullptr},
    {WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_LEFT, 4, 40, 200, 10, kStatic, 0, nullptr},
};
const DLGTEMPLATE kTemplate = {sizeof kItems / sizeof kItems[0], kItems};

// u8"" literals are char8_t in C++20; the layer's strings are char.
std::string Bytes(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Letters typed as a keyboard with them would give them, one key press each.
void Type(QWidget* w, const char8_t* text) {
    // The loop goes by UTF-16 units, so a letter beyond 16 bits would arrive as two key presses;
    // the texts typed here have none.
    for (QChar c : QString::fromUtf8(text)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

struct Name {
    const char* what;
    std::string bytes;
    bool utf8;   // valid UTF-8, shown as its letters
};
// The broken names each break another rule of UTF-8. ED A0 80 would decode to U+D800, C0 AF is a
// two-byte form of 2F, which needs only one, and F4 90 80 80 would be U+110000, one past the last
// code point.
const Name kNames[] = {
    {"umlaut a", Bytes(u8"bild ä.gif"), true},
    {"folder and file", Bytes(u8"C:\\tmp\\ü dir\\grün2.gif"), true},
    {"CJK", Bytes(u8"画像 1.gif"), true},
    {"beyond 16 bits", Bytes(u8"clef 𝄞.tif"), true},
    {"Latin-1 byte", "gr\xFCn.gif", false},
    {"lead byte at the end", "bild \xC3", false},
    {"stray continuation bytes", "a\x80\xBF z", false},
    {"encoded surrogate", "x\xED\xA0\x80y", false},
    {"overlong slash", "\xC0\xAF.gif", false},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false},
};

// Each test gets a fresh dialog, so texts, limits and list items do not carry over from one test
// to the next. WinSendDlgItemMsg reaches the layer's side of a control, while Edit, Combo and top
// give the Qt widgets behind it.
struct Texts : testing::Test {
    HWND dlg = 0;
    QWidget* top = nullptr;
    void SetUp() override {
        dlg = WinCreateDlg(HWND_DESKTOP, 0, WinDefDlgProc, &kTemplate, nullptr);
        ASSERT_NE(dlg, 0u);
        WinShowWindow(dlg, TRUE);
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->windowTitle() == "Texts") top = t;
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override { WinDestroyWindow(dlg); }
    HWND Item(USHORT id) const { return WinWindowFromID(dlg, id); }
    MRESULT Msg(USHORT id, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return WinSendDlgItemMsg(dlg, id, msg, mp1, mp2); }
    // The combo box has a line edit of its own, which is passed over here so that the result
    // belongs to kEntry.
    QLineEdit* Edit() const {
        for (QLineEdit* e : top->findChildren<QLineEdit*>())
            if (qobject_cast<QComboBox*>(e->parentWidget()) == nullptr) return e;
        return nullptr;
    }
    QComboBox* Combo() const { return top->findChild<QComboBox*>(); }
    std::string WindowText(HWND hwnd, LONG cch = 300) {
        // The buffer is filled with '#' and holds no zero, so the end that strlen finds must have
        // been written by the query. The returned length has to agree with it.
        std::vector<char> buf(static_cast<size_t>(cch), '#');
        LONG n = WinQueryWindowText(hwnd, cch, buf.data());
        EXPECT_EQ(n, static_cast<LONG>(strlen(buf.data())));
        return buf.data();
    }
    std::string ItemText(LONG i, SHORT cch = 300) {
        std::vector<char> buf(static_cast<size_t>(cch), '#');
        LONG n = LONGFROMMR(Msg(kList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, cch), buf.data()));
        EXPECT_EQ(n, static_cast<LONG>(strlen(buf.data())));
        return buf.data();
    }
};
}  // namespace

TEST_F(Texts, NamesKeepTheirBytesAndShowTheirLettersInEveryControl) {
    // The longest name has 24 bytes, so with 260 no limit cuts a text in this test.
    Msg(kEntry, EM_SETTEXTLIMIT, MPFROMSHORT(260));
    Msg(kCombo, EM_SETTEXTLIMIT, MPFROMSHORT(260));
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.what);
        const QString shown = QString::fromUtf8(n.bytes);
        for (USHORT id : {kEntry, kCombo, kStatic}) {
            WinSetWindowText(Item(id), n.bytes.c_str());
            EXPECT_EQ(WindowText(Item(id)), n.bytes) << "control " << id;
            EXPECT_EQ(WinQueryWindowTextLength(Item(id)), static_cast<LONG>(n.bytes.size())) << "control " << id;
        }
        // This replaces the title "Texts" by which SetUp found the window; the pointer in top
        // stays good, but a new search by that title would fail.
        WinSetWindowText(dlg, n.bytes.c_str());
        EXPECT_EQ(WindowText(dlg), n.bytes);
        // Emptied for every name, so that the item just inserted has index 0.
        Msg(kList, LM_DELETEALL);
        Msg(kList, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(n.bytes.c_str()));
        EXPECT_EQ(ItemText(0), n.bytes);
        EXPECT_EQ(LONGFROMMR(Msg(kList, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(0))), static_cast<LONG>(n.bytes.size()));
        Msg(kList, LM_SETITEMTEXT, MPFROMSHORT(0), const_cast<char*>(n.bytes.c_str()));
        EXPECT_EQ(ItemText(0), n.bytes);
        // For bytes that are not UTF-8 only the way back is fixed; how they look on the screen is
        // left open.
        if (!n.utf8) continue;
        EXPECT_EQ(Edit()->text(), shown);
        EXPECT_EQ(Combo()->currentText(), shown);
        EXPECT_EQ(top->findChild<QLabel*>()->text(), shown);
        EXPECT_EQ(top->windowTitle(), shown);
        EXPECT_EQ(top->findChild<QListWidget*>()->item(0)->text(), shown);
    }
}

TEST_F(Texts, TypedLettersAreReadAsUtf8) {
    // The key events go straight to the two line edits, so the test does not depend on focus.
    for (QLineEdit* e : {Edit(), Combo()->lineEdit()}) {
        e->clear();
        Type(e, u8"grün2 画.gif");
    }
    EXPECT_EQ(WindowText(Item(kEntry)), Bytes(u8"grün2 画.gif"));
    EXPECT_EQ(WindowText(Item(kCombo)), Bytes(u8"grün2 画.gif"));
}

TEST_F(Texts, TextsCopiedIntoShortBuffersEndAtAWholeCharacter) {
    const std::string text = Bytes(u8"aä画𝄞");   // 1 + 2 + 3 + 4 bytes
    struct Case {
        LONG cch;
        const char8_t* expected;
    };
    // The size counts the closing zero. With 7 there is room for 6 bytes, 1 + 2 + 3, which is
    // "aä画"; with 6 the third letter lacks one byte and goes whole; 10 leaves 9, one short of the
    // 10 that the full text needs.
    const Case cases[] = {{1, u8""}, {2, u8"a"}, {3, u8"a"}, {4, u8"aä"}, {6, u8"aä"}, {7, u8"aä画"},
                          {10, u8"aä画"}, {11, u8"aä画𝄞"}, {40, u8"aä画𝄞"}};
    WinSetWindowText(Item(kEntry), text.c_str());
    WinSetWindowText(dlg, text.c_str());
    Msg(kList, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(text.c_str()));
    for (const Case& c : cases) {
        EXPECT_EQ(WindowText(Item(kEntry), c.cch), Bytes(c.expected)) << "entry field, " << c.cch << " bytes";
        EXPECT_EQ(WindowText(dlg, c.cch), Bytes(c.expected)) << "title, " << c.cch << " bytes";
        EXPECT_EQ(ItemText(0, static_cast<SHORT>(c.cch)), Bytes(c.expected)) << "list item, " << c.cch << " bytes";
    }
    // Bytes that are not UTF-8 are cut anywhere: each is a character of its own.
    WinSetWindowText(Item(kEntry), "\xFC\xFC\xFC");
    EXPECT_EQ(WindowText(Item(kEntry), 3), "\xFC\xFC");
}

// The program copies entry fields into buffers of the size it set as their limit.
TEST_F(Texts, TextLimitsCountBytesAndDropWholeCharacters) {
    for (USHORT id : {kEntry, kCombo}) {
        SCOPED_TRACE(id);
        QLineEdit* edit = id == kEntry ? Edit() : Combo()->lineEdit();
        // Five bytes: "abcä" is 3 + 2 and fits, "abcdä" is 4 + 2 and loses its last letter, and of
        // six single FC bytes five remain.
        Msg(id, EM_SETTEXTLIMIT, MPFROMSHORT(5));
        WinSetWindowText(Item(id), Bytes(u8"abcä").c_str());
        EXPECT_EQ(WindowText(Item(id)), Bytes(u8"abcä")) << "exactly the limit";
        WinSetWindowText(Item(id), Bytes(u8"abcdä").c_str());
        EXPECT_EQ(WindowText(Item(id)), "abcd") << "a character that would pass the limit goes whole";
        WinSetWindowText(Item(id), "\xFC\xFC\xFC\xFC\xFC\xFC");
        EXPECT_EQ(WindowText(Item(id)), "\xFC\xFC\xFC\xFC\xFC");

        edit->clear();
        // Two ä take 4 bytes and the ü would make 6, so it is refused. The x typed next still fits
        // as the fifth byte, which shows that a refused letter does not close the field.
        Type(edit, u8"ääü");
        EXPECT_EQ(WindowText(Item(id)), Bytes(u8"ää")) << "typing stops at the limit";
        Type(edit, u8"x");
        EXPECT_EQ(WindowText(Item(id)), Bytes(u8"ääx"));
        // Qt counts letters here, not bytes: position 1 is behind the first ä. The field is full,
        // so the ö must change neither the text nor the cursor.
        edit->setCursorPosition(1);
        Type(edit, u8"ö");
        EXPECT_EQ(WindowText(Item(id)), Bytes(u8"ääx")) << "nothing typed in the middle pushes text out";
        EXPECT_EQ(edit->cursorPosition(), 1);
        // The first ä takes 2 of the 3 bytes and the second would end at 4, so one is left.
        Msg(id, EM_SETTEXTLIMIT, MPFROMSHORT(3));
        EXPECT_EQ(WindowText(Item(id)), Bytes(u8"ä")) << "a lower limit cuts the text at a character";
        Msg(id, EM_SETTEXTLIMIT, MPFROMSHORT(32));
        WinSetWindowText(Item(id), std::string(40, 'a').c_str());
        EXPECT_EQ(WindowText(Item(id)).size(), 32u);
    }
}

TEST_F(Texts, SelectionOffsetsCountBytes) {
    WinSetWindowText(Item(kEntry), Bytes(u8"äb画c").c_str());   // bytes 0-2, 2, 3-5, 6
    struct Case {
        USHORT first, last;
        const char8_t* selected;
        USHORT queriedFirst, queriedLast;
    };
    // The text has 2 + 1 + 3 + 1 = 7 bytes, so 0x7FFF is cut to 7, and 6 before 2 is put in order.
    // Offset 1 lies in the ä and moves on to 2, offset 4 lies in the 画 and moves on to 6: both go
    // to the end of their character.
    const Case cases[] = {{2, 6, u8"b画", 2, 6}, {0, 0x7FFF, u8"äb画c", 0, 7}, {6, 2, u8"b画", 2, 6},
                          {1, 4, u8"b画", 2, 6}};   // offsets inside a character take it whole
    for (const Case& c : cases) {
        Msg(kEntry, EM_SETSEL, MPFROM2SHORT(c.first, c.last));
        EXPECT_EQ(Edit()->selectedText(), QString::fromUtf8(c.selected)) << c.first << "-" << c.last;
        EXPECT_EQ(LONGFROMMR(Msg(kEntry, EM_QUERYSEL)), LONGFROMMR(MRFROM2SHORT(c.queriedFirst, c.queriedLast)));
    }
}

TEST_F(Texts, SortedInsertionsKeepAsciiOrderAndPlaceOtherLettersAfterIt) {
    const char8_t* texts[] = {u8"Zebra", u8"äpfel", u8"apfel", u8"Öl", u8"bild", u8"Apfel 2"};
    for (const char8_t* t : texts) Msg(kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>(Bytes(t).c_str()));
    std::vector<std::string> order;
    for (LONG i = 0; i < LONGFROMMR(Msg(kList, LM_QUERYITEMCOUNT)); ++i) order.push_back(ItemText(i));
    // ASCII letters compare without regard to case, otherwise "Apfel 2" and "Zebra" would stand
    // before "apfel". The other two follow in the order of their bytes, C3 96 for Ö before C3 A4
    // for ä.
    EXPECT_EQ(order, (std::vector<std::string>{"apfel", "Apfel 2", "bild", "Zebra", Bytes(u8"Öl"), Bytes(u8"äpfel")}));
    EXPECT_EQ(LONGFROMMR(Msg(kList, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), const_cast<char*>(Bytes(u8"ÄPF").c_str()))), 5)
        << "a search regardless of case knows the letters' cases";
}

TEST_F(Texts, MessageBoxesAndDrawnTextsShowTheLetters) {
    QString title, text;
    // Set up first because WinMessageBox returns only after the box is closed. The callback runs
    // meanwhile, so it may hold title and text by reference, and its Return key is what ends the
    // box.
    WhenModal([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            title = box->windowTitle();
            text = box->text();
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
    });
    WinMessageBox(HWND_DESKTOP, dlg, Bytes(u8"Datei grün.gif nicht gefunden.").c_str(), Bytes(u8"Lumivane – Fehler").c_str(), 0, MB_OK);
    EXPECT_EQ(text, QString::fromUtf8(u8"Datei grün.gif nicht gefunden."));
    EXPECT_EQ(title, QString::fromUtf8(u8"Lumivane – Fehler"));

    MemoryPs mem(200, 40);
    const std::string word = Bytes(u8"grün");
    POINTL box[5];   // the corners and the point where the next text goes on
    ASSERT_TRUE(GpiQueryTextBox(mem.ps, static_cast<LONG>(word.size()), word.c_str(), 5, box));
    // The length passed is 5 bytes for 4 letters. Point 4 must lie where Qt's own width for the
    // four letters ends; taking each byte as a letter would measure five.
    EXPECT_EQ(box[4].x, QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromUtf8(u8"grün")));
}
