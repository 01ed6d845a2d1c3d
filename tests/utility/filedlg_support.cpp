/*
 * Lets the tests drive the file dialogs in their own thread, without a modal loop and without a
 * user. A scratch folder is mapped to a drive letter and a FILEPARMS record names a place on it. A
 * dialog loaded on that record does its work only while the test pumps the message queue and Qt's
 * events. Commands and selections are sent rather than posted, so their direct effect is there on
 * return, whereas a listing needs pumping until the name box is enabled again.
 */
#include "filedlg_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/cp/cp.h"
#include "utility/services.h"

namespace fs = std::filesystem;

ScratchDrive::ScratchDrive(char ch) : chDrive(ch) {
    std::string pattern = testing::TempDir() + "filedlg-XXXXXX";
    // mkdtemp replaces the X's in the pattern's own buffer, so the pattern has to be a writable
    // string; host then takes a copy.
    host = mkdtemp(pattern.data());
    CpMapDrive(chDrive, host.c_str());
}

ScratchDrive::~ScratchDrive() {
    // The letter is released first, so it never points to a folder that is being removed.
    CpMapDrive(chDrive, nullptr);
    std::error_code ec;
    fs::permissions(host, fs::perms::owner_all, fs::perm_options::add, ec);
    // A test may have taken all rights from a folder. Each entry gets them back in the loop body,
    // before the iterator steps into it, and remove_all can then empty it.
    for (auto& entry : fs::recursive_directory_iterator(host, fs::directory_options::skip_permission_denied, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(host, ec);
}

void ScratchDrive::File(const std::string& relative, const std::string& bytes) const {
    fs::path path = fs::path(host) / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when a
    // dialog lists it. Empty bytes still create an empty file.
    std::ofstream(path) << bytes;
}

void ScratchDrive::Folder(const std::string& relative) const { fs::create_directories(fs::path(host) / relative); }

std::string ScratchDrive::Drive(const std::string& inside) const { return std::string(1, chDrive) + ":\\" + inside; }

FILEPARMS MakeParms(const std::string& fileName, std::vector<std::pair<std::string, std::string>> extensions) {
    FILEPARMS fp{};
    fp.pszTitle = "Lumivane";
    fp.fMustExist = TRUE;
    CopyText(fp.szFileName, sizeof fp.szFileName, fileName.c_str());
    for (const auto& [ext, description] : extensions) {
        CopyText(fp.aExtensions[fp.cExtensions].szExt, CCHMAXEXT, ext.c_str());
        // cExtensions is both count and index: it goes up only after the second field of the entry
        // is filled. The caller must not pass more pairs than aExtensions holds.
        CopyText(fp.aExtensions[fp.cExtensions++].szDescription, CCHMAXEXTDESC, description.c_str());
    }
    return fp;
}

// A few messages at a time, so that a test can act while a listing is still coming in.
namespace {
bool PumpSome() {
    QMSG qmsg;
    int c = 0;
    // At most eight messages are handled per call, so control returns to the test in the middle of
    // a long listing. Qt's events get their turn even when the queue is empty.
    for (; c < 8 && WinPeekMsg(0, &qmsg, 0, 0, 0, PM_REMOVE); ++c) WinDispatchMsg(0, &qmsg);
    QCoreApplication::processEvents();
    return c > 0;
}
}  // namespace

void Pump() { PumpSome(); }

bool PumpUntil(const std::function<bool()>& done, int msTimeout) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
    while (!done()) {
        // The condition is tested before the clock, so a state already reached succeeds even with
        // no time left. The sleep comes only when no message was waiting.
        if (std::chrono::steady_clock::now() > end) return false;
        if (!PumpSome()) DosSleep(1);
    }
    return true;
}

LoadedDialog::LoadedDialog(PFNWP pfn, ULONG id, PFILEPARMS pfp) {
    hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, pfn, Morlane1Module(), id, pfp);
    // A constructor cannot use the ASSERT macros, so a failed load is recorded here and the test
    // runs on.
    EXPECT_NE(hwnd, 0u);
    WinShowWindow(hwnd, TRUE);
}

LoadedDialog::~LoadedDialog() {
    if (hwnd) WinDestroyWindow(hwnd);
}

std::vector<std::string> LoadedDialog::Items(ULONG id) const {
    std::vector<std::string> items;
    LONG c = LONGFROMMR(WinSendMsg(Item(id), LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < c; ++i) {
        char sz[CCHMAXPATH];
        WinSendMsg(Item(id), LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
        items.push_back(sz);
    }
    return items;
}

std::string LoadedDialog::Text(ULONG id) const {
    char sz[CCHMAXPATH];
    WinQueryWindowText(Item(id), sizeof sz, sz);
    return sz;
}

void LoadedDialog::Command(USHORT id) const {
    // The call returns only when the dialog has handled the command, including any message box it
    // shows meanwhile.
    WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

void LoadedDialog::Control(ULONG id, USHORT code) const {
    WinSendMsg(hwnd, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(Item(id)));
}

void LoadedDialog::Select(ULONG id, LONG i) const {
    WinSendMsg(Item(id), LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE));
}

bool ListingDone(const LoadedDialog& dlg) { return dlg.Enabled(IDC_FILE_NAME); }

void AnswerNextMessageBox(std::string* pText) {
    // The timer fires inside the message box's own event loop, so this must be called before the
    // action that raises the box. It polls until a visible box turns up and then deletes itself;
    // pText must stay valid until then.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, pText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            *pText = box->text().toStdString();
            timer->stop();
            timer->deleteLater();
            if (box->defaultButton()) box->defaultButton()->click();
            else box->close();
            return;
        }
    });
    timer->start();
}
