// Binary PPM (P6) output of a picture: the tool's own output, for netpbm-style pipelines.
#pragma once
#include <cstdio>
#include "imagelib/morlane2.h"

// Writes the picture to an open stream; returns 0 or an errno value.
int WritePpmStream(const BITMAPDATAHEADER* pbmd, std::FILE* pf);
// Saves the picture through the file layer's safe save, as the library's formats are saved: a
// failed write leaves an existing file as it was; returns 0 or the file layer's code.
LONG WritePpmFile(const BITMAPDATAHEADER* pbmd, const char* pszPath);
// Caps the instructions the conversion to RGB may use, so that tests reach every path on one
// machine: 0 plain code, 2 (the default) whatever the processor has.
void LimitPpmInstructions(int iLevel);
