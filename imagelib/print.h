// Internal routines of printing, shared with their tests and benchmarks.
#pragma once
#include "imagelib/imagelib.h"

// The rectangle (x0, y0)-(x1, y1), in page units, on which a cx x cy picture is printed: centred
// on the page, covering lArea percent of the page area with its aspect ratio kept, and leaving
// lBorder percent of the page width and height free on each side.
RECTL PlacePicture(LONG cxPage, LONG cyPage, ULONG cx, ULONG cy, LONG lBorder, LONG lArea);

// The size of a black-and-white job's picture for a placement given in device pels: a third
// (bResolution 0), half (1) or all (any other value) of its pels; a placement that covers a pel
// keeps at least one.
SIZEL MonoPictureSize(POINTL ptlLowerLeft, POINTL ptlUpperRight, BYTE bResolution);

// The black-and-white picture of pbmd that a job prints at cx x cy pels: scaled, turned into
// grey levels with the weights and brightness, sharpened when asked, dithered and packed to one
// bit per pel with the palette black, white; the memory beyond its pixels is given back.
// Returns 0, RESIZEBITMAP's code, or the code of a failed work allocation (nothing is then
// allocated).
LONG MakeMonoPicture(PBITMAPDATAHEADER pbmd, ULONG cx, ULONG cy, LONG lRed, LONG lGreen, LONG lBlue,
                     LONG lBrightness, BOOL fSharpen, PBITMAPDATAHEADER* ppbmdMono);
