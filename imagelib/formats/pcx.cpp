// Placeholder until the pcx format lands: the reader recognises nothing.
#include "imagelib/formats/formats.h"

LONG ReadPCX(PBYTE, ULONG, PBITMAPDATAHEADER*, PULONG) { return ERR_NOFORMAT; }
LONG WritePCX(PBITMAPDATAHEADER, PVOID*, PULONG) { return ERR_UNSUPPORTED; }
