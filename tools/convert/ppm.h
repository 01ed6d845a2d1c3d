// Binary PPM (P6) output of a picture: the tool's own output, for netpbm-style pipelines.
#pragma once
#include <cstdio>
#include "imagelib/morlane2.h"

// Writes the picture to an open stream; returns 0 or an errno value.
int WritePpmStream(const BITMAPDATAHEADER* pbmd, std::FILE* pf);
// Writes the picture to a file beside the target and renames it over the target, so a failed
// write leaves an existing file as it was; returns 0 or an errno value.
int WritePpmFile(const BITMAPDATAHEADER* pbmd, const char* pszPath);
