// Dialogs from module templates: WM_INITDLG and the first focus, the default button and
// Escape, the dismissed and owner-disabled bits when a loaded dialog is run again, the help
// button reaching the help instance; and message boxes with the styles the system uses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/cp/cp.h"
#include "support.h"

using namespace pmtest;

namespace {
// These ids tie the template to the tests: 803 is the entry field, and 6 is the List button's id,
// which WinDlgBox returns when that button ends the dialog.
enum : USHORT { kName = 803, kList = 6 };
// The first entry is the dialog frame itself and the rest are its controls. Positions are in
// dialog units with y counted upwards, so the buttons at y 6 form the bottom row. Order matters:
// the entry field is the first item with WS_TABSTOP, which is why the focus test expects it to
// start with the focus.
const DLGTITEM kItems[] = {
    {WC_FRAME, "File save as", FS_DLGBORDER, 0, 0, 220, 90, 800, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, nullptr},
    {WC_STATIC, "File name:", WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER, 6, 60, 50, 10, 0xFFFF, 0, nullptr},
    {WC_ENTRYFIELD, nullptr, WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 60, 60, 150, 10, kName, 0, nullptr},
    {WC_BUTTON, "~Save", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, 6, 6, 45, 14, DID_OK, 0, nullptr},
    {WC_BUTTON, "~List...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 56, 6, 45, 14, kList, 0, nullptr},
    {WC_BUTTON, "~Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 106, 6, 45, 14, DID_CANCEL, 0, nullptr},
    {WC_BUTTON, "~Help", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS, 156, 6, 45, 14, 3, 0, nullptr},
};
const DLGTEMPLATE kTemplate = {sizeof kItems / sizeof kItems[0], kItems};
const CPRESOURCE kResources[] = {{RT_DIALOG, 800, &kTemplate, sizeof kTemplate}};

// Registers the resources on the first call and hands out the same handle afterwards, so the tests
// can run in any order or alone.
HMODULE Module() {
    static HMODULE hmod = 0;
    if (hmod == 0) CpRegisterModule("PMTESTDLG", kResources, 1, &hmod);
    return hmod;
}

// Written by SaveAsProc at each WM_INITDLG, so it holds the create parameter of the dialog loaded
// last, which may be null.
PVOID initParams = nullptr;
// Notes the create parameter, then passes every message on, so the behaviour under test is that of
// WinDefDlgProc.
MRESULT SaveAsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) initParams = mp2;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// One owner window is created on demand and shared by the tests here. State set on it, such as a
// help instance, lasts into the next test unless it is taken back.
HWND Owner() {
    static HWND owner = 0;
    if (owner == 0) {
        owner = WinCreateWindow(HWND_DESKTOP, RecordingClass(), nullptr, 0, 100, 100, 300, 200, 0, HWND_TOP, 1, nullptr, nullptr);
        WinShowWindow(owner, TRUE);
    }
    return owner;
}

// Sends the key to the focused widget, as real typing would go, and falls back to the modal widget
// when nothing has the focus.
void Key(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : QApplication::activeModalWidget(), key);
}
}  // namespace

// WinDlgBox does not return until the dialog ends, so the answer is armed with WhenModal
// beforehand and runs while the dialog is up. The flags start at the opposite of what is expected,
// so a callback that never ran fails the test.
TEST(Dialog, EnterPressesTheDefaultButtonAndTheFirstTabStopHasTheFocus) {
    int params = 5;
    bool nameHasFocus = false;
    BOOL ownerEnabledWhileRunning = TRUE;
    WhenModal([&](QWidget* w) {
        nameHasFocus = qobject_cast<QLineEdit*>(w->focusWidget()) != nullptr;
        ownerEnabledWhileRunning = WinIsWindowEnabled(Owner());
        Key(Qt::Key_Return);
    });
    ULONG r = WinDlgBox(HWND_DESKTOP, Owner(), SaveAsProc, Module(), 800, &params);
    EXPECT_EQ(r, static_cast<ULONG>(DID_OK));
    EXPECT_EQ(initParams, &params);
    EXPECT_TRUE(nameHasFocus) << "the first tab stop, the name field, has the focus";
    EXPECT_FALSE(ownerEnabledWhileRunning) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(WinIsWindowEnabled(Owner())) << "and enabled again afterwards";
}

TEST(Dialog, EscapeCancelsAndEnterOnAnotherButtonPressesThatButton) {
    WhenModal([](QWidget*) { Key(Qt::Key_Escape); });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, Owner(), SaveAsProc, Module(), 800, nullptr), static_cast<ULONG>(DID_CANCEL));
    WhenModal([](QWidget* w) {
        // The template's "~" mnemonic shows up as "&" in Qt's button text, so that is the form to
        // look for. With the focus moved there, Enter must give 6 and not the DID_OK of the
        // default button.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == "&List...") b->setFocus();
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, Owner(), SaveAsProc, Module(), 800, nullptr), static_cast<ULONG>(kList));
}

TEST(Dialog, ALoadedDialogRunsAgainOnlyAfterItsDismissedBitsAreCleared) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, Owner(), SaveAsProc, Module(), 800, nullptr);
    ASSERT_NE(dlg, 0u);
    EXPECT_FALSE(WinIsWindowVisible(dlg)) << "loaded hidden";
    WhenModal([](QWidget*) { Key(Qt::Key_Escape); });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL));
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    // No answer is armed for this call: a dialog that really ran here would wait with nobody to
    // close it. The result must be the one kept from the first dismissal.
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_CANCEL)) << "still dismissed: returns at once";
    USHORT fl = WinQueryWindowUShort(dlg, QWS_FLAGS);
    EXPECT_TRUE(fl & FF_DLGDISMISSED);
    // Only the masked bits are cleared and the other frame flags stay as read. Without this step
    // the next WinProcessDlg would return the old DID_CANCEL again.
    WinSetWindowUShort(dlg, QWS_FLAGS, static_cast<USHORT>(fl & ~0x0030));
    WhenModal([](QWidget*) { Key(Qt::Key_Return); });
    EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
    WinDestroyWindow(dlg);
}

TEST(Dialog, HelpButtonAsksTheOwnersHelpInstance) {
    // An object window of the recording class plays the help instance, so requests sent to it can
    // be read from the log.
    HWND help = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    PmSetHelpInstance(Owner(), help);
    EXPECT_EQ(WinQueryHelpInstance(Owner()), help);
    Log().clear();
    HWND dlg = WinLoadDlg(HWND_DESKTOP, Owner(), SaveAsProc, Module(), 800, nullptr);
    WhenModal([dlg](QWidget* w) {
        WinSendDlgItemMsg(dlg, 3, BM_CLICK, nullptr, nullptr);
        // Waiting for the button's request before pressing F1 fixes the order in the log: asks[0]
        // is from the button, asks[1] from the key.
        PumpUntil([] { return !LogOf(HM_PMHELPREQUEST).empty(); }, 1000);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F1);
        // Asking for help does not end the dialog, so it is dismissed here to let WinProcessDlg
        // return.
        WinDismissDlg(dlg, DID_CANCEL);
    });
    WinProcessDlg(dlg);
    std::vector<Received> asks = LogOf(HM_PMHELPREQUEST);
    ASSERT_EQ(asks.size(), 2u) << "the help button, then F1";
    EXPECT_EQ(HWNDFROMMP(asks[1].mp1), dlg);
    EXPECT_EQ(asks[0].hwnd, help);
    EXPECT_EQ(HWNDFROMMP(asks[0].mp1), dlg);
    EXPECT_EQ(WinQueryWindowUShort(dlg, QWS_ID), 800);
    EXPECT_EQ(SHORT1FROMMP(asks[0].mp2), 3);
    WinDestroyWindow(dlg);
    // The owner outlives this test, so it must let go of the help window before that window is
    // destroyed.
    PmSetHelpInstance(Owner(), 0);
    WinDestroyWindow(help);
}

TEST(MessageBox, StylesGiveTheirButtonsIconsAndResults) {
    struct Case {
        ULONG style;
        Qt::Key key;
        ULONG expected;
        QMessageBox::Icon icon;
    };
    // Each row pairs a style with one key and the result it must give. The rows with MB_YESNO
    // differ in MB_DEFBUTTON2: with it Enter presses the second button and gives MBID_NO, without
    // it MBID_YES. Escape on a box with only OK still returns MBID_OK.
    const Case cases[] = {
        {MB_OK | MB_ICONHAND, Qt::Key_Return, MBID_OK, QMessageBox::Critical},
        {MB_OK | MB_ICONEXCLAMATION, Qt::Key_Escape, MBID_OK, QMessageBox::Warning},
        {MB_OKCANCEL | MB_ICONQUESTION, Qt::Key_Escape, MBID_CANCEL, QMessageBox::Question},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Return, MBID_NO, QMessageBox::Question},
        {MB_YESNO | MB_ICONQUESTION, Qt::Key_Return, MBID_YES, QMessageBox::Question},
    };
    for (const Case& c : cases) {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box) {
                title = box->windowTitle();
                text = box->text();
                icon = box->icon();
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, c.key);
        });
        ULONG r = WinMessageBox(HWND_DESKTOP, Owner(), "File already exists. Overwrite?", "Lumivane", 0, c.style);
        EXPECT_EQ(r, c.expected) << "style " << c.style;
        EXPECT_EQ(title, "Lumivane");
        EXPECT_EQ(text, "File already exists. Overwrite?");
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(MessageBox, PostedMessagesRunWhileTheBoxIsOpen) {
    HWND target = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    Log().clear();
    size_t seenBeforeClosing = 0;
    WhenModal([&](QWidget* w) {
        for (int i = 0; i < 3; ++i) WinPostMsg(target, WM_USER + 1, MPFROMLONG(i), nullptr);
        // The messages can only be logged here if the box's own loop delivers them. The count is
        // saved before the key closes the box, so late delivery after closing would not pass.
        PumpUntil([] { return LogOf(WM_USER + 1).size() == 3; }, 1000);
        seenBeforeClosing = LogOf(WM_USER + 1).size();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Return);
    });
    WinMessageBox(HWND_DESKTOP, Owner(), "Disk full", "Lumivane - Error", 0, MB_OK | MB_ICONHAND);
    EXPECT_EQ(seenBeforeClosing, 3u);
    std::vector<Received> got = LogOf(WM_USER + 1);
    ASSERT_EQ(got.size(), 3u);
    for (LONG i = 0; i < 3; ++i) EXPECT_EQ(LONGFROMMP(got[static_cast<size_t>(i)].mp1), i);
    WinDestroyWindow(target);
}

TEST(Dialog, ArrowKeysMoveThroughARadioGroupAndCheckWhatTheyReach) {
    // WS_GROUP starts a group: 351 and 352 belong together, while 354 opens the next one. The
    // arrow keys must stay within the first pair.
    static const DLGTITEM kRadios[] = {
        {WC_FRAME, "Preferences", FS_DLGBORDER, 0, 0, 160, 80, 350, FCF_TITLEBAR | FCF_DLGBORDER, nullptr},
        {WC_BUTTON, "Standard", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 8, 50, 60, 10, 351, 0, nullptr},
        {WC_BUTTON, "Alternative", WS_VISIBLE | BS_AUTORADIOBUTTON, 8, 40, 60, 10, 352, 0, nullptr},
        {WC_BUTTON, "Full path name", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 80, 50, 60, 10, 354, 0, nullptr},
        {WC_BUTTON, "~OK", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 8, 6, 40, 14, DID_OK, 0, nullptr},
    };
    static const DLGTEMPLATE kTemplate = {5, kRadios};
    HWND dlg = WinCreateDlg(HWND_DESKTOP, Owner(), nullptr, &kTemplate, nullptr);
    WinCheckButton(dlg, 351, 1);
    WinCheckButton(dlg, 354, 1);
    USHORT afterDown = 0, afterWrap = 0, otherGroup = 0;
    WhenModal([&](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == "Standard") b->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Down);
        afterDown = WinQueryButtonCheckstate(dlg, 352);
        // From 352 there is no further button in the group, so the second Down goes back to 351
        // and must not reach 354.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Down);
        afterWrap = WinQueryButtonCheckstate(dlg, 351);
        otherGroup = WinQueryButtonCheckstate(dlg, 354);
        WinDismissDlg(dlg, DID_OK);
    });
    WinProcessDlg(dlg);
    EXPECT_EQ(afterDown, 1);
    EXPECT_EQ(afterWrap, 1) << "the group wraps";
    EXPECT_EQ(otherGroup, 1) << "the next group keeps its choice";
    WinDestroyWindow(dlg);
}

// The dialog is shown again by its own procedure (as the system's dialogs centre and show
// themselves) before it runs: it is the active window while it runs, every time.
TEST(Dialog, AReusedDialogIsActiveEachTimeItRuns) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, Owner(), SaveAsProc, Module(), 800, nullptr);
    ASSERT_NE(dlg, 0u);
    // Run 0 takes the dialog as loaded, run 1 shows it beforehand, and run 2 repeats the plain
    // case after that.
    for (int run = 0; run < 3; ++run) {
        WinSetWindowBits(dlg, QWS_FLAGS, 0, FF_DLGDISMISSED | FF_OWNERDISABLED);
        if (run == 1) WinShowWindow(dlg, TRUE);
        HWND active = 0;
        // The timer fires inside the loop of WinProcessDlg and is what ends it. Capturing the
        // local by reference works because the call returns only after the dismissal.
        QTimer::singleShot(50, [&] {
            active = WinQueryActiveWindow(HWND_DESKTOP);
            WinDismissDlg(dlg, DID_OK);
        });
        EXPECT_EQ(WinProcessDlg(dlg), static_cast<ULONG>(DID_OK));
        EXPECT_EQ(active, dlg) << "run " << run;
    }
    WinDestroyWindow(dlg);
}
