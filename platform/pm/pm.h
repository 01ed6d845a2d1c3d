// The window-system layer: windows, message queues, frames, menus, controls, dialogs,
// message boxes, painting and bitmaps, atoms, error information, profiles, help and print
// queues. Coordinates are those of the window system: pels, origin at the lower left of the
// window (or of the desktop for top-level windows), y growing upwards.
//
// Threads: the thread that creates the first anchor block (and with it the application)
// is the interface thread; it owns every window that has a picture on the screen. Any
// thread may create an anchor block and a message queue of its own and receive posted
// messages with WinGetMsg. WinPostMsg and WinPostQueueMsg may be called from any thread.
// WinSendMsg to another thread's window waits until that thread has run it; a thread with a
// message queue answers such messages while it waits in WinGetMsg, WinWaitEventSem,
// WinSendMsg and DosWaitThread, so a worker may send to the interface thread while the
// interface thread waits for the worker to end.
#pragma once
#include "platform/pm/pmdefs.h"

extern "C" {

// ---- Anchor blocks and message queues -------------------------------------------------
// Names the program, before the first WinInitialize: pszName becomes the application's name
// (Qt's argv[0]), pszProfileFolder the folder of the user profile under the user's
// configuration directory (a plain name; NULL: pszName). Without the call the executable's
// name stands for both. FALSE after WinInitialize, for an empty name or a folder name that is
// not a plain name.
BOOL PmSetApplication(PCSZ pszName, PCSZ pszProfileFolder);
// Starts the window system's preparations that need no connection yet (the font
// configuration, the libraries of Qt's platform plugin) on a thread of their own, so that they
// overlap with the program's own start. Call it first thing in main(); calling it again, or
// not at all, changes nothing but the time the start takes.
void PmPrepareStart(void);
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);   // cmsg 0: the default size
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinQueryQueueInfo(HMQ hmq, PMQINFO pmqi, ULONG cbCopy);
HMQ WinQueryWindowQueue(HWND hwnd);   // not in every platform; the queue that owns hwnd
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Waits on an event semaphore; messages sent to the caller's windows from other threads are
// handled meanwhile.
ULONG WinWaitEventSem(HEV hev, ULONG ulTimeout);
HAB WinQueryAnchorBlock(HWND hwnd);
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// ---- Window classes and windows -------------------------------------------------------
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
HWND WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND WinQueryObjectWindow(HWND hwndDesktop);

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowShowing(HWND hwnd);

HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);

// ---- System values, pointers, colours, alarms ------------------------------------------
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);   // 0x00RRGGBB
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// ---- Rectangles -------------------------------------------------------------------------
BOOL WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc);
BOOL WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinPtInRect(HAB hab, const RECTL* prcl, const POINTL* pptl);
BOOL WinIsRectEmpty(HAB hab, const RECTL* prcl);
BOOL WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
BOOL WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
BOOL WinEqualRect(HAB hab, const RECTL* prcl1, const RECTL* prcl2);

// ---- Frames -----------------------------------------------------------------------------
// Frame controls come from *pflCreateFlags; the menu, accelerator table and icon are the
// resources idResources of module hmod.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient);
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
// Stores and restores a frame's place, size and state under the application and key in the
// user profile.
BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd);
// The rectangle of the desktop a frame's rectangle may take so that the frame, with the
// decorations a window manager draws around it, stays within the work area (the desktop less
// the manager's panels). Without a window manager it is the desktop rectangle.
BOOL PmQueryWorkArea(HWND hwndFrame, PRECTL prcl);

// ---- Menus and accelerators --------------------------------------------------------------
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
HWND WinCreateMenu(HWND hwndParent, PMENUTEMPLATE pmt);
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
BOOL WinDestroyAccelTable(HACCEL haccel);

// ---- Dialogs -----------------------------------------------------------------------------
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, PDLGTEMPLATE pdlgt,
                  PVOID pCreateParams);
ULONG WinProcessDlg(HWND hwndDlg);
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, SHORT* pResult, BOOL fSigned);
BOOL WinEnableControl(HWND hwndDlg, ULONG idItem, BOOL fEnable);
USHORT WinCheckButton(HWND hwndDlg, ULONG idItem, USHORT usCheckState);
USHORT WinQueryButtonCheckstate(HWND hwndDlg, ULONG idItem);
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// ---- Atoms ------------------------------------------------------------------------------
HATOMTBL WinQuerySystemAtomTable(void);
HATOMTBL WinCreateAtomTable(ULONG cbInitial, ULONG cBuckets);
HATOMTBL WinDestroyAtomTable(HATOMTBL hAtomTbl);
ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName);
ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom);   // 0 when deleted, else the atom
ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax);
ULONG WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom);

// ---- Error information --------------------------------------------------------------------
// Each thread's anchor block keeps the error of its last failing call.
ERRORID WinGetLastError(HAB hab);
PERRINFO WinGetErrorInfo(HAB hab);
BOOL WinFreeErrorInfo(PERRINFO perrinfo);

// ---- Painting ----------------------------------------------------------------------------
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
HDC WinOpenWindowDC(HWND hwnd);
HDC WinQueryWindowDC(HWND hwnd);
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd);
// With DBM_STRETCH pptlDst points at a RECTL, otherwise at a POINTL. pwrcSrc NULL: whole bitmap.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl);
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                     HRGN hrgnUpdate, PRECTL prclUpdate, ULONG rgfsw);
LONG WinRealizePalette(HWND hwnd, HPS hps, PULONG pcclr);

// ---- Device contexts ---------------------------------------------------------------------
HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
HDC DevCloseDC(HDC hdc);   // DEV_OK on success, DEV_ERROR on failure
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);
LONG DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount, PBYTE pbOutData);

// ---- Presentation spaces and drawing -----------------------------------------------------
HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiAssociate(HPS hps, HDC hdc);
ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize);
HDC GpiQueryDevice(HPS hps);
BOOL GpiSetPageViewport(HPS hps, const RECTL* prclViewport);
// Sets the page size and units (PU_ of flOptions); the page viewport returns to its default.
BOOL GpiSetPS(HPS hps, const SIZEL* psizlSize, ULONG flOptions);
BOOL GpiQueryPageViewport(HPS hps, PRECTL prclViewport);
BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, PPOINTL aptlPoints);
BOOL GpiErase(HPS hps);

BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetMix(HPS hps, LONG lMixMode);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
LONG GpiQueryPattern(HPS hps);
BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, PVOID ppbunAttrs);
BOOL GpiSetMarker(HPS hps, LONG lSymbol);
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            PLONG alTable);
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
BOOL GpiMove(HPS hps, const POINTL* pptlPoint);
LONG GpiLine(HPS hps, const POINTL* pptlEndPoint);
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints);
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound);
LONG GpiMarker(HPS hps, const POINTL* pptlPoint);
LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints);

// Regions.
HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles);
BOOL GpiDestroyRegion(HPS hps, HRGN hrgn);
BOOL GpiSetRegion(HPS hps, HRGN hrgn, LONG lcount, const RECTL* arclRectangles);
LONG GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);
LONG GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);
LONG GpiPtInRegion(HPS hps, HRGN hrgn, const POINTL* pptlPoint);
BOOL GpiOffsetRegion(HPS hps, HRGN hrgn, const POINTL* pptlOffset);
LONG GpiPaintRegion(HPS hps, HRGN hrgn);

// Bitmaps. A bitmap may be made and filled on any thread; it is drawn on the interface thread.
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions, const BYTE* pbInitData,
                        const BITMAPINFO2* pbmiInfoTable);
BOOL GpiDeleteBitmap(HBITMAP hbm);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);   // returns the previous bitmap, HBM_ERROR on error
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight);
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable);
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer,
                      const BITMAPINFO2* pbmiInfoTable);
BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray);
// aptlPoints: target lower left and upper right (exclusive), source lower left, and for
// stretching the source upper right (exclusive).
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG flOptions);
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
                 ULONG flOptions);
LONG GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmiInfoTable, LONG lCount,
                 const POINTL* aptlPoints, LONG lRop, ULONG flOptions);

// Palettes.
HPAL GpiCreatePalette(HAB hab, ULONG flOptions, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable);
BOOL GpiDeletePalette(HPAL hpal);
HPAL GpiSelectPalette(HPS hps, HPAL hpal);
LONG GpiQueryPaletteInfo(HPAL hpal, HPS hps, ULONG flOptions, ULONG ulStart, ULONG ulCount, PULONG aulArray);

// ---- Clipboard (implemented with the clipboard exchange) ---------------------------------
BOOL WinOpenClipbrd(HAB hab);
BOOL WinCloseClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
// The data word is a bitmap handle (CFI_HANDLE) or the address of a memory object
// (CFI_POINTER); on success the clipboard takes it and frees it itself. Data read stays valid
// until the clipboard is closed. Another program that does not answer costs a read at most a
// few seconds (PMERR_CLIPBOARD_TIMEOUT); the offered formats are answered from what the layer
// already knows, without asking the owner.
BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo);
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
// Not in every platform: the exact number of bytes behind the last WinQueryClipbrdData of a
// pointer format (its memory object is rounded up to whole pages).
BOOL PmQueryClipbrdDataLength(HAB hab, ULONG fmt, PULONG pcb);

// ---- Rectangle tracking and the standard file dialog (implemented with their users) ------
BOOL WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);

// ---- Help manager (platform/pm/help*) ----------------------------------------------------
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// The association itself is kept by the window core: a frame (or a dialog, through its owner
// chain) answers WinQueryHelpInstance with the instance set here. When help is asked for in a
// frame or dialog, the layer sends HM_PMHELPREQUEST to that instance; the system menu's help
// items send HM_HELP_INDEX and HM_EXT_HELP (mp1 = the frame).
BOOL PmSetHelpInstance(HWND hwndApp, HWND hwndHelpInstance);
HWND WinQueryHelpInstance(HWND hwndApp);

// ---- Profiles (platform/pm/profile*) -----------------------------------------------------
// HINI_PROFILE reads the user profile and then the system profile; writes go to the user
// profile. The user profile is one file under the user's configuration directory, written
// atomically. The system profile holds the print-queue applications "PM_SPOOLER" (key
// "QUEUE": the default queue followed by ";"), "PM_SPOOLER_QUEUE", "PM_SPOOLER_QUEUE_DD"
// ("driver.model;") and "PM_SPOOLER_QUEUE_DDDATA" (DRIVDATA), made from the print server's
// destinations; queue names longer than 12 characters get a unique short name.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBuffLen);
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax);
LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen);
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);
// Rebuilds the print-queue applications of the system profile from the print server.
BOOL PrfRefreshPrintQueues(void);
// The print server's queue name behind a system-profile queue name (which may be shortened).
BOOL SplQueryQueueHostName(PCSZ pszQueue, PSZ pszHostName, ULONG cbHostName);
// Asks the print server whether the queue (a system-profile queue name) takes jobs. Returns 0
// when it does; otherwise sets the calling thread's error information and returns the error:
// PMERR_SPL_SERVER_NOT_AVAILABLE or PMERR_SPL_QUEUE_NOT_FOUND.
ERRORID SplCheckQueue(PCSZ pszQueue);

}  // extern "C"

extern "C" {
// ---- Device pixels -------------------------------------------------------------------------
// Window coordinates are pels of the window system as Qt lays windows out: on a screen with a
// device pixel ratio of 2 one pel covers 2 x 2 device pixels, and dialogs, controls and text
// scale with it. The ratio of the screen a window is on, in hundredths (100, 150, 200, ...):
// a bitmap of W x H pixels blitted stretched into W * 100 / ratio x H * 100 / ratio pels shows
// one bitmap pixel per device pixel, unsmoothed (a picture view's 100 %).
LONG PmQueryDevicePixelRatio(HWND hwnd);

// ---- Pictures of windows (tests, screenshots) ----------------------------------------------
// Renders a window with its children as the widgets draw it, into a new bitmap.
HBITMAP PmRenderWindow(HWND hwnd);
// Renders a window and writes it as a PNG file; TRUE when written.
BOOL PmSaveWindowImage(HWND hwnd, PCSZ pszPngPath);
}
