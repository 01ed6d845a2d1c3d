// The document operations of the main window: new, open, load, close, save, print, edits.
#pragma once
#include "app/mainwnd.h"

// document.cpp: getting a picture and letting it go.
void DocNew(HWND hwnd, PWINDATA pw);
void DocOpen(HWND hwnd, PWINDATA pw);
void DocSearch(HWND hwnd, PWINDATA pw);
void DocOpenFile(HWND hwnd, PWINDATA pw, PCSZ pszName);        // UM_OPENFILE
void DocStartReadDone(HWND hwnd, PWINDATA pw);                 // UM_STARTREAD
void DocLoadDone(HWND hwnd, PWINDATA pw, PREQUEST preq);       // UM_LOADDONE
void DocClose(HWND hwnd, PWINDATA pw);                         // UM_CLOSEDOC

// document_save.cpp: writing and printing the picture.
void DocSave(HWND hwnd, PWINDATA pw);
void DocSaveAs(HWND hwnd, PWINDATA pw);
void DocSaveDone(HWND hwnd, PWINDATA pw, PREQUEST preq);       // UM_SAVEDONE
void DocPrint(HWND hwnd, PWINDATA pw);
void DocPrintDone(HWND hwnd, PWINDATA pw, PPRINTJOB pjob);     // UM_PRINTDONE

// document_edit.cpp: edits that make a new level, and the preferences.
void DocEdit(HWND hwnd, PWINDATA pw, USHORT idCmd);            // mirror, invert, rotate, negative
void DocResize(HWND hwnd, PWINDATA pw);
void DocPalette(HWND hwnd, PWINDATA pw);
void DocPreferences(HWND hwnd, PWINDATA pw);

// A file dialog for opening (fSave FALSE) or saving: the system's, or with the alternative
// dialogs preference the utility library's; TRUE with the chosen name in pszName
// (CCHMAXPATH bytes), which also gives the initial folder and name or mask.
BOOL AskFileName(HWND hwnd, PWINDATA pw, BOOL fSave, PSZ pszName);
// Shows the error box of a failed job ("Lumivane - Error", the text, the code and the error
// information, which the box releases).
void ReportError(HWND hwnd, PCSZ pszText, LONG rc, PERRINFO* pperrinfo);
// Replaces the last component of a path with "*".
void MaskOfPath(PSZ pszPath);
