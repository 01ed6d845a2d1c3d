// The picture view of the main window: where the picture sits in the client area and at what
// zoom, the scroll bars, painting from the display bitmap the worker builds, the palette, the
// start-up logo, and the window commands Size to fit, Scale to window, Realize palette,
// Background and Full screen. Each handler returns the result of its message.
#pragma once
#include "app/mainwnd.h"

// The window's device pixels per 100 pels, as the view last found it.
inline LONG RatioOf(const WINDATA* pw) { return pw->lRatio > 0 ? pw->lRatio : 100; }

// WM_CREATE: the window and memory device contexts and their presentation spaces, the
// palette capability (enables Realize palette), the picture region; both scroll bars disabled.
BOOL ViewCreate(HWND hwnd, PWINDATA pw);
// WM_DESTROY: the region, both presentation spaces and the memory device context.
void ViewDestroy(PWINDATA pw);

MRESULT ViewZoom(HWND hwnd, PWINDATA pw);                                 // UM_ZOOM
MRESULT ViewLayout(HWND hwnd, PWINDATA pw);                               // UM_LAYOUT
MRESULT ViewSize(HWND hwnd, PWINDATA pw, MPARAM mp1, MPARAM mp2);         // WM_SIZE
MRESULT ViewPaint(HWND hwnd, PWINDATA pw);                                // WM_PAINT
MRESULT ViewScroll(HWND hwnd, PWINDATA pw, ULONG msg, MPARAM mp1, MPARAM mp2);   // WM_HSCROLL, WM_VSCROLL
MRESULT ViewDisplay(HWND hwnd, PWINDATA pw);                              // UM_DISPLAY to the main window
MRESULT ViewDisplayDone(HWND hwnd, PWINDATA pw, PREQUEST preq);           // UM_DISPLAYDONE
MRESULT ViewRealizePalette(HWND hwnd, PWINDATA pw, MPARAM mp1, MPARAM mp2);   // WM_REALIZEPALETTE

// The view part of WM_CLOSE and of closing the picture: cancels the display request under
// way and releases the display bitmap and palette.
void ViewCancelDisplay(HWND hwnd, PWINDATA pw);

// Commands 41 Size to fit, 42 Scale to window, 44 Realize palette, 45 Background, 80 Full screen.
void ViewCommand(HWND hwnd, PWINDATA pw, USHORT idCommand);
// On WM_BUTTON1DOWN and on WM_CHAR without KC_KEYUP: leaves full screen when it is on.
void ViewLeaveFullScreen(HWND hwnd, PWINDATA pw);
// WM_CHAR: the arrow keys scroll by lines, Page Up and Page Down by pages (Ctrl or Shift with
// them sideways), Home and End to the top and bottom, as the scroll bars do. TRUE when handled.
BOOL ViewKey(HWND hwnd, PWINDATA pw, MPARAM mp1, MPARAM mp2);
