// The main window: its instance data, status flags and conversion modes, and the helpers that
// the files of the main window share (history, document operations, view, status line).
#pragma once
#include "app/messages.h"
#include "app/workers.h"
#include "imagelib/morlane2.h"
#include "resources/ids.h"
#include "utility/morlane1.h"

// Busy and picture flags of fsStatus.
#define ST_LOADED 0x001
#define ST_READING 0x002
#define ST_SAVING 0x004
#define ST_PRINTING 0x008
#define ST_COPYING 0x010
#define ST_MERGING 0x020
#define ST_CROPPING 0x040
#define ST_WORKING 0x080
#define ST_PASTING 0x100
#define ST_CREATING 0x200
#define ST_LOADMASK (ST_READING | ST_PASTING | ST_CREATING)   // a load is under way

// Conversion modes (iConvert), passed unchanged to CONVERTBITMAP.
#define CONV_ORIGINAL 0
#define CONV_MONO 1
#define CONV_MONO_DITHER 2
#define CONV_GREY 3
#define CONV_GREY_DITHER 4
#define CONV_COLOR 5
#define CONV_COLOR_DITHER 6

#define CMAXLEVELS 10   // the base level and up to nine edits

// Loads the application dialogs once the window is painted with the first picture (or after
// its first paint without one).
#define UM_LOADDIALOGS (WM_USER + 0x20)
// The read of the picture named at start, begun before the window existed, has ended.
#define UM_STARTREAD (WM_USER + 0x21)

// The application dialogs, loaded once at creation, in this order.
enum {
    DLGI_NEW,          // 600 File new
    DLGI_SAVEAS,       // 800 File save as
    DLGI_PRINT,        // 300 Print options
    DLGI_PEEK,         // 400 Edit peek
    DLGI_RESIZE,       // 500 Edit enlarge/reduce
    DLGI_PALETTE,      // 550 Edit palette
    DLGI_BACKGROUND,   // 700 Window background
    DLGI_PREFERENCES,  // 350 Preferences
    CDIALOGS
};

// Instance data of the main window, kept in its window word 0.
struct WINDATA {
    HAB hab;
    HDC hdcWindow;
    HDC hdcMemory;                // holds the display bitmap
    HPS hpsWindow;                // for painting
    HPS hpsMemory;                // the display bitmap is selected here
    HBITMAP hbmDisplay;
    HPAL hpalDisplay;
    HWND hwndMaster;              // the MASTER object window
    HWND hwndFrame;
    HWND hwndMenu;
    HWND hwndVertScroll;
    HWND hwndHorzScroll;
    HWND hwndSysMenu;
    HWND hwndSysPulldown;         // the system menu's drop-down
    HWND hwndMinMax;
    HWND hwndTitleBar;
    HWND hwndHelp;                // 0 when help is not available
    HWND hwndStatus;              // the status line
    HWND ahwndPopup[2];           // menu resources 2 and 3
    HWND ahwndDlg[CDIALOGS];      // indexed by DLGI_
    HRGN hrgnPicture;
    RECTL rclPicture;             // the picture's area in the window
    ULONG fsStatus;               // ST_ flags
    ULONG aidLevel[CMAXLEVELS];   // master identifiers of the edit levels
    LONG cEdits;                  // index of the current level; -1 when no picture is open
    LONG cUndoLevels;             // 0 to 9
    LONG cModified;               // changes since opened or saved; "*" in the title
    LONG lZoom;                   // percent
    LONG xScroll, yScroll;
    LONG cCopies, cSaves, cPrints;
    THREADINFO tiWorker;
    THREADINFO tiPrint;
    PREQUEST preqDisplay;         // display request under way
    PREQUEST preqStart;           // the read of the picture named at start, while it is awaited
    PREPARED prepStart;           // display bitmap of the start-up picture, made before the window
    BOOL fPainted;                // the window has been painted once
    LONG lBackColor, lBackPattern;
    LONG cxClient, cyClient;
    LONG cxScaled, cyScaled;      // picture size at the current zoom, in window pels
    LONG lRatio;                  // device pixels per 100 window pels (100, 150, 200); 0 as 100
    BOOL fLogo;
    BOOL fDither;
    BOOL fFullScreen;
    BOOL fScale;
    BOOL fAltDialogs, fNoName, fFullPath;
    BOOL fRealize;
    BOOL fPaletteDevice;
    BOOL fInfoArea;
    BOOL fKeep002, fKeep004;      // option bits carried unchanged
    ULONG flRestore;              // minimise and maximise state saved for full screen
    LONG iConvert;                // CONV_ mode
    LONG idFormat;                // 0 for pictures from File new or the clipboard
    FILEPARMS fp;
    CHAR szFile[CCHMAXPATH];      // full path; last component "*" when no file belongs to it
    CHAR szOpenAfterLoad[CCHMAXPATH];   // a file to open once the load under way ends, or ""
    LONG cxNew, cyNew, lNewColor;
    PRINTJOB pj;                  // print options
    ATOM atomClipboard;           // "LUMIVANE_BITMAP"
};
typedef WINDATA* PWINDATA;

extern "C" {
MRESULT MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT MasterWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
}

inline PWINDATA WinDataOf(HWND hwnd) { return static_cast<PWINDATA>(WinQueryWindowPtr(hwnd, QWL_USER)); }

// A picture is open (cEdits 0 or more).
inline bool PictureOpen(const WINDATA* pw) { return pw->cEdits >= 0; }

// The master registry, through the MASTER window (history.cpp).
ULONG MasterAdd(PWINDATA pw, PBITMAPDATAHEADER pbmd);
PBITMAPDATAHEADER MasterGet(PWINDATA pw, ULONG id);
PBITMAPDATAHEADER MasterLock(PWINDATA pw, ULONG id);
void MasterRelease(PWINDATA pw, ULONG id);
// The block of the current level; the picture must be open.
PBITMAPDATAHEADER CurrentBlock(PWINDATA pw);

// Sets or clears status flags and rebuilds the status text when they changed.
void SetStatusFlags(HWND hwnd, PWINDATA pw, ULONG fsSet, ULONG fsClear);

// Runs application dialog iDlg (DLGI_) with its record: UM_SETDATA, WinProcessDlg, and
// UM_QUERYDATA after a confirmed run (or after any end but Cancel when fQueryUnlessCancel).
// Returns the button that ended it, or DID_CANCEL after telling the user the dialog is not
// available.
ULONG RunAppDialog(HWND hwnd, PWINDATA pw, int iDlg, PVOID pRecord, BOOL fQueryUnlessCancel = FALSE);

// Tells the user that a command is not available in this build.
void NotAvailable(HWND hwnd, PCSZ pszWhat);
