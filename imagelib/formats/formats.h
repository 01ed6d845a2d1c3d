// The reader and writer convention of the file formats, and the row converters they share.
#pragma once
#include "imagelib/formats/byteorder.h"
#include "imagelib/imagelib.h"

// A reader gets the whole file in a zero-filled buffer of at least 4096 bytes (zeros after the
// end of the file) that it may modify; it returns 0 with a new block and its format id, or
// ERR_UNSUPPORTED, ERR_INTEGRITY or an allocation code with nothing allocated.
typedef LONG (*PFNREADER)(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
// A writer builds the complete file image in one memory object from DosAllocMem and returns
// it with its size, or an allocation code with nothing allocated.
typedef LONG (*PFNWRITER)(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);

LONG ReadBMP(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadBitmapArray(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadGIF(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadPCX(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadTIFFIntel(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadTIFFMotorola(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadEPS(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadIMG(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);
LONG ReadMacPaint(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat);

LONG WriteOS2BMP1(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);
LONG WriteOS2BMP2(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);
LONG WriteWinBMP(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);
LONG WriteGIF(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);
LONG WritePCX(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);
LONG WriteTIFF(PBITMAPDATAHEADER pbmd, PVOID* ppvFile, PULONG pcbFile);

// The depth the BMP, PCX and TIFF writers store a block at: 1 bit for black and white, 4 bits
// up to 16 colours, else 8. (GIF sizes its colour table to the palette instead: its codes
// take any width from 2 to 8 bits.)
inline ULONG WriterDepth(const BITMAPDATAHEADER* pbmd) {
    if (pbmd->ulColorMode == MODE_MONO) return 1;
    return pbmd->bmp2.cclrUsed <= 16 ? 4 : 8;
}
// Whether a palette entry is white: the bit 1 of the 1-bit files without a palette of their own
// (PCX, TIFF photometric 1) stands for exactly these entries.
inline bool IsWhiteEntry(RGB2 rgb) { return rgb.bRed == 255 && rgb.bGreen == 255 && rgb.bBlue == 255; }

void PackPixels1(const BYTE* pbArea, PBYTE pbDest, ULONG cx, ULONG cy);
void PackPixels4(const BYTE* pbArea, PBYTE pbDest, ULONG cx, ULONG cy);
void ExpandBits(const BYTE* pbSource, PBYTE pbDest, ULONG cCount, ULONG cBits);
