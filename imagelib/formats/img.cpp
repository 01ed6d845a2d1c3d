// Placeholder until the img format lands: the reader recognises nothing.
#include "imagelib/formats/formats.h"

LONG ReadIMG(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
