// The GIF code-stream coders shared by the GIF reader and writer.
#pragma once
#include "imagelib/formats/formats.h"


#define GIF_MAX_CODES 4096
#define GIF_HASH_BITS 13
#define GIF_HASH_SLOTS (1u << GIF_HASH_BITS)

// Where one image of a file lands in the picture. Pixels outside the image rectangle or
// outside the picture are discarded.
struct GIFTARGET {
    PBYTE pbArea;        // the picture's pixel area, rows bottom-up
    ULONG cxPicture;
    ULONG cyPicture;
    ULONG xLeft;         // image rectangle, top line counted from the top of the picture
    ULONG yTop;
    ULONG cx;            // image width, at least 1
    ULONG cy;
    bool fInterlaced;
    bool fUniform;       // the rectangle holds only bFill so far (the first image of a file)
    BYTE bFill;
};

// Decoder dictionary, allocated once per image by the caller. A string is cut into chunks of 8
// pixels from its start; an entry holds the last chunk (1 to 8 pixels, the rest zero) and the
// code of the string before it, so that a short string is written with one 8-byte store.
struct GIFDICTIONARY {
    uint64_t aullChunk[GIF_MAX_CODES];
    USHORT ausPrefix[GIF_MAX_CODES];
    USHORT ausLength[GIF_MAX_CODES];
    BYTE abFirst[GIF_MAX_CODES];
    BYTE abStack[GIF_MAX_CODES + 8];  // one string, with room for the last store
};

// Decodes the code stream whose first sub-block (its length byte) is at pbBlocks; no byte at or
// after pbEnd is read. Root code i is stored as pixel pbColors[i] and must be below cColors
// (at most 256). cbMinCode is 1 to 11. Returns 0 at the end code, when the image is complete or
// when the data stops; ERR_INTEGRITY for a code above the next free code, a code after a clear
// that is not a root, or a root at or above cColors.
LONG DecodeGIFStream(const BYTE* pbBlocks, const BYTE* pbEnd, ULONG cbMinCode, const BYTE* pbColors,
                     ULONG cColors, const GIFTARGET* ptarget, GIFDICTIONARY* pdict);

// The commonest image, the first of its file covering the whole picture with rows that need no
// padding, is decoded in stream order into the area and its rows moved to their places after.
// With fSegments, the parts of the stream between clear codes are decoded on several threads;
// the result is the same either way. ERROR_NOT_ENOUGH_MEMORY when the work buffer cannot be had.
bool DecodesInArea(const GIFTARGET* ptarget);
LONG DecodeGIFStreamInArea(const BYTE* pbBlocks, const BYTE* pbEnd, ULONG cbMinCode, const BYTE* pbColors,
                           ULONG cColors, const GIFTARGET* ptarget, bool fSegments);
// Whether decoding in segments pays for an image decoded in the area.
bool DecodesInSegments(const GIFTARGET* ptarget, const BYTE* pbBlocks, const BYTE* pbEnd);

// Codes the picture's pixels (top row first, each masked with bMask) with minimum code size
// cbMinCode (2 to 8) into pbOut: the code-size byte, the sub-blocks and the zero terminator.
// pulHash is a work table of GIF_HASH_SLOTS + 1 entries. Returns the number of bytes written,
// which is at most GIFStreamBound(cx, cy).
ULONG EncodeGIFStream(const BYTE* pbArea, ULONG cx, ULONG cy, ULONG cbMinCode, BYTE bMask, PBYTE pbOut,
                      ULONG* pulHash);

// Room the encoder may need for a cx x cy picture.
uint64_t GIFStreamBound(ULONG cx, ULONG cy);
