// The standard file dialog on Qt's: drive-form names in and out, the program's FILEDLG size,
// title and OK text, starting folder and mask, cancel leaving the name alone.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QDir>
#include <QLineEdit>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/cp/cp.h"
#include "support.h"

using namespace pmtest;

namespace {
// Gives the drive form of a host path. The buffer starts as an empty string, so a conversion that
// writes nothing yields an empty name.
std::string DriveForm(const std::string& host) {
    char drive[CCHMAXPATH] = "";
    CpDrivePath(host.c_str(), drive, sizeof drive);
    return drive;
}

// Each test gets its own zeroed FILEDLG and a scratch folder named after the process id, so runs
// side by side do not share files. TearDown removes the folder with all it holds.
struct FileDialog : testing::Test {
    std::string dir;
    FILEDLG fd{};
    void SetUp() override {
        dir = testing::TempDir() + "pm_filedlg_" + std::to_string(getpid());
        QDir().mkpath(QString::fromStdString(dir));
        std::ofstream(dir + "/PIC.BMP") << "BM";
        std::ofstream(dir + "/notes.txt") << "x";
        fd.cbSize = 328;   // as the program fills it in
        fd.fl = FDS_CENTER | FDS_OPEN_DIALOG;
        fd.pszTitle = const_cast<PSZ>("File open");
        fd.pszOKButton = const_cast<PSZ>("~Open");
        fd.usDlgId = 999;
    }
    void TearDown() override { QDir(QString::fromStdString(dir)).removeRecursively(); }
    // Cuts a name that is too long to the size of the field and always ends it with a null.
    void SetName(const std::string& s) { snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s", s.c_str()); }
};

// Runs the dialog; answer gets Qt's dialog once it shows.
HWND RunDialog(FILEDLG* fd, std::function<void(QFileDialog*)> answer) {
    // Armed before WinFileDlg, which returns only when the dialog has closed. The answer gets null
    // if the modal widget is not a QFileDialog.
    WhenModal([answer](QWidget* w) {
        answer(qobject_cast<QFileDialog*>(w));
        if (w->isVisible()) static_cast<QDialog*>(w)->reject();   // a failed check must not hang the run
    });
    return WinFileDlg(HWND_DESKTOP, 0, fd);
}
}  // namespace

TEST_F(FileDialog, OpenStartsInTheMaskFolderAndGivesTheChoiceInDriveForm) {
    // One string carries two settings: the part before the last backslash is the starting folder,
    // and "*.BMP" becomes the name filter.
    SetName(DriveForm(dir) + "\\*.BMP");
    QString title, ok, folder, filter;
    HWND h = RunDialog(&fd, [&](QFileDialog* d) {
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        ok = d->labelText(QFileDialog::Accept);
        folder = d->directory().absolutePath();
        filter = d->nameFilters().value(0);
        // This is the object name inside Qt's own dialog; a native platform dialog would have no
        // such child.
        auto* nameField = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(nameField, nullptr);
        nameField->setText("PIC.BMP");   // typed, as a user would
        // QFileDialog makes accept() protected, while it is public in QDialog. The cast gives
        // access, and the virtual call still runs QFileDialog's version.
        static_cast<QDialog*>(d)->accept();   // as its OK button does
    });
    EXPECT_NE(h, 0u);
    EXPECT_EQ(title, "File open");
    EXPECT_EQ(ok, "&Open");
    EXPECT_EQ(folder.toStdString(), QDir(QString::fromStdString(dir)).absolutePath().toStdString());
    EXPECT_EQ(filter, "*.BMP");
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(fd.lSRC, FDS_SUCCESSFUL);
    EXPECT_STREQ(fd.szFullFile, DriveForm(dir + "/PIC.BMP").c_str());
    EXPECT_EQ(fd.szFullFile[1], ':') << "drive form";
}

TEST_F(FileDialog, SaveAsOffersTheGivenNameAndTakesANewFile) {
    fd.fl = FDS_CENTER | FDS_SAVEAS_DIALOG;
    fd.pszTitle = const_cast<PSZ>("File save");
    fd.pszOKButton = const_cast<PSZ>("~Save");
    SetName(DriveForm(dir + "/NEW.GIF"));
    // Starts as the opposite mode, so the check below proves the callback read it.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    RunDialog(&fd, [&](QFileDialog* d) {
        mode = d->acceptMode();
        static_cast<QDialog*>(d)->accept();   // as its OK button does
    });
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, DriveForm(dir + "/NEW.GIF").c_str());
}

TEST_F(FileDialog, CancelLeavesTheNameAndABadSizeIsRefused) {
    SetName(DriveForm(dir) + "\\*.BMP");
    // A copy is needed, as the dialog works on the same buffer.
    std::string before = fd.szFullFile;
    RunDialog(&fd, [](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    EXPECT_EQ(before, fd.szFullFile);

    fd.cbSize = 100;
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, &fd), 0u);
    // The error is read before the null call below, which could replace it.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), PMERR_INVALID_PARAMETERS);
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, 0, nullptr), 0u);
}
