// Internal pieces of the TIFF reader and writer, shared with the EPS reader and the
// MacPaint reader (PackBits).
#pragma once
#include <atomic>
#include <functional>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

// TIFF field types.
#define TIFF_BYTE 1
#define TIFF_ASCII 2
#define TIFF_SHORT 3
#define TIFF_LONG 4
#define TIFF_RATIONAL 5
#define TIFF_SBYTE 6
#define TIFF_UNDEFINED 7
#define TIFF_SSHORT 8
#define TIFF_SLONG 9
#define TIFF_SRATIONAL 10
#define TIFF_FLOAT 11

#define TIFF_COMPRESSION_NONE 1
#define TIFF_COMPRESSION_LZW 5
#define TIFF_COMPRESSION_PACKBITS 32773

// Where a list of values (of a strip offset or colour map entry) sits in the file.
struct TIFFVALUES {
    const BYTE* pb;   // first value (inside the entry or at its offset), checked to lie in the file
    ULONG cValues;
    ULONG cbValue;    // 2 for SHORT, 4 for LONG
};
inline ULONG TiffValue(const TIFFVALUES& tv, ULONG i) {
    return tv.cbValue == 2 ? GetLE16(tv.pb + 2 * i) : GetLE32(tv.pb + 4 * i);
}

// What the reader takes from the first directory.
struct TIFFIMAGE {
    ULONG cx, cy;
    ULONG cBits;
    ULONG ulCompression;
    ULONG ulPhotometric;
    ULONG cRowsPerStrip;   // 1 .. cy
    ULONG ulFillOrder;
    ULONG ulPredictor;
    TIFFVALUES tvStrips;   // StripOffsets
    TIFFVALUES tvColors;   // ColorMap, cValues 0 when absent
};

// Turns a big-endian TIFF in pb[0 .. cb) into a little-endian one in place (header and first
// directory). Returns 0, or ERR_INTEGRITY when the directory lies outside the bytes.
LONG ConvertTIFFByteOrder(PBYTE pb, ULONG cb);

// Reads the first directory of a little-endian TIFF. Returns 0, ERR_UNSUPPORTED for a layout
// the reader does not handle, or ERR_INTEGRITY for values that do not fit the file.
LONG ParseTIFFDirectory(const BYTE* pb, ULONG cb, TIFFIMAGE* pti);

// Decodes the strips into the rows of the block (cx, cy and cclrUsed already set). With
// paulCounts (256 entries), adds to it the pixels of each index as the rows are written.
LONG ReadTIFFStrips(const BYTE* pb, ULONG cb, const TIFFIMAGE& ti, PBITMAPDATAHEADER pbmd, PULONG paulCounts);

// Reads a TIFF (either byte order) that starts at pb; the reader of both signatures and of
// the EPS preview. A big-endian file is converted in place. With paulCounts (256 entries, zero
// beforehand), the pixels of each index are counted while the strips are read.
LONG ReadTIFFData(PBYTE pb, ULONG cb, PBITMAPDATAHEADER* ppbmd, PULONG paulCounts = nullptr);

// ReadTIFFIntel and ReadTIFFMotorola, with the pixels of each index in paulCounts (256
// entries, zero beforehand) and *pfCounted true on success, for the palette compaction.
LONG ReadTIFFCounted(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat, PULONG paulCounts,
                     bool* pfCounted);

// Decodes one LZW strip (TIFF variant) from pbIn[0 .. cbIn) into pbOut[0 .. cbOut). Returns 0
// at the end-of-information code; ERR_INTEGRITY for a code above the next free code, output
// beyond cbOut, or input that ends before the end code. *pcbOut receives the bytes produced.
LONG DecodeTIFFLZW(const BYTE* pbIn, ULONG cbIn, PBYTE pbOut, ULONG cbOut, PULONG pcbOut);

// Decodes cRows PackBits rows of cbRow bytes each. Returns 0 with the number of input bytes
// used in *pcbUsed (may be null), or ERR_INTEGRITY for a packet running past its row or input
// that ends early.
LONG DecodePackBits(const BYTE* pbIn, ULONG cbIn, PBYTE pbOut, ULONG cbRow, ULONG cRows,
                    PULONG pcbUsed);

// PackBits-codes one row; pbOut must hold cb + (cb + 127) / 128 bytes. Returns the coded length.
ULONG EncodePackBits(const BYTE* pbRow, ULONG cb, PBYTE pbOut);

// The lowest-numbered strip that failed so far, shared by the ranges of ForEachStripRange.
struct STRIPFAILURE {
    std::atomic<uint64_t> ullLowest{~0ull};   // the strip in the high half, its code in the low one
    // True while no strip at or below s has failed: strip s is still worth handling.
    bool Allows(ULONG s) const { return ullLowest.load(std::memory_order_relaxed) >> 32 > s; }
    void Record(ULONG s, LONG rc);
    LONG Code() const {
        uint64_t ull = ullLowest.load(std::memory_order_relaxed);
        return ull == ~0ull ? 0 : (LONG)(ULONG)ull;
    }
};

// Runs range(sFirst, sEnd, failure) over consecutive ranges that cover the strips 0 .. cStrips - 1,
// concurrently on a few threads (cbWork: the bytes read and written in all decides how many).
// Each range handles its strips in order while failure.Allows them and records a failing one.
// Returns 0, or the code of the lowest-numbered strip that failed.
LONG ForEachStripRange(ULONG cStrips, uint64_t cbWork, const std::function<void(ULONG, ULONG, STRIPFAILURE&)>& range);
