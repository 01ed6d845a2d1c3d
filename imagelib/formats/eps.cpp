// Placeholder until the eps format lands: the reader recognises nothing.
#include "imagelib/formats/formats.h"

LONG ReadEPS(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
