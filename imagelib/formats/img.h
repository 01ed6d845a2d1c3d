// Shared by the GEM IMG and MacPaint readers.
#pragma once
#include "imagelib/formats/formats.h"

// Expands cy packed 1-bit lines of cbLine bytes (a set bit black, top line first) into the
// block's pixels with index 0 black and 1 white, and gives the block the black-and-white palette.
void ExpandMonoLines(const BYTE* pbPacked, ULONG cbLine, PBITMAPDATAHEADER pbmd);
