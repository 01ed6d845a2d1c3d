// Placeholder until the tiff format lands: the reader recognises nothing.
#include "imagelib/formats/formats.h"

LONG ReadTIFFIntel(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
LONG ReadTIFFMotorola(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
LONG WriteTIFF(PBITMAPDATAHEADER, PVOID*, PULONG) { return ERR_UNSUPPORTED; }
