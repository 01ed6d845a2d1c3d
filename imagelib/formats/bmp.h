// Inside the BMP family: the description the header readers produce and the pixel converters.
#pragma once
#include "imagelib/formats/formats.h"
#include "platform/cp/cpdefs.h"

#define BMP_FILEHEADER_SIZE 14

// What a header reader found, in a form common to the three variants.
struct BMPLAYOUT {
    ULONG idFormat;       // FMT_OS2BMP1, FMT_OS2BMP2 or FMT_WINBMP
    ULONG cx;
    ULONG cy;
    bool fTopDown;        // rows stored top row first (a negative Windows height)
    ULONG cBitCount;      // 1, 4 or 8
    ULONG ulCompression;  // 0 none, 1 RLE8, 2 RLE4
    ULONG cColors;        // colour table entries to take, 1 to 256
    ULONG offColors;      // colour table offset in the file
    ULONG cbColorEntry;   // 3 (blue, green, red) or 4 (and options)
    ULONG offBits;        // pixel data offset in the file
};

// Bytes of one packed row of cx pixels at cBits bits, padded to 4 bytes.
inline uint64_t BmpRowBytes(ULONG cx, ULONG cBits) { return ((uint64_t)cx * cBits + 31) / 32 * 4; }

// Header readers: fill the layout from the file, or return ERR_UNSUPPORTED / ERR_INTEGRITY.
// The caller has checked that the 14-byte file header and the 4-byte header size are present.
LONG ReadHeaderOS2v1(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout);
LONG ReadHeaderOS2v2(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout);
LONG ReadHeaderWindows(const BYTE* pbFile, ULONG cbFile, BMPLAYOUT* playout);

// Builds the block described by the layout: checks the colour table and the pixel data
// against the file, allocates, copies the palette and converts the pixels. Run-length data
// leaves the pixels of each index in paulCounts (256 entries, zero beforehand).
LONG ReadBitmapBody(const BYTE* pbFile, ULONG cbFile, const BMPLAYOUT& layout, PBITMAPDATAHEADER* ppbmd,
                    PULONG paulCounts);

// ReadBMP, and for run-length files the pixels of each index (aulCounts, zero beforehand),
// counted while decoding, with *pfCounted true; false when the pixels were not counted.
LONG ReadBMPCounted(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat, PULONG paulCounts,
                    bool* pfCounted);

// Uncompressed rows to the 8-bit pixel area; source rows are ((bits * cx + 31) / 32) * 4 bytes
// apart, taken from the last row first when fTopDown.
void ExpandPixels1(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown);
void ExpandPixels4(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown);
void CopyPixels8(const BYTE* pbSource, PBYTE pbArea, ULONG cx, ULONG cy, bool fTopDown);

// Run-length data to the 8-bit pixel area (zero-filled beforehand). Runs may reach into the
// padding of a stored row (its length rounded up to 4 bytes); those pixels are dropped. Returns
// 0, or ERR_INTEGRITY when a run would write past that padding or the last row, a pixel would name
// a colour at or above cColors, or the data ends before the end-of-picture code. Pixels the
// data skips keep index 0, so the picture is never scanned afterwards (a small file may
// describe a large picture). On success paulCounts (256 entries, zero beforehand) holds the
// number of pixels of each index, counted from the runs as they are decoded.
LONG DecodeRle8(const BYTE* pbData, ULONG cbData, PBYTE pbArea, ULONG cx, ULONG cy, ULONG cColors,
                PULONG paulCounts);
LONG DecodeRle4(const BYTE* pbData, ULONG cbData, PBYTE pbArea, ULONG cx, ULONG cy, ULONG cColors,
                PULONG paulCounts);

// At 8 bits a BMP file's rows are the block's rows byte for byte, so the file is its headers
// followed by the block's pixel area. For such a block and a BMP variant (FMT_OS2BMP1 ..
// FMT_WINBMP) this puts the headers and colour table in pbHeaders (room for BMP_MAX_HEADERS
// bytes), their size in *pcbHeaders and the whole file's in *pcbFile, and returns true; false,
// with nothing written, for a block the variant stores at another depth or cannot describe.
#define BMP_MAX_HEADERS (BMP_FILEHEADER_SIZE + 64 + 4 * 256)
bool BmpHeadersOfBlockRows(const BITMAPDATAHEADER* pbmd, ULONG idFormat, PBYTE pbHeaders, PULONG pcbHeaders,
                           PULONG pcbFile);

// Reads a file whose pixel rows are the block's own (8 bits, uncompressed, bottom-up) without
// an image of the whole file: pbHead holds its first cbHead bytes (zeros after them), which
// must take in the headers, the colour table and the start of the rows; the rest of the rows
// are read from hf, positioned at cbHead, straight into the block. The result is the one
// ReadBMP gives for the whole file. Returns false, having read and allocated nothing, for any
// other file; else true with the result in *plResult.
bool ReadBmpRowsDirect(const BYTE* pbHead, ULONG cbHead, ULONG cbFile, HFILE hf, PBITMAPDATAHEADER* ppbmd,
                       PULONG pidFormat, LONG* plResult);
