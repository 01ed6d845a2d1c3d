// Placeholder until the gif format lands: the reader recognises nothing.
#include "imagelib/formats/formats.h"

LONG ReadGIF(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
LONG WriteGIF(PBITMAPDATAHEADER, PVOID*, PULONG) { return ERR_UNSUPPORTED; }
