// The status strip under the frame: the STATUS window and the frame subclass that makes room
// for it.
#pragma once
#include "app/mainwnd.h"

extern "C" {
MRESULT StatusWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The frame's subclass; the previous frame procedure is kept in the frame's QWL_USER word.
MRESULT StatusFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
}

// Information area on or off (command 43).
void ToggleInfoArea(PWINDATA pw);
