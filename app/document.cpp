// Getting a picture (File new, File open, a file named at start) and closing it.
#include "app/document.h"

#include <cstring>

#include "app/history.h"
#include "app/view.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {
void EnableFullScreenItem(PWINDATA pw, BOOL fEnable) {
    WinSendMsg(pw->hwndSysMenu, MM_SETITEMATTR, MPFROM2SHORT(IDM_FULLSCREEN, TRUE),
               MPFROM2SHORT(MIA_DISABLED, fEnable ? 0 : MIA_DISABLED));
}

void ReportLoadFailure(HWND hwnd, PREQUEST preq) {
    PCSZ pszText = nullptr;
    switch (preq->rc) {
    case -2: pszText = "Unrecognized bitmap format."; break;
    case -3: pszText = "Unsupported bitmap."; break;
    case -4: pszText = "Bitmap data integrity error."; break;
    default: ReportError(hwnd, "Error reading image.", preq->rc, &preq->perrinfo); return;
    }
    SETINFOMESSAGE(hwnd, "Lumivane - Error", pszText);
}

// The picture named at start, when its read (begun while the window system started) has
// succeeded: loaded at once with the display bitmap made with it, and the frame painted once
// with the picture, its title, scroll bars and status together.
BOOL LoadStartPicture(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    if (!TakeFinishedEarlyRead(preq, &pw->prepStart)) return FALSE;
    WinEnableWindowUpdate(pw->hwndFrame, FALSE);
    WinSendMsg(hwnd, UM_LOADDONE, MPFROMP(preq), nullptr);
    WinEnableWindowUpdate(pw->hwndFrame, TRUE);
    DropPrepared(&pw->prepStart);   // taken by the load's display, or no longer of use
    return TRUE;
}

void CopyPath(PSZ pszTo, PCSZ pszFrom) {
    size_t n = strnlen(pszFrom, CCHMAXPATH - 1);
    std::memcpy(pszTo, pszFrom, n);
    pszTo[n] = '\0';
}

// The system's file dialog (Qt's, through the layer).
BOOL StandardFileDialog(HWND hwnd, BOOL fSave, PSZ pszName) {
    static CHAR szType[] = "Bitmap";
    PSZ apszTypes[] = {szType, nullptr};
    CHAR szTitle[20], szButton[20];
    std::strcpy(szTitle, fSave ? "File save" : "File open");
    std::strcpy(szButton, fSave ? "~Save" : "~Open");
    FILEDLG fild;
    std::memset(&fild, 0, sizeof fild);
    fild.cbSize = sizeof fild;
    fild.fl = FDS_CENTER | (fSave ? FDS_SAVEAS_DIALOG : FDS_OPEN_DIALOG);
    fild.pszTitle = szTitle;
    fild.pszOKButton = szButton;
    fild.papszITypeList = apszTypes;
    CopyPath(fild.szFullFile, pszName);
    fild.usDlgId = 999;
    if (!WinFileDlg(HWND_DESKTOP, hwnd, &fild) || fild.lReturn != DID_OK) return FALSE;
    CopyPath(pszName, fild.szFullFile);
    return TRUE;
}

// The utility library's own dialogs, which keep the folder, the history and the extensions in
// the main window's FILEPARMS.
BOOL AlternativeFileDialog(HWND hwnd, PWINDATA pw, BOOL fSave, PSZ pszName) {
    pw->fp.fMustExist = !fSave;
    CopyPath(pw->fp.szFileName, pszName);
    BOOL fChosen = fSave ? FILESAVEDLG(hwnd, &pw->fp) : FILEOPENDLG(hwnd, &pw->fp);
    if (!(fChosen & 0xFFFF)) return FALSE;
    CopyPath(pszName, pw->fp.szFileName);
    return TRUE;
}
}  // namespace

BOOL AskFileName(HWND hwnd, PWINDATA pw, BOOL fSave, PSZ pszName) {
    if (pw->fAltDialogs) return AlternativeFileDialog(hwnd, pw, fSave, pszName);
    return StandardFileDialog(hwnd, fSave, pszName);
}

void ReportError(HWND hwnd, PCSZ pszText, LONG rc, PERRINFO* pperrinfo) {
    SETERRORMESSAGE(hwnd, "Lumivane - Error", pszText, static_cast<ULONG>(rc), *pperrinfo);
    *pperrinfo = nullptr;   // released by the message box
}

void MaskOfPath(PSZ pszPath) {
    PSZ psz = std::strrchr(pszPath, '\\');
    psz = psz ? psz + 1 : pszPath;
    if (psz - pszPath + 2 > CCHMAXPATH) return;
    std::strcpy(psz, "*");
}

void DocNew(HWND hwnd, PWINDATA pw) {
    FILENEWDATA nd = {pw->cxNew, pw->cyNew, pw->lNewColor};
    if (RunAppDialog(hwnd, pw, DLGI_NEW, &nd) != DID_OK) return;
    pw->cxNew = nd.cx;
    pw->cyNew = nd.cy;
    pw->lNewColor = nd.lColor;
    WinSendMsg(hwnd, UM_CLOSEDOC, nullptr, nullptr);
    SetStatusFlags(hwnd, pw, ST_CREATING, 0);
    PREQUEST preq = NewRequest();
    LONG lRgb = GpiQueryRGBColor(pw->hpsWindow, 0, pw->lNewColor);
    preq->rc = CREATEBITMAP(&preq->pbmd, static_cast<ULONG>(pw->cxNew), static_cast<ULONG>(pw->cyNew),
                            static_cast<ULONG>(lRgb));
    if (preq->rc == -1) preq->perrinfo = WinGetErrorInfo(pw->hab);
    WinSendMsg(hwnd, UM_LOADDONE, MPFROMP(preq), nullptr);
}

void DocOpen(HWND hwnd, PWINDATA pw) {
    if (pw->fsStatus & ST_LOADMASK) return;
    CHAR szMask[CCHMAXPATH];
    CopyPath(szMask, pw->szFile);
    MaskOfPath(szMask);
    if (!AskFileName(hwnd, pw, FALSE, szMask)) return;
    CopyPath(pw->fp.szFileName, szMask);
    WinSendMsg(hwnd, UM_OPENFILE, MPFROMP(pw->fp.szFileName), nullptr);
}

void DocSearch(HWND hwnd, PWINDATA pw) {
    if (pw->fsStatus & ST_LOADMASK) return;
    std::strcpy(pw->fp.szFileName, "*");
    if (FILESEARCHDLG(hwnd, &pw->fp) & 0xFFFF) WinSendMsg(hwnd, UM_OPENFILE, MPFROMP(pw->fp.szFileName), nullptr);
}

void DocOpenFile(HWND hwnd, PWINDATA pw, PCSZ pszName) {
    if (pw->fsStatus & ST_LOADMASK) {
        // A paste at start is still reading the clipboard: the file replaces it when it ends.
        CopyPath(pw->szOpenAfterLoad, pszName);
        return;
    }
    CHAR szFull[CCHMAXPATH];
    if (DosQueryPathInfo(pszName, FIL_QUERYFULLNAME, szFull, sizeof szFull) != NO_ERROR) {
        SETINFOMESSAGE(hwnd, "Lumivane", "Invalid file name or file not found.");
        return;
    }
    WinSendMsg(hwnd, UM_CLOSEDOC, nullptr, nullptr);
    PREQUEST preq = NewReadRequest(szFull);
    if (LoadStartPicture(hwnd, pw, preq)) return;
    // The picture named at start, still being read: its end is awaited here, not on the worker.
    if (NotifyWhenEarlyReadEnds(preq->szFileName, hwnd, UM_STARTREAD)) pw->preqStart = preq;
    else PostRequest(&pw->tiWorker, UM_READFILE, preq);
    SetStatusFlags(hwnd, pw, ST_READING, 0);
    WinSendMsg(hwnd, UM_STATUS, nullptr, nullptr);
}

void DocStartReadDone(HWND hwnd, PWINDATA pw) {
    PREQUEST preq = pw->preqStart;
    pw->preqStart = nullptr;
    if (preq == nullptr || LoadStartPicture(hwnd, pw, preq)) return;
    PostRequest(&pw->tiWorker, UM_READFILE, preq);   // it failed: the worker's read reports it
}

void DocLoadDone(HWND hwnd, PWINDATA pw, PREQUEST preq) {
    pw->fsStatus &= ~static_cast<ULONG>(ST_LOADMASK);
    WinSendMsg(hwnd, UM_STATUS, nullptr, nullptr);
    if (preq->rc != 0) {
        ReportLoadFailure(hwnd, preq);
    } else {
        if (PictureOpen(pw)) WinSendMsg(hwnd, UM_CLOSEDOC, nullptr, nullptr);   // a paste replaces it now
        RTASSERT(pw->cEdits == -1);
        if (preq->szFileName[0] != '\0') CopyPath(pw->szFile, preq->szFileName);
        pw->iConvert = CONV_ORIGINAL;
        pw->idFormat = preq->idFormat;
        pw->fsStatus |= ST_LOADED;
        WinSendMsg(hwnd, UM_NEWBITMAP, MPFROMP(preq->pbmd), nullptr);
        EnableFullScreenItem(pw, TRUE);
        WinSendMsg(hwnd, UM_STATUS, nullptr, nullptr);
    }
    FreeRequest(preq);
    if (pw->szOpenAfterLoad[0] != '\0') {
        CHAR szName[CCHMAXPATH];
        CopyPath(szName, pw->szOpenAfterLoad);
        pw->szOpenAfterLoad[0] = '\0';
        DocOpenFile(hwnd, pw, szName);
    }
}

void DocClose(HWND hwnd, PWINDATA pw) {
    pw->fLogo = FALSE;
    ViewCancelDisplay(hwnd, pw);
    if (!PictureOpen(pw)) return;
    HistoryClose(pw);
    pw->cModified = 0;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    WinEnableWindow(pw->hwndVertScroll, FALSE);
    WinEnableWindow(pw->hwndHorzScroll, FALSE);
    MaskOfPath(pw->szFile);
    WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
    pw->fsStatus &= ~static_cast<ULONG>(ST_LOADED);
    WinSendMsg(hwnd, UM_STATUS, nullptr, nullptr);
    EnableFullScreenItem(pw, FALSE);
}
