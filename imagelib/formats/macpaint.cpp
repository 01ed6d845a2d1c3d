// Placeholder until the macpaint format lands: the reader recognises nothing.
#include "imagelib/formats/formats.h"

LONG ReadMacPaint(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
