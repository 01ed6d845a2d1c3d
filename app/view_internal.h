// Shared by the view's own files.
#pragma once
#include <algorithm>

#include "app/view.h"

// Places rclPicture (and hrgnPicture) for the scaled size: centred when smaller than the
// client, filling it when larger.
void PlacePicture(PWINDATA pw);
// Deselects and deletes the display bitmap, if any.
void DeleteDisplayBitmap(PWINDATA pw);
// The scroll bars for the current offsets, client and scaled sizes; the vertical bar counts
// from the top of the picture while yScroll counts from its bottom.
void SetHorzScrollBar(PWINDATA pw);
void SetVertScrollBar(PWINDATA pw);
