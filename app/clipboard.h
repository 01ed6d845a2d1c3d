// Clipboard exchange, crop and merge of the main window; the checks made on a picture that
// another program put on the clipboard in the program's own format.
#pragma once
#include "app/mainwnd.h"

// TRUE when cb bytes at pb hold a complete bitmap data block that the library and the
// master registry accept: every header field within its rules and every pixel byte there.
BOOL ClipboardBlockValid(const BYTE* pb, ULONG cb);

// Window pels of a placed rectangle to picture pixels at the view's zoom and scroll position.
RECTL PlacementToPicture(const WINDATA* pw, const RECTL& rclWindow);
