// The standard file dialog on Qt's file dialog: names come in and go out in drive form
// ("C:\PICTURES\*.BMP"), the dialog works on the host's names. Runs modally over its owner;
// posted messages keep being dispatched meanwhile, as in every loop Qt runs.
#include <QFileDialog>
#include <QFileInfo>
#include <cstring>

#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// The size of the structure as the window system's programs fill it in; ours may be larger.
constexpr ULONG kMinFileDlgSize = 328;

bool HasWildcard(const QString& s) { return s.contains('*') || s.contains('?'); }

// Splits szFullFile into the host folder to start in, and a file name or a mask.
void StartingPlace(const char* pszFull, QString* folder, QString* name) {
    char host[CCHMAXPATH] = "";
    if (pszFull[0] != '\0' && CpHostPath(pszFull, host, sizeof host) == NO_ERROR) {
        QFileInfo fi(QString::fromLocal8Bit(host));
        if (fi.isDir()) {
            *folder = fi.absoluteFilePath();
        } else {
            *folder = fi.absolutePath();
            *name = fi.fileName();
        }
    }
    if (folder->isEmpty() || !QFileInfo(*folder).isDir()) *folder = QDir::currentPath();
}

void Configure(QFileDialog* d, const FILEDLG* pfd, const QString& name) {
    bool save = (pfd->fl & FDS_SAVEAS_DIALOG) != 0;
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setOption(QFileDialog::DontConfirmOverwrite);   // replacing is the program's question
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile
                        : (pfd->fl & FDS_MULTIPLESEL) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (pfd->pszTitle) d->setWindowTitle(QtString(pfd->pszTitle));
    if (pfd->pszOKButton) d->setLabelText(QFileDialog::Accept, QtText(pfd->pszOKButton));
    if (HasWildcard(name)) {
        d->setNameFilters({name, QStringLiteral("*")});   // matched regardless of case
    } else if (!name.isEmpty()) {
        d->selectFile(name);
    }
}

bool StoreChoice(FILEDLG* pfd, const QString& hostPath) {
    char drive[CCHMAXPATH];
    QByteArray host = hostPath.toLocal8Bit();
    if (CpDrivePath(host.constData(), drive, sizeof drive) != NO_ERROR || strlen(drive) >= sizeof pfd->szFullFile) return false;
    strcpy(pfd->szFullFile, drive);
    return true;
}
}  // namespace

}  // namespace pm

using namespace pm;

extern "C" HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
    if (pfild == nullptr || pfild->cbSize < kMinFileDlgSize || !OnInterfaceThread()) {
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    Window* owner = TopLevelOf(FindWindow(hwndOwner ? hwndOwner : hwndParent));
    QWidget* ownerWidget = (owner && owner->widget) ? owner->widget->window() : nullptr;
    QString folder, name;
    StartingPlace(pfild->szFullFile, &folder, &name);
    QFileDialog dialog(ownerWidget, QString(), folder);
    Configure(&dialog, pfild, name);
    pfild->lSRC = FDS_SUCCESSFUL;
    pfild->lReturn = DID_CANCEL;
    pfild->ulFQFCount = 0;
    HWND focusBefore = WinQueryFocus(HWND_DESKTOP);
    bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (accepted && StoreChoice(pfild, dialog.selectedFiles().first())) {
        pfild->lReturn = DID_OK;
        pfild->ulFQFCount = 1;
    }
    if (FindWindow(focusBefore)) WinSetFocus(HWND_DESKTOP, focusBefore);
    // A modal dialog's window is gone when the call returns; the handle only says it ran.
    return NewHandle();
}
