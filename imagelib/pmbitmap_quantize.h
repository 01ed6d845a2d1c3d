// Reduction of a true-colour picture to a palette of at most 256 colours, for system bitmaps
// of more than 8 bits that come back from the window system (a paste from another program).
#pragma once
#include "imagelib/imagelib.h"

// pbRgb holds cy rows of cx pixels, 3 bytes each in blue, green, red order, bottom-up, each row
// cbRow bytes. Writes the block's pixel indices, its palette and cclrUsed. A picture of at
// most 256 distinct colours keeps them exactly; a richer one gets a palette from a
// variance-minimising median cut refined by k-means passes. Returns 0 or the allocation code.
LONG QuantizeRGB(const BYTE* pbRgb, ULONG cbRow, ULONG cx, ULONG cy, PBITMAPDATAHEADER pbmd);
