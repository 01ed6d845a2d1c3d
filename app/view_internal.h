// Shared by the view's own files.
#pragma once
#include <algorithm>

#include "app/view.h"

// Zoom 100 is one picture pixel per device pixel; window coordinates are in pels, and a pel
// covers ratio / 100 device pixels on each side.
inline LONG PelsOf(const WINDATA* pw, LONG lDevice) { return lDevice * 100 / RatioOf(pw); }
inline LONG DevicePixelsOf(const WINDATA* pw, LONG lPels) { return lPels * RatioOf(pw) / 100; }
// A picture length at a zoom, in device pixels: a tiny picture at a small zoom keeps one.
inline LONG ZoomedPixels(LONG lPixels, LONG lZoom) { return std::max<LONG>(1, lPixels * lZoom / 100); }

// Places rclPicture (and hrgnPicture) for the scaled size: centred when smaller than the
// client, filling it when larger.
void PlacePicture(PWINDATA pw);
// Deselects and deletes the display bitmap, if any.
void DeleteDisplayBitmap(PWINDATA pw);
// Makes the start-up logo for the client's size when it is still to be shown and not made:
// at the first paint, so that a picture opened at start (which ends the logo) costs none.
void PrepareLogo(PWINDATA pw);
// The scroll bars for the current offsets, client and scaled sizes; the vertical bar counts
// from the top of the picture while yScroll counts from its bottom.
void SetHorzScrollBar(PWINDATA pw);
void SetVertScrollBar(PWINDATA pw);
