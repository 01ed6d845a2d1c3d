// Public interface of the image library (libmorlane2.so): the bitmap data block and the
// exported operations on it. Every export that can fail returns 0 on success, a positive
// operating-system code, or one of the ERR_ codes below; on failure no out-parameter is written.
#pragma once
#include "platform/types.h"

#define ERR_PMCALL (-1)
#define ERR_NOFORMAT (-2)
#define ERR_UNSUPPORTED (-3)
#define ERR_INTEGRITY (-4)

// Palette classification (ulColorMode).
#define MODE_MONO 1
#define MODE_GRAY 2
#define MODE_GRAY16 3
#define MODE_COLOR 4
#define MODE_COLOR16 5

// File formats.
#define FMT_OS2BMP1 1
#define FMT_OS2BMP2 2
#define FMT_WINBMP 3
#define FMT_EPS 4
#define FMT_GIF 5
#define FMT_IMG 6
#define FMT_MAC 7
#define FMT_PCX 8
#define FMT_TIFF 9

#define FF_IMPORT 0x1
#define FF_EXPORT 0x2

// Conversion modes of CONVERTBITMAP.
#define CONV_NONE 0
#define CONV_MONO 1
#define CONV_MONO_DITHER 2
#define CONV_GRAY16 3
#define CONV_GRAY16_DITHER 4
#define CONV_COLOR16 5
#define CONV_COLOR16_DITHER 6

#define BITMAPDATA_HEADER_SIZE 65536
#define BITMAPDATA_HEADER_PAGE 4096

// The largest picture the library makes, in pixels (16384 x 16384): a block for more is refused
// with ERROR_NOT_ENOUGH_MEMORY (8) before anything is allocated, by the readers and by every
// operation that makes a block, so that a small file cannot claim gigabytes.
#define BITMAP_MAX_PIXELS (1ull << 28)

#pragma pack(push, 1)
struct BITMAPDATAHEADER {
    ULONG cbSize;                  // 65536 + bmp2.cbImage
    ULONG ulColorMode;             // MODE_*
    BITMAPINFOHEADER2 bmp2;        // description of the pixels
    RGB2 argbColor[256];           // palette; entries 0 .. cclrUsed - 1 are valid
    BYTE abReserved[64440];
};
#pragma pack(pop)
typedef BITMAPDATAHEADER* PBITMAPDATAHEADER;

static_assert(sizeof(BITMAPDATAHEADER) == 65536, "the pixel area starts at 65536");
static_assert(offsetof(BITMAPDATAHEADER, ulColorMode) == 4, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2) == 8, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cx) == 12, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cy) == 16, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cPlanes) == 20, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cBitCount) == 22, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.ulCompression) == 24, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cbImage) == 28, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cxResolution) == 32, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cyResolution) == 36, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cclrUsed) == 40, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cclrImportant) == 44, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.usUnits) == 48, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.usReserved) == 50, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.usRecording) == 52, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.usRendering) == 54, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cSize1) == 56, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.cSize2) == 60, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.ulColorEncoding) == 64, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, bmp2.ulIdentifier) == 68, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, argbColor) == 72, "header layout");
static_assert(offsetof(BITMAPDATAHEADER, abReserved) == 1096, "header layout");

// Pixel area of a block: one byte per pixel, rows bottom-up, each row padded to 4 bytes.
inline PBYTE BlockPixels(PBITMAPDATAHEADER pbmd) { return reinterpret_cast<PBYTE>(pbmd) + BITMAPDATA_HEADER_SIZE; }
inline const BYTE* BlockPixels(const BITMAPDATAHEADER* pbmd) { return reinterpret_cast<const BYTE*>(pbmd) + BITMAPDATA_HEADER_SIZE; }
inline ULONG Stride(ULONG cx) { return (cx + 3) & ~3u; }

extern "C" {

LONG GETVERSIONMORLANE2(PSZ pszBuffer);

LONG CREATEBITMAP(PBITMAPDATAHEADER* ppbmdNew, ULONG cx, ULONG cy, ULONG ulColor);
LONG DUPLICATEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew);
LONG CUTBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, PRECTL prcl);
LONG MERGEBITMAP(PBITMAPDATAHEADER pbmdBase, PBITMAPDATAHEADER pbmdPasted,
                 PBITMAPDATAHEADER* ppbmdNew, LONG x, LONG y);

LONG RESIZEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew, ULONG cxNew, ULONG cyNew);
LONG MIRRORBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew);
LONG INVERTBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew);
LONG ROTATEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew);
// MIRRORBITMAP and INVERTBITMAP on the block itself, for a caller that owns it alone (the
// converter): no new block, nothing that can fail. Never for a block that others may read.
void MIRRORBITMAPINPLACE(PBITMAPDATAHEADER pbmd);
void INVERTBITMAPINPLACE(PBITMAPDATAHEADER pbmd);

ULONG DETERMINEPALETTE(PBITMAPDATAHEADER pbmd);
void GETPALETTESTATISTICS(PBITMAPDATAHEADER pbmd, PULONG paulCounts);
LONG NEGATIVEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew);

// Converts the block in place (mode CONV_*; modes above 6 act as 0). Returns 0, or the
// allocation code when the error rows of a dithering mode cannot be allocated; the block is
// then left unconverted.
LONG CONVERTBITMAP(PBITMAPDATAHEADER pbmd, ULONG ulMode, volatile ULONG* pfCancel);

LONG IMPORTBITMAP(PCSZ pszFileName, PBITMAPDATAHEADER* ppbmdNew, PULONG pidFormat);
LONG EXPORTBITMAP(PBITMAPDATAHEADER pbmd, ULONG idFormat, PCSZ pszFileName);
ULONG GETFORMATDESCRIPTION(ULONG idFormat, PULONG pflFlags, PSZ pszExtension, PSZ pszDescription);
void FILLFORMATLIST(HWND hwndListBox, ULONG flMask);

LONG LOADBITMAP(HAB hab, PBITMAPDATAHEADER pbmd, HBITMAP* phbm);
LONG UNLOADBITMAP(HAB hab, HBITMAP hbm, PBITMAPDATAHEADER* ppbmdNew);

// Prints the picture as one job on the print queue pszQueue, the job titled pszComment: centred,
// covering lArea percent of the page with lBorder percent kept free on each side; in colour, or
// as a dithered black-and-white picture at a third (bResolution 0), half (1) or all (2) of the
// device resolution, with grey levels from the weights (hundredths) and brightness (50 neutral),
// sharpened when asked. Returns 0 once the print server has the job, ERR_PMCALL when the queue,
// the server or a device call fails (the window system's error information says why), or
// RESIZEBITMAP's code. The picture is only read.
LONG PRINTBITMAP(HAB hab, PBITMAPDATAHEADER pbmd, PCSZ pszQueue, PCSZ pszComment, BYTE bResolution, LONG lBorder,
                 LONG lArea, LONG lRed, LONG lGreen, LONG lBlue, LONG lBrightness, BOOL fSharpen, BOOL fColor);

}  // extern "C"
