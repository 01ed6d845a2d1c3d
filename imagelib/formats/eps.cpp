// The EPS reader: the TIFF preview of an Encapsulated PostScript file with a binary header
// (C5 D0 D3 C6; at offset 20 the preview's offset, at 24 its length).
#include "imagelib/formats/tiff.h"

namespace {
const ULONG EPS_HEADER_SIZE = 30;
const ULONG EPS_TIFF_OFFSET = 20;
}  // namespace

LONG ReadEPS(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    if (cbFile < EPS_HEADER_SIZE) return ERR_INTEGRITY;
    ULONG ulTIFF = GetLE32(pbFile + EPS_TIFF_OFFSET);
    if (ulTIFF == 0) return ERR_UNSUPPORTED;
    if (ulTIFF >= cbFile) return ERR_INTEGRITY;
    // The preview's internal offsets count from its first byte; it may run to the file's end.
    LONG rc = ReadTIFFData(pbFile + ulTIFF, cbFile - ulTIFF, ppbmd);
    if (!rc) *pidFormat = FMT_EPS;
    return rc;
}
