// The save-as dialog through UM_SETDATA and UM_QUERYDATA, as the main window runs it: loaded
// once, reused for every run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <cstring>
#include <set>
#include <string>

#include "imagelib/morlane2.h"
#include "resources/ids.h"
#include "support.h"

namespace {
struct SaveAs : LoadedDialog<SaveAsDlgProc, DLG_SAVEAS> {
    void Load(LONG idFormat, const char* path) {
        SAVEASDATA sd{idFormat, ""};
        std::strcpy(sd.szFileName, path);
        WinSendMsg(dlg, UM_SETDATA, &sd, nullptr);
    }
    SAVEASDATA Query() {
        SAVEASDATA sd{-1, "untouched"};
        WinSendMsg(dlg, UM_QUERYDATA, &sd, nullptr);
        return sd;
    }
    std::string Text(ULONG id) {
        char buf[300];
        WinQueryDlgItemText(dlg, id, sizeof buf, buf);
        return buf;
    }
    HWND Formats() { return WinWindowFromID(dlg, IDC_SAVEAS_FORMAT); }
    // The selected item's handle holds the format identifier; tests compare that and not the
    // index, which depends on the sort order. Returns -1 when nothing is selected.
    LONG SelectedHandle() {
        LONG i = LONGFROMMR(WinSendMsg(Formats(), LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
        return i == LIT_NONE ? -1 : LONGFROMMR(WinSendMsg(Formats(), LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr));
    }
    // Relies on the combo box and the PM messages numbering the items alike. Picking the format
    // that is already current changes nothing, since Qt signals only a change of index.
    void PickFormat(LONG idFormat) {   // as the user does: the box's current item changes
        auto* combo = qobject_cast<QComboBox*>(WidgetOf(Formats()));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            if (LONGFROMMR(WinSendMsg(Formats(), LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr)) == idFormat)
                combo->setCurrentIndex(i);
    }
};
}  // namespace

TEST_F(SaveAs, OffersTheWritableFormatsSortedWithTheirIdentifiers) {
    HWND box = Formats();
    LONG c = LONGFROMMR(WinSendMsg(box, LM_QUERYITEMCOUNT, nullptr, nullptr));
    ASSERT_EQ(c, 6);
    std::set<LONG> ids;
    // Starts empty so that the first item passes; the strict comparison after it also fails on two
    // equal descriptions.
    std::string previous;
    for (LONG i = 0; i < c; ++i) {
        char text[64];
        WinSendMsg(box, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), text);
        LONG id = LONGFROMMR(WinSendMsg(box, LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr));
        char description[64];
        // The description is looked up by the item's handle, so a match proves that text and
        // identifier stayed together through the sorting.
        GETFORMATDESCRIPTION(static_cast<ULONG>(id), nullptr, nullptr, description);
        EXPECT_STREQ(text, description);
        EXPECT_LT(previous, text);
        previous = text;
        ids.insert(id);
    }
    EXPECT_EQ(ids, (std::set<LONG>{FMT_OS2BMP1, FMT_OS2BMP2, FMT_WINBMP, FMT_GIF, FMT_PCX, FMT_TIFF}));
    HWND list = WinCreateWindow(main->frame, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 100, 100, main->frame, HWND_TOP, 77,
                                nullptr, nullptr);
    FILLFORMATLIST(list, FF_IMPORT);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 9);
    // The same list is filled again so that its nine items are there to be removed; a flag of 0
    // selects no format.
    FILLFORMATLIST(list, 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 0) << "emptied, nothing added";
    WinDestroyWindow(list);
}

TEST_F(SaveAs, LoadingSplitsThePathAndSelectsTheFormat) {
    struct Case {
        LONG idFormat;
        const char* path;
        const char* directory;
        const char* name;
        LONG selected;
    } cases[] = {
        {FMT_GIF, "C:\\PICS\\CAT.GIF", "C:\\PICS", "CAT.GIF", FMT_GIF},
        {FMT_TIFF, "C:\\CAT.TIF", "C:\\", "CAT.TIF", FMT_TIFF},
        {FMT_MAC, "D:\\OLD\\PAINT.MAC", "D:\\OLD", "PAINT.MAC", FMT_OS2BMP1},
        {0, "C:\\WORK\\*", "C:\\WORK", "*", FMT_OS2BMP1},
    };
    for (const Case& c : cases) {
        Load(c.idFormat, c.path);
        EXPECT_EQ(Text(IDC_SAVEAS_DIRECTORY), c.directory) << c.path;
        EXPECT_EQ(Text(IDC_SAVEAS_NAME), c.name) << c.path << ": selecting while loading keeps the extension";
        EXPECT_EQ(SelectedHandle(), c.selected) << c.path;
    }
}

TEST_F(SaveAs, PickingAFormatChangesTheExtension) {
    // Only the part after the last dot is replaced, so A.B.C becomes A.B.TIF; a name without a dot
    // gets the extension added, and a mask keeps its star.
    struct Case {
        const char* name;
        LONG idFormat;
        const char* expected;
    } cases[] = {
        {"PICTURE.BMP", FMT_TIFF, "PICTURE.TIF"},
        {"PICTURE", FMT_TIFF, "PICTURE.TIF"},
        {"A.B.C", FMT_TIFF, "A.B.TIF"},
        {"CAT.TIF", FMT_PCX, "CAT.PCX"},
        {"*.TIF", FMT_GIF, "*.GIF"},
    };
    for (const Case& c : cases) {
        // FMT_OS2BMP2 is none of the formats picked in the table, so each pick is a real change.
        Load(FMT_OS2BMP2, (std::string("C:\\PICS\\") + c.name).c_str());
        PickFormat(c.idFormat);
        EXPECT_EQ(Text(IDC_SAVEAS_NAME), c.expected) << c.name;
    }
}

TEST_F(SaveAs, SaveAndListComposeThePath) {
    struct Case {
        const char* path;
        USHORT button;
        const char* typed;
        LONG idFormat;
        const char* expected;
    } cases[] = {
        {"C:\\PICS\\CAT.GIF", DID_OK, nullptr, FMT_GIF, "C:\\PICS\\CAT.GIF"},
        {"C:\\CAT.GIF", DID_OK, "DOG.GIF", FMT_GIF, "C:\\DOG.GIF"},
        {"C:\\PICS\\CAT.GIF", DID_LIST, "*.PCX", FMT_PCX, "C:\\PICS\\*.PCX"},
    };
    for (const Case& c : cases) {
        Load(FMT_GIF, c.path);
        PickFormat(c.idFormat);
        // Typed after the pick, which would otherwise rewrite the extension of the typed name.
        if (c.typed) WinSetDlgItemText(dlg, IDC_SAVEAS_NAME, c.typed);
        PostCommand(dlg, c.button);
        // This dialog returns the button's identifier, so the caller can tell saving from listing.
        EXPECT_EQ(RunDialog(dlg), c.button) << c.path;
        SAVEASDATA sd = Query();
        EXPECT_EQ(sd.idFormat, c.idFormat);
        EXPECT_STREQ(sd.szFileName, c.expected);
    }
}

TEST_F(SaveAs, RefusesEmptyAndIllegalNamesAndStaysOpen) {
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {
        {"", "No file name/mask specified."},
        {"A<B", "Illegal character(s) in file name/mask."},
        {"A|B", "Illegal character(s) in file name/mask."},
        {"A:B", "Illegal character(s) in file name/mask."},
        {"A\"B", "Illegal character(s) in file name/mask."},
        {"A/B", "Illegal character(s) in file name/mask."},
        {"A\\B", "Illegal character(s) in file name/mask."},
        {"A>B", "Illegal character(s) in file name/mask."},
    };
    for (const Case& c : cases) {
        Load(FMT_GIF, "C:\\PICS\\CAT.GIF");
        WinSetDlgItemText(dlg, IDC_SAVEAS_NAME, c.typed);
        SeenBox seen;
        // Armed before the dialog runs. The cancel is what ends the run: the refused name leaves
        // the dialog open, and without it RunDialog would not return.
        AnswerNextMessageBox(&seen, [] { PostCommand(dlg, DID_CANCEL); });
        PostCommand(dlg, DID_OK);
        EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(DID_CANCEL)) << "the dialog stayed until cancelled";
        EXPECT_EQ(seen.text, c.message) << c.typed;
        EXPECT_EQ(seen.title, "Lumivane");
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_STREQ(Query().szFileName, "C:\\PICS\\CAT.GIF") << "the record keeps the loaded path";
    }
}

TEST_F(SaveAs, EscapeClosesLikeCancel) {
    Load(FMT_GIF, "C:\\PICS\\CAT.GIF");
    bool pressed = false;
    WhenRunning([&] {
        QWidget* focus = QApplication::focusWidget();
        // Escape goes to the focused control, as from the keyboard, and must close the dialog from
        // there.
        QTest::keyClick(focus ? focus : WidgetOf(dlg), Qt::Key_Escape);
        pressed = true;
    });
    EXPECT_EQ(RunDialog(dlg), static_cast<ULONG>(DID_CANCEL));
    // Rules out that the dialog ended before the key was sent.
    EXPECT_TRUE(pressed);
}

TEST_F(SaveAs, ShownCentredOnItsOwnerWithTheFocusOnTheName) {
    Load(FMT_GIF, "C:\\PICS\\CAT.GIF");
    SWP owner{}, swp{};
    HWND focus = 0;
    WhenRunning([&] {
        WinQueryWindowPos(main->frame, &owner);
        WinQueryWindowPos(dlg, &swp);
        Pump();
        focus = WindowFocus(dlg);
        PostCommand(dlg, DID_CANCEL);
    });
    RunDialog(dlg);
    POINTL ptl{0, 0};
    // The client's own position is relative to the frame, so its origin is mapped to the desktop
    // to compare with the dialog's; only its size is taken from WinQueryWindowPos.
    WinMapWindowPoints(main->client, HWND_DESKTOP, &ptl, 1);
    SWP client{};
    WinQueryWindowPos(main->client, &client);
    EXPECT_EQ(swp.x, ptl.x + (client.cx - swp.cx) / 2);
    EXPECT_EQ(swp.y, ptl.y + (client.cy - swp.cy) / 2);
    EXPECT_EQ(focus, WinWindowFromID(dlg, IDC_SAVEAS_NAME));
}
