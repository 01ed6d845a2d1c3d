// Binary PPM (P6) output of a picture: the tool's own output, for netpbm-style pipelines.
#pragma once
#include <cstdio>
#include "imagelib/morlane2.h"

// Writes the picture to an open stream; returns 0 or an errno value.
int WritePpmStream(const BITMAPDATAHEADER* pbmd, std::FILE* pf);
// Writes the picture to a file beside the target and renames it over the target, so a failed
// write leaves an existing file as it was, and a replaced file keeps its permissions; returns 0
// or an errno value. A target that is a device or a pipe is written in place; one reached
// through a symbolic link is replaced where the link points.
int WritePpmFile(const BITMAPDATAHEADER* pbmd, const char* pszPath);
// Caps the instructions the conversion to RGB may use, so that tests reach every path on one
// machine: 0 plain code, 2 (the default) whatever the processor has.
void LimitPpmInstructions(int iLevel);
