// Conversion of a big-endian TIFF to little-endian in place, so that the reader works on one
// byte order only. Only the header and the first directory are converted; samples of at most
// 8 bits need no conversion.
#include "imagelib/formats/tiff.h"

namespace {


void Swap16(PBYTE pb) { BYTE b = pb[0]; pb[0] = pb[1]; pb[1] = b; }
void Swap32(PBYTE pb) {
    BYTE b0 = pb[0], b1 = pb[1];
    pb[0] = pb[3]; pb[1] = pb[2]; pb[2] = b1; pb[3] = b0;
}

// Swaps cValues values of cbValue bytes at a (now little-endian) offset; values that would lie
// outside the bytes are left alone, the reader refuses them if it needs them.
void SwapArray(PBYTE pb, ULONG cb, ULONG ulOffset, ULONG cValues, ULONG cbValue) {
    uint64_t cbArray = (uint64_t)cValues * cbValue;
    if (ulOffset > cb || cbArray > cb - ulOffset) return;
    PBYTE p = pb + ulOffset;
    for (ULONG i = 0; i < cValues; i++, p += cbValue) {
        if (cbValue == 2) Swap16(p); else Swap32(p);
    }
}

// Values that fit the 4-byte field are swapped there; longer ones at the offset the field holds.
void SwapValues(PBYTE pb, ULONG cb, PBYTE pbField, ULONG cValues, ULONG cbValue) {
    if ((uint64_t)cValues * cbValue <= 4) {
        for (ULONG i = 0; i < cValues; i++) {
            if (cbValue == 2) Swap16(pbField + 2 * i); else Swap32(pbField);
        }
        return;
    }
    Swap32(pbField);
    SwapArray(pb, cb, GetLE32(pbField), cValues, cbValue);
}

void SwapEntry(PBYTE pb, ULONG cb, PBYTE pbEntry) {
    Swap16(pbEntry);
    Swap16(pbEntry + 2);
    Swap32(pbEntry + 4);
    USHORT usType = GetLE16(pbEntry + 2);
    ULONG cValues = GetLE32(pbEntry + 4);
    PBYTE pbField = pbEntry + 8;
    switch (usType) {
    case TIFF_BYTE: case TIFF_ASCII: case TIFF_SBYTE: case TIFF_UNDEFINED:
        if (cValues > 4) Swap32(pbField);
        break;
    case TIFF_SHORT: case TIFF_SSHORT:
        SwapValues(pb, cb, pbField, cValues, 2);
        break;
    case TIFF_LONG: case TIFF_SLONG: case TIFF_FLOAT:
        SwapValues(pb, cb, pbField, cValues, 4);
        break;
    case TIFF_RATIONAL: case TIFF_SRATIONAL:
        Swap32(pbField);
        if (cValues <= 0x7FFFFFFF) SwapArray(pb, cb, GetLE32(pbField), 2 * cValues, 4);
        break;
    default:
        break;
    }
}

}  // namespace

LONG ConvertTIFFByteOrder(PBYTE pb, ULONG cb) {
    if (cb < 8) return ERR_INTEGRITY;
    ULONG ulIFD = GetBE32(pb + 4);
    if (ulIFD > cb || cb - ulIFD < 2) return ERR_INTEGRITY;
    ULONG cEntries = GetBE16(pb + ulIFD);
    if ((uint64_t)12 * cEntries > cb - ulIFD - 2) return ERR_INTEGRITY;
    pb[0] = 'I'; pb[1] = 'I'; pb[2] = 42; pb[3] = 0;
    Swap32(pb + 4);
    Swap16(pb + ulIFD);
    for (ULONG i = 0; i < cEntries; i++) SwapEntry(pb, cb, pb + ulIFD + 2 + 12 * i);
    return 0;
}
