// Clipboard exchange, crop and merge: a rectangle placed in the window, in picture pixels, and
// the checks made on a block that another process put on the clipboard in the program's format.
#pragma once
#include "app/mainwnd.h"

// Window pels (left, bottom, right, top) to picture pixels at the current zoom and scroll
// offsets; the picture's origin is its lower-left pixel, as in the data block.
RECTL PictureRectOf(const WINDATA* pw, const RECTL& rcl);

// TRUE when cb bytes at pb hold a complete bitmap data block that the library and the master
// registry accept: every header field within its rules and every pixel byte there.
BOOL ClipboardBlockValid(const BYTE* pb, ULONG cb);
