// Run-length coding of PCX scan lines, shared by the PCX reader and writer.
#pragma once
#include "imagelib/formats/formats.h"

// The layout of a picture's scan lines as its PCX header describes it.
struct PCXLINES {
    ULONG cx;            // pixels per line
    ULONG cy;            // number of lines
    ULONG cBits;         // bits per pixel per plane, 1 to 8
    ULONG cPlanes;       // 1 to 4, with cBits x cPlanes at most 8
    ULONG cbPlaneLine;   // bytes per line per plane, at least (cBits x cx + 7) / 8
};

// Decodes the coded lines at pbData (cbData bytes) into a block's pixel area, the first line
// into the top row. Returns 0, ERR_INTEGRITY when a run overflows its line or the data ends
// before the last line, or an allocation code.
LONG DecodePCXLines(const BYTE* pbData, ULONG cbData, PBYTE pbArea, const PCXLINES* plines);

// Codes cy packed rows of cBits x cx bits (stored bottom row first, each padded to 4 bytes)
// top row first into pbOut, each coded line decoding to an even number of bytes. pbOut must
// hold twice the packed rows and one spare byte. Returns the number of bytes written.
ULONG EncodePCXLines(const BYTE* pbRows, ULONG cx, ULONG cy, ULONG cBits, PBYTE pbOut);
