// Internal routines of the geometric transforms, shared with their tests and benchmarks.
#pragma once
#include "imagelib/imagelib.h"
#include "platform/cp/cpdefs.h"

// Distributes cDest destination columns (or rows) over cSource source ones: paulCounts[i] is
// how often source i occurs, 0 dropping it. Index 0 is the right edge (columns) or the top
// row (rows). cSource is at least 1; the counts add up to cDest.
void RepetitionCounts(ULONG cSource, ULONG cDest, PULONG paulCounts);

// Scales the cxSource x cySource pixel area into the cxDest x cyDest one by repeating and
// dropping rows and columns. Returns 0, or the allocation's code when its count lists cannot be
// allocated (nothing is then written).
LONG ScalePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cxSource, ULONG cySource, ULONG cxDest,
                 ULONG cyDest);

// Writes the quarter turn clockwise of the cx x cy source area into the cy x cx destination.
void RotatePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cx, ULONG cy);
