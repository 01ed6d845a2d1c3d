// Fields of file formats in their byte order, for every reader and writer: little-endian (BMP,
// GIF, PCX, TIFF as the reader sees it) and big-endian (GEM IMG, Motorola TIFF headers).
#pragma once
#include "platform/types.h"

inline ULONG GetLE16(const BYTE* pb) { return (ULONG)pb[0] | (ULONG)pb[1] << 8; }
inline ULONG GetLE32(const BYTE* pb) { return GetLE16(pb) | GetLE16(pb + 2) << 16; }
inline void PutLE16(PBYTE pb, ULONG ul) {
    pb[0] = (BYTE)ul;
    pb[1] = (BYTE)(ul >> 8);
}
inline void PutLE32(PBYTE pb, ULONG ul) {
    PutLE16(pb, ul);
    PutLE16(pb + 2, ul >> 16);
}
inline ULONG GetBE16(const BYTE* pb) { return (ULONG)pb[0] << 8 | pb[1]; }
inline ULONG GetBE32(const BYTE* pb) { return GetBE16(pb) << 16 | GetBE16(pb + 2); }
