// Crop and Merge: a rectangle placed in the window, in picture pixels.
#pragma once
#include "app/mainwnd.h"

// Window pels (left, bottom, right, top) to picture pixels at the current zoom and scroll
// offsets; the picture's origin is its lower-left pixel, as in the data block.
RECTL PictureRectOf(const WINDATA* pw, const RECTL& rcl);
