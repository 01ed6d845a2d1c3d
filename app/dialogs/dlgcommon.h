// What the application dialogs share: showing themselves on their owner, reading a picture
// dimension, numbers in fields, slider positions, owner-drawn ribbon strips and instance data.
#pragma once
#include <cstddef>

#include "app/dialogs/dialogs.h"

// WM_ADJUSTWINDOWPOS and WM_SHOW of a reused dialog: centred on the owner when about to be
// shown, then active with the focus on hwndFocus.
MRESULT ShowOnOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, HWND hwndFocus);

// WM_COMMAND of a dialog that ends with TRUE for OK and FALSE for Cancel.
MRESULT EndOkOrCancel(HWND hwnd, USHORT id);

// Reads entry field id as a picture dimension (1 to 4096). When it is not one, tells the user,
// selects the field's text with the focus on it and returns false; *pl is then unchanged.
bool ReadDimension(HWND hwndDlg, ULONG id, LONG* pl);
void SetItemNumber(HWND hwndDlg, ULONG id, ULONG ul);

LONG SliderPosition(HWND hwndSlider);
void SetSliderPosition(HWND hwndSlider, LONG lPosition);
// Puts a scale text with a tick at a slider position.
void SetScaleText(HWND hwndSlider, USHORT usPosition, PCSZ pszText);

// Fills a slider's ribbon strip in lRgb (0x00RRGGBB) while the slider is enabled and in white
// while it is disabled. The answer to WM_DRAWITEM: TRUE, drawn.
MRESULT DrawRibbon(const OWNERITEM* poi, LONG lRgb);

// Zeroed instance data of cb bytes in window word 0, and its release.
void* NewInstance(HWND hwnd, size_t cb);
void FreeInstance(HWND hwnd);
