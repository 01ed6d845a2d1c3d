// Writing the picture (Save, Save as) and printing it. The worker writes and the print thread
// prints; each request carries a lock on its picture until its result has been handled.
#include <cstring>

#include "app/document.h"
#include "app/history.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {
void CountSave(HWND hwnd, PWINDATA pw) {
    if (pw->cSaves++ == 0) SetStatusFlags(hwnd, pw, ST_SAVING, 0);
}

// Collapses the history to the current picture and posts its save under pszFile.
void PostSave(PWINDATA pw, PCSZ pszFile) {
    HistoryCollapse(pw);
    ULONG id = pw->aidLevel[0];
    PBITMAPDATAHEADER pbmd = MasterLock(pw, id);
    PostRequest(&pw->tiWorker, UM_SAVEFILE, NewSaveRequest(id, pbmd, pw->iConvert, pw->idFormat, pszFile));
}

bool HasWildcards(PCSZ psz) { return std::strpbrk(psz, "?*") != nullptr; }

bool FileExists(PCSZ pszName) {
    FILESTATUS3 fs;
    return DosQueryPathInfo(pszName, FIL_STANDARD, &fs, sizeof fs) == NO_ERROR;
}

bool ConfirmOverwrite(HWND hwnd, PCSZ pszName) {
    if (!FileExists(pszName)) return true;
    return WinMessageBox(HWND_DESKTOP, hwnd, "File already exists. Overwrite?", "Lumivane", 0,
                         MB_OKCANCEL | MB_ICONQUESTION) == MBID_OK;
}
}  // namespace

void DocSave(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    PostSave(pw, pw->szFile);
    WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
    CountSave(hwnd, pw);
}

void DocSaveAs(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    SAVEASDATA sad;
    std::memset(&sad, 0, sizeof sad);
    sad.idFormat = pw->idFormat;
    std::memcpy(sad.szFileName, pw->szFile, sizeof sad.szFileName);
    ULONG ulResult = RunAppDialog(hwnd, pw, DLGI_SAVEAS, &sad, TRUE);
    if (ulResult == DID_CANCEL) return;
    sad.szFileName[sizeof sad.szFileName - 1] = '\0';
    if (ulResult == DID_LIST || HasWildcards(sad.szFileName)) {
        if (!AskFileName(hwnd, pw, TRUE, sad.szFileName)) return;
    }
    if (!ConfirmOverwrite(hwnd, sad.szFileName)) return;
    pw->idFormat = sad.idFormat;
    PostSave(pw, sad.szFileName);
    std::memcpy(pw->szFile, sad.szFileName, sizeof pw->szFile);
    WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
    CountSave(hwnd, pw);
}

void DocSaveDone(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    MasterRelease(pw, preq->id);
    if (preq->rc != 0) {
        // Nothing was written: the title keeps saying that the picture differs from its file.
        if (PictureOpen(pw) && pw->cModified == 0) {
            pw->cModified = 1;
            WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
        }
        ReportError(hwnd, "Error saving file.", preq->rc, &preq->perrinfo);
    }
    FreeRequest(preq);
    if (--pw->cSaves == 0) SetStatusFlags(hwnd, pw, 0, ST_SAVING);
}

void DocPrint(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    if (pw->pj.szQueue[0] == '\0' && !GETPRINTQUEUEDEFAULT(pw->pj.szQueue)) {
        SETINFOMESSAGE(hwnd, "Lumivane", "No printer queue installed.");
        return;
    }
    if (RunAppDialog(hwnd, pw, DLGI_PRINT, &pw->pj) != DID_OK) return;
    ULONG id = pw->aidLevel[pw->cEdits];
    PPRINTJOB pjob = NewPrintJob(&pw->pj, id, MasterLock(pw, id));
    std::strcpy(pjob->szDocument, "Lumivane - Print");   // the spooler's name of the job
    PostRequest(&pw->tiPrint, UM_PRINT, pjob);
    if (pw->cPrints++ == 0) SetStatusFlags(hwnd, pw, ST_PRINTING, 0);
}

void DocPrintDone(HWND hwnd, PWINDATA pw, PPRINTJOB pjob) {
    MasterRelease(pw, pjob->id);
    if (pjob->rc != 0) ReportError(hwnd, "Error printing image.", pjob->rc, &pjob->perrinfo);
    FreePrintJob(pjob);
    if (--pw->cPrints == 0) SetStatusFlags(hwnd, pw, 0, ST_PRINTING);
}
