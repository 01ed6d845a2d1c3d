// Controls driven by their messages and reporting to their owner with WM_CONTROL (or
// WM_COMMAND and WM_HELP for push buttons); owner drawing of list items, slider ribbons
// and value set items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <sys/stat.h>

#include "support.h"

using namespace pmtest;

namespace {
// Each test gets a fresh dialog holding one or more controls of each kind, drives them with
// messages through Msg and L, and checks both their answers and what their owner was told.
// DialogProc is that owner: it stores notifications, commands, help requests and drawing requests
// in the vectors at namespace level, which SetUp empties once the dialog is shown. Notifications
// can be checked as soon as a sent message returns, but commands and help are posted and need
// PumpUntil first. Owner drawing is checked after ReadWindow has had the control painted.
enum : USHORT { kList = 101, kMulti = 102, kCombo = 103, kDropDown = 104, kEntry = 105, kRadio1 = 111, kRadio2, kRadio3,
                kRadio4, kCheck = 120, kPlainCheck = 121, kPush = 130, kHelp = 131, kSlider = 140, kSpin = 141,
                kValues = 150, kOwnerList = 160 };

// 101 increments give the positions 0 to 100.
const SLDCDATA kSliderData = {sizeof(SLDCDATA), 101, 0, 0, 0};
// Two rows of eight columns.
const VSCDATA kValueData = {sizeof(VSCDATA), 2, 8};
// The frame comes first, then its children. WS_GROUP starts a new group, so the radio buttons form
// two pairs, kRadio1 with kRadio2 and kRadio3 with kRadio4, and the check box at kCheck ends the
// second pair.
const DLGTITEM kItems[] = {
    {WC_FRAME, "Controls", FS_DLGBORDER, 0, 0, 400, 300, 77, FCF_TITLEBAR | FCF_DLGBORDER, nullptr},
    {WC_LISTBOX, nullptr, WS_VISIBLE | WS_TABSTOP, 4, 200, 80, 60, kList, 0, nullptr},
    {WC_LISTBOX, nullptr, WS_VISIBLE | LS_MULTIPLESEL, 90, 200, 80, 60, kMulti, 0, nullptr},
    {WC_COMBOBOX, nullptr, WS_VISIBLE | CBS_DROPDOWNLIST, 180, 200, 80, 60, kCombo, 0, nullptr},
    {WC_COMBOBOX, nullptr, WS_VISIBLE | CBS_DROPDOWN, 270, 200, 80, 60, kDropDown, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, WS_VISIBLE | ES_MARGIN, 4, 180, 100, 10, kEntry, 0, nullptr},
    {WC_BUTTON, "Standard", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 4, 160, 60, 10, kRadio1, 0, nullptr},
    {WC_BUTTON, "Alternative", WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 150, 60, 10, kRadio2, 0, nullptr},
    {WC_BUTTON, "Full path", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 70, 160, 60, 10, kRadio3, 0, nullptr},
    {WC_BUTTON, "No name", WS_VISIBLE | BS_AUTORADIOBUTTON, 70, 150, 60, 10, kRadio4, 0, nullptr},
    {WC_BUTTON, "Sharpen", WS_VISIBLE | WS_GROUP | BS_AUTOCHECKBOX, 140, 160, 60, 10, kCheck, 0, nullptr},
    {WC_BUTTON, "Plain", WS_VISIBLE | BS_CHECKBOX, 140, 150, 60, 10, kPlainCheck, 0, nullptr},
    {WC_BUTTON, "~Go", WS_VISIBLE | BS_PUSHBUTTON, 210, 150, 40, 14, kPush, 0, nullptr},
    {WC_BUTTON, "~Help", WS_VISIBLE | BS_PUSHBUTTON | BS_HELP, 260, 150, 40, 14, kHelp, 0, nullptr},
    {WC_SLIDER, nullptr, WS_VISIBLE | SLS_HORIZONTAL | SLS_RIBBONSTRIP | SLS_OWNERDRAW, 4, 110, 200, 30, kSlider, 0, &kSliderData},
    {WC_SPINBUTTON, nullptr, WS_VISIBLE | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | SPBS_FASTSPIN, 210, 120, 50, 12, kSpin, 0, nullptr},
    {WC_VALUESET, nullptr, WS_VISIBLE | VS_COLORINDEX | VS_ITEMBORDER, 4, 40, 160, 60, kValues, 0, &kValueData},
    {WC_LISTBOX, nullptr, WS_VISIBLE | LS_OWNERDRAW, 200, 20, 80, 80, kOwnerList, 0, nullptr},
};
const DLGTEMPLATE kTemplate = {sizeof kItems / sizeof kItems[0], kItems};

std::vector<std::pair<USHORT, USHORT>> notes;   // (id, code) of WM_CONTROL
std::vector<OWNERITEM> drawn;
// A command is kept with its id in the low 16 bits and its source in the high 16 bits.
std::vector<ULONG> commands, helps;

MRESULT DialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTROL: notes.emplace_back(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return nullptr;
    // Commands and help stop here. Passed on to WinDefDlgProc, a command would dismiss the dialog
    // in the middle of a test.
    case WM_COMMAND: commands.push_back(SHORT1FROMMP(mp1) | (static_cast<ULONG>(SHORT1FROMMP(mp2)) << 16)); return nullptr;
    case WM_HELP: helps.push_back(SHORT1FROMMP(mp1)); return nullptr;
    // Every owner-drawn item is to be 20 pels high; the owner-drawn list test checks for this
    // number.
    case WM_MEASUREITEM: return MRFROM2SHORT(20, 0);
    case WM_DRAWITEM: {
        auto* oi = static_cast<POWNERITEM>(mp2);
        // The item is copied before its state fields are cleared, so the tests see it as the
        // control sent it.
        drawn.push_back(*oi);
        WinFillRect(oi->hps, &oi->rclItem, CLR_RED);
        // Clearing both states tells the control that no highlighting is left for it to do, and
        // TRUE that the item has been drawn. The red fill therefore stays as it is for the pixel
        // checks.
        oi->fsState = oi->fsStateOld = FALSE;
        return MRFROMLONG(TRUE);
    }
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

struct Controls : testing::Test {
    HWND dlg = 0;
    void SetUp() override {
        dlg = WinCreateDlg(HWND_DESKTOP, 0, DialogProc, &kTemplate, nullptr);
        ASSERT_NE(dlg, 0u);
        WinShowWindow(dlg, TRUE);
        // Creating and showing the dialog can already cause notifications and drawing, so the
        // records are emptied only now.
        notes.clear();
        drawn.clear();
        commands.clear();
        helps.clear();
    }
    void TearDown() override { WinDestroyWindow(dlg); }
    MRESULT Msg(USHORT id, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return WinSendDlgItemMsg(dlg, id, msg, mp1, mp2); }
    LONG L(USHORT id, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) { return LONGFROMMR(Msg(id, msg, mp1, mp2)); }
    // Finds the Qt widget behind one of the two combination boxes, for actions that have no
    // message here. It tells them apart by whether they can be edited: kDropDown gives the
    // editable one, and another id gives the plain list. The result is null if no visible window
    // has the dialog's title.
    QWidget* WidgetOfItem(USHORT id) {
        QWidget* top = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->windowTitle() == "Controls") top = t;
        for (QComboBox* c : top ? top->findChildren<QComboBox*>() : QList<QComboBox*>())
            if (c->isEditable() == (id == kDropDown)) return c;
        return nullptr;
    }
    // Looks through everything noted since the records were last emptied, so a test that needs a
    // fresh notification has to clear notes first.
    bool Noted(USHORT id, USHORT code) { return std::find(notes.begin(), notes.end(), std::make_pair(id, code)) != notes.end(); }
    std::string ItemText(USHORT id, LONG i) {
        char buf[64];
        // The buffer size goes along with the index, so texts here must fit in 64 bytes with their
        // terminating zero.
        Msg(id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
        return buf;
    }
};
}  // namespace

TEST_F(Controls, LeavesAPictureOfTheControls) {
    for (const char* t : {"GIF", "BMP", "TIFF"}) Msg(kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>(t));
    Msg(kSlider, SLM_SETSCALETEXT, MPFROMSHORT(10), const_cast<char*>("0%"));
    Msg(kSlider, SLM_SETSCALETEXT, MPFROMSHORT(90), const_cast<char*>("100%"));
    Msg(kSlider, SLM_ADDDETENT, MPFROMSHORT(30));
    Msg(kSlider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMSHORT(59));
    // The sixteen cells get the colour indices 0 to 15 row by row: row 2, column 3 gets 1 * 8 + 2
    // = 10.
    for (USHORT r = 1; r <= 2; ++r)
        for (USHORT c = 1; c <= 8; ++c) Msg(kValues, VM_SETITEM, MPFROM2SHORT(r, c), MPFROMLONG((r - 1) * 8 + (c - 1)));
    WinSetDlgItemText(dlg, kEntry, "PICTURE.BMP");
    WinCheckButton(dlg, kRadio1, 1);
    WinCheckButton(dlg, kRadio4, 1);
    std::string dir = PM_SCREENSHOT_DIR;
    // The result is not checked, since the folder may be there from an earlier run; a folder that
    // is really missing shows when the image is saved.
    mkdir(dir.c_str(), 0755);
    EXPECT_TRUE(PmSaveWindowImage(dlg, (dir + "/pm_controls.png").c_str()));
}

TEST_F(Controls, ListBoxSortsInsertionsKeepsHandlesAndReportsSelection) {
    const char* texts[] = {"TIFF", "GIF", "bmp OS/2 1.x", "PCX", "Bmp Windows"};
    for (ULONG i = 0; i < 5; ++i) {
        LONG at = L(kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>(texts[i]));
        // The handle is tied to the place the insertion returned, and has to move along when later
        // texts are sorted in before it.
        Msg(kList, LM_SETITEMHANDLE, MPFROMSHORT(at), MPFROMLONG(i + 1));
    }
    std::vector<std::string> order;
    for (LONG i = 0; i < L(kList, LM_QUERYITEMCOUNT); ++i) order.push_back(ItemText(kList, i));
    // Sorting ignores case: the two texts beginning with "bmp" are ordered by the O and the W that
    // follow.
    EXPECT_EQ(order, (std::vector<std::string>{"bmp OS/2 1.x", "Bmp Windows", "GIF", "PCX", "TIFF"}));
    // TIFF went in first with handle 1 and was pushed to the last place, 4; GIF has handle 2 and
    // ends at 2.
    EXPECT_EQ(L(kList, LM_QUERYITEMHANDLE, MPFROMSHORT(4)), 1);
    EXPECT_EQ(L(kList, LM_QUERYITEMHANDLE, MPFROMSHORT(2)), 2);
    EXPECT_EQ(L(kList, LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), const_cast<char*>("pcx")), 3);
    // The prefix search passes over "bmp OS/2 1.x" at 0 and stops at "Bmp Windows".
    EXPECT_EQ(L(kList, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, LIT_FIRST), const_cast<char*>("BMP W")), 1);
    EXPECT_EQ(L(kList, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, LIT_FIRST), const_cast<char*>("pcx")), LIT_NONE);

    EXPECT_EQ(L(kList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), LIT_NONE);
    Msg(kList, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
    EXPECT_TRUE(Noted(kList, LN_SELECT)) << "a selection made by the program is reported too";
    EXPECT_EQ(L(kList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), 2);
    // Deleting returns the number of items left, 4 of 5, so index 9 below lies past the end.
    EXPECT_EQ(L(kList, LM_DELETEITEM, MPFROMSHORT(0)), 4);
    EXPECT_EQ(L(kList, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(9)), LIT_ERROR);
    Msg(kList, LM_DELETEALL);
    EXPECT_EQ(L(kList, LM_QUERYITEMCOUNT), 0);
}

// Items inserted several at a time go where asked in the given order, and a list that they
// leave out of order is no longer searched by halves for a sorted insertion.
TEST_F(Controls, SeveralItemsAtOnceGoWhereAskedAndKeepSortedInsertionRight) {
    auto items = [&] {
        std::vector<std::string> order;
        for (LONG i = 0; i < L(kList, LM_QUERYITEMCOUNT); ++i) order.push_back(ItemText(kList, i));
        return order;
    };
    PSZ apszEnd[] = {const_cast<PSZ>("b"), const_cast<PSZ>("d"), const_cast<PSZ>("f")};
    // The first two fields are the place to insert at and the number of texts.
    LBOXINFO atEnd{LIT_END, 3, 0, 0};
    EXPECT_EQ(L(kList, LM_INSERTMULTITEMS, &atEnd, apszEnd), 3);
    PSZ apszFront[] = {const_cast<PSZ>("a")};
    LBOXINFO atFront{0, 1, 0, 0};
    EXPECT_EQ(L(kList, LM_INSERTMULTITEMS, &atFront, apszFront), 1);
    // Without regard to case, "C" belongs between "b" and "d".
    L(kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>("C"));
    EXPECT_EQ(items(), (std::vector<std::string>{"a", "b", "C", "d", "f"}));

    PSZ apszOutOfOrder[] = {const_cast<PSZ>("z"), const_cast<PSZ>("e")};
    // Both texts go in at index 1 in the given order, which leaves a, z, e, b, C, d, f.
    LBOXINFO inMiddle{1, 2, 0, 0};
    EXPECT_EQ(L(kList, LM_INSERTMULTITEMS, &inMiddle, apszOutOfOrder), 2);
    EXPECT_EQ(items(), (std::vector<std::string>{"a", "z", "e", "b", "C", "d", "f"}));
    L(kList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>("c"));
    // From the start, the first text greater than "c" is "z" at 1. A search by halves would look
    // at "b" in the middle first, go right, and end beside "C" at 4 or 5.
    EXPECT_EQ(ItemText(kList, 1), "c") << "an unordered list is searched from its start, not by halves";
}

TEST_F(Controls, TopIndexCanBeSetOnlyWhenTheListCanScrollThatFar) {
    // Counting the rows a list shows: append lines until line 1 can be made the top one.
    LONG rows = 0;
    for (LONG i = 0; i < 100; ++i) {
        Msg(kList, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(""));
        if (Msg(kList, LM_SETTOPINDEX, MPFROMSHORT(1))) {
            rows = i;
            break;
        }
    }
    SWP swp;
    WinQueryWindowPos(WinWindowFromID(dlg, kList), &swp);
    // If no attempt succeeded within 100 lines, rows is still 0 and fails here.
    EXPECT_GE(rows, 2);
    EXPECT_LE(rows, swp.cy / 10) << "rows are at least 10 pels high";
    EXPECT_EQ(L(kList, LM_QUERYTOPINDEX), 1);
    Msg(kList, LM_DELETEALL);
    // Exactly as many lines as fit, so there is nothing to scroll.
    for (LONG i = 0; i < rows; ++i) Msg(kList, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(""));
    EXPECT_FALSE(Msg(kList, LM_SETTOPINDEX, MPFROMSHORT(1))) << "all lines are in view already";
    EXPECT_EQ(L(kList, LM_QUERYTOPINDEX), 0);
}

TEST_F(Controls, MultipleSelectionIsQueriedOneAfterAnother) {
    for (int i = 0; i < 5; ++i) Msg(kMulti, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>("x"));
    Msg(kMulti, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    Msg(kMulti, LM_SELECTITEM, MPFROMSHORT(3), MPFROMSHORT(TRUE));
    std::vector<LONG> selected;
    // Each query goes on after the index it is given, so the last hit is passed back in until
    // LIT_NONE ends the walk.
    for (LONG i = L(kMulti, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)); i != LIT_NONE;
         i = L(kMulti, LM_QUERYSELECTION, MPFROMSHORT(i)))
        selected.push_back(i);
    EXPECT_EQ(selected, (std::vector<LONG>{1, 3}));
    Msg(kMulti, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(FALSE));
    EXPECT_EQ(L(kMulti, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST)), 3);
}

TEST_F(Controls, CombinationBoxesShareTheListMessagesAndReportChanges) {
    for (const char* t : {"GIF", "BMP"}) Msg(kCombo, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), const_cast<char*>(t));
    // The texts were sorted to BMP, GIF, so index 1 is GIF.
    Msg(kCombo, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_TRUE(Noted(kCombo, CBN_LBSELECT));
    char buf[16];
    WinQueryDlgItemText(dlg, kCombo, sizeof buf, buf);
    EXPECT_STREQ(buf, "GIF");
    WinSetDlgItemText(dlg, kDropDown, "*.BMP");
    EXPECT_TRUE(Noted(kDropDown, CBN_EFCHANGE));
    WinQueryDlgItemText(dlg, kDropDown, sizeof buf, buf);
    EXPECT_STREQ(buf, "*.BMP");

    // Dropping the list down tells the owner first, so that it can fill the list.
    auto* combo = qobject_cast<QComboBox*>(WidgetOfItem(kCombo));
    ASSERT_NE(combo, nullptr);
    // Emptied so that the notification found below can only come from opening the list.
    notes.clear();
    combo->showPopup();
    EXPECT_TRUE(Noted(kCombo, CBN_SHOWLIST));
    // The list is closed again before TearDown destroys the dialog.
    combo->hidePopup();
}

TEST_F(Controls, EntryFieldKeepsItsLimitAndReportsChanges) {
    std::string longText(40, 'a');
    WinSetDlgItemText(dlg, kEntry, longText.c_str());
    char buf[300];
    // Of the 40 characters set, 32 are kept.
    EXPECT_EQ(WinQueryDlgItemText(dlg, kEntry, sizeof buf, buf), 32u) << "32 characters unless the limit is set";
    EXPECT_TRUE(Noted(kEntry, EN_CHANGE));
    EXPECT_TRUE(Msg(kEntry, EM_QUERYCHANGED));
    // Asking resets the mark, so the second question in a row is answered with no.
    EXPECT_FALSE(Msg(kEntry, EM_QUERYCHANGED));
    Msg(kEntry, EM_SETTEXTLIMIT, MPFROMSHORT(256));
    std::string name(256, 'b');
    WinSetDlgItemText(dlg, kEntry, name.c_str());
    // The new limit lets all 256 characters in, and the buffer of 300 has room for them and the
    // terminating zero.
    EXPECT_EQ(WinQueryDlgItemText(dlg, kEntry, sizeof buf, buf), 256u);
}

TEST_F(Controls, AutomaticRadioButtonsChangeOnlyTheirOwnGroup) {
    // Both groups start with a checked button, so that a click reaching into the other group would
    // be noticed.
    WinCheckButton(dlg, kRadio1, 1);
    WinCheckButton(dlg, kRadio3, 1);
    Msg(kRadio2, BM_CLICK);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kRadio1), 0);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kRadio2), 1);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kRadio3), 1) << "the other group keeps its choice";
    // The index counts from 0 within the group of the button asked: kRadio2 is 1, although kRadio1
    // received the message.
    EXPECT_EQ(L(kRadio1, BM_QUERYCHECKINDEX), 1);
    EXPECT_TRUE(Noted(kRadio2, BN_CLICKED));
    Msg(kRadio2, BM_CLICK);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kRadio2), 1) << "clicking the checked button keeps it checked";

    Msg(kCheck, BM_CLICK);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kCheck), 1);
    Msg(kCheck, BM_CLICK);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kCheck), 0);
    Msg(kPlainCheck, BM_CLICK);
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, kPlainCheck), 0) << "a plain check box waits for its owner";
    EXPECT_TRUE(Noted(kPlainCheck, BN_CLICKED));
}

TEST_F(Controls, PushButtonsPostCommandsAndHelpButtonsPostHelp) {
    Msg(kPush, BM_CLICK);
    Msg(kHelp, BM_CLICK);
    // Both messages are posted, so they arrive only while the message loop runs.
    ASSERT_TRUE(PumpUntil([] { return !commands.empty() && !helps.empty(); }));
    // The whole list is compared, so a second command from the one click would fail too, as would
    // the help button sending a command.
    EXPECT_EQ(commands, (std::vector<ULONG>{kPush | (CMDSRC_PUSHBUTTON << 16)}));
    EXPECT_EQ(helps, (std::vector<ULONG>{kHelp}));
}

TEST_F(Controls, SliderPositionsScaleTextsAndOwnerDrawnRibbon) {
    Msg(kSlider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMSHORT(30));
    EXPECT_EQ(L(kSlider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE)), 30);
    EXPECT_TRUE(Noted(kSlider, SLN_CHANGE));
    Msg(kSlider, SLM_SETSCALETEXT, MPFROMSHORT(10), const_cast<char*>("0%"));
    char buf[8];
    Msg(kSlider, SLM_QUERYSCALETEXT, MPFROM2SHORT(10, sizeof buf), buf);
    EXPECT_STREQ(buf, "0%");
    // This also leaves the arm at the far end, so the ribbon drawn below has some width.
    Msg(kSlider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMSHORT(500));
    EXPECT_EQ(L(kSlider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE)), 100) << "clamped to the last position";

    // Reading the window has it painted, which puts the ribbon's request into drawn; the search
    // must therefore follow it.
    Pixels px = ReadWindow(WinWindowFromID(dlg, kSlider));
    auto ribbon = std::find_if(drawn.begin(), drawn.end(), [](const OWNERITEM& oi) { return oi.idItem == SDA_RIBBONSTRIP; });
    ASSERT_NE(ribbon, drawn.end());
    const RECTL& r = ribbon->rclItem;
    ASSERT_LT(r.xLeft, r.xRight);
    // The middle of the ribbon is looked at, away from its edges, for the red that DialogProc
    // fills in.
    EXPECT_EQ(px.At((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2), 0xFF0000u) << "the owner painted the ribbon";
}

TEST_F(Controls, SpinButtonKeepsItsLimits) {
    // The upper limit goes first, then the lower one.
    Msg(kSpin, SPBM_SETLIMITS, MPFROMLONG(49), MPFROMLONG(0));
    Msg(kSpin, SPBM_SETCURRENTVALUE, MPFROMLONG(60));
    LONG value = -1;
    EXPECT_TRUE(Msg(kSpin, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_UPDATEIFVALID)));
    // 60 lies above the upper limit and is brought down to it.
    EXPECT_EQ(value, 49);
    EXPECT_TRUE(Noted(kSpin, SPBN_CHANGE));
    // Neither starting value is the expected one, so both have to be written by the query.
    LONG upper = 0, lower = 1;
    Msg(kSpin, SPBM_QUERYLIMITS, &upper, &lower);
    EXPECT_EQ(upper, 49);
    EXPECT_EQ(lower, 0);
}

TEST_F(Controls, ValueSetShowsColourIndicesAndReportsTheSelectedCell) {
    for (USHORT r = 1; r <= 2; ++r)
        for (USHORT c = 1; c <= 8; ++c) Msg(kValues, VM_SETITEM, MPFROM2SHORT(r, c), MPFROMLONG((r - 1) * 8 + (c - 1)));
    Msg(kValues, VM_SELECTITEM, MPFROM2SHORT(2, 3));
    EXPECT_TRUE(Noted(kValues, VN_SELECT));
    // A cell is given as its row in the low half and its column in the high half, both counted
    // from 1.
    EXPECT_EQ(ULONGFROMMR(Msg(kValues, VM_QUERYSELECTEDITEM)), MAKELONG(2, 3));
    // Cell (1,3) was set to 0 * 8 + 2 = 2, the index of CLR_RED.
    EXPECT_EQ(L(kValues, VM_QUERYITEM, MPFROM2SHORT(1, 3)), CLR_RED);
    Pixels px = ReadWindow(WinWindowFromID(dlg, kValues));
    // Cell (1,3) is colour index 2, red; the first row is at the top.
    EXPECT_EQ(px.At(px.cx * 5 / 16, px.cy * 3 / 4), 0xFF0000u);
    // Column 2 of 8 runs from 2/16 to 4/16 of the width, so 3/16 is its middle; 3/4 of the height
    // from the bottom is the middle of the upper row. Its index, 1, is blue.
    EXPECT_EQ(px.At(px.cx * 3 / 16, px.cy * 3 / 4), 0x0000FFu);

    Msg(kValues, VM_SETITEMATTR, MPFROM2SHORT(2, 8), MPFROM2SHORT(VIA_OWNERDRAW, TRUE));
    // Only this painting can add to drawn, as no cell was owner-drawn before.
    ReadWindow(WinWindowFromID(dlg, kValues));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().idItem, VDA_ITEM);
    EXPECT_EQ(drawn.back().hItem, MAKELONG(2, 8));
}

TEST_F(Controls, OwnerDrawnListAsksForItemHeightAndDrawsThroughTheOwner) {
    for (ULONG i = 0; i < 3; ++i) {
        Msg(kOwnerList, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(""));
        Msg(kOwnerList, LM_SETITEMHANDLE, MPFROMSHORT(i), MPFROMLONG(100 + i));
    }
    ReadWindow(WinWindowFromID(dlg, kOwnerList));
    // At least three, since a list may be painted more than once; the loop below checks every
    // request.
    ASSERT_GE(drawn.size(), 3u);
    for (const OWNERITEM& oi : drawn) {
        EXPECT_EQ(oi.rclItem.yTop - oi.rclItem.yBottom, 20) << "the owner's measure";
        // The handle belongs to its item: item 2 must arrive with 102.
        EXPECT_EQ(oi.hItem, static_cast<ULONG>(100 + oi.idItem));
    }
}
