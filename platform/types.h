// Basic types of the platform layers, shared by every module.
// The image library uses only this header and platform/cp; it needs no window system.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t BYTE;
typedef char CHAR;
typedef int32_t BOOL;
typedef ULONG APIRET;
typedef void* PVOID;
typedef PVOID* PPVOID;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef BYTE* PBYTE;
typedef char* PSZ;
typedef const char* PCSZ;
typedef ULONG HMODULE;
typedef ULONG* PHMODULE;
typedef ULONG HFILE;
typedef HFILE* PHFILE;
typedef ULONG TID;
typedef ULONG HEV;
typedef ULONG* PHEV;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Bitmap description and palette entry shared by the image library and the graphics layer.
#pragma pack(push, 1)
struct RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
};
typedef RGB2* PRGB2;

struct BITMAPINFOHEADER2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
};
typedef BITMAPINFOHEADER2* PBITMAPINFOHEADER2;

// A BITMAPINFOHEADER2 followed directly by its colour table.
struct BITMAPINFO2 {
    BITMAPINFOHEADER2 hdr;
    RGB2 argbColor[1];
};
typedef BITMAPINFO2* PBITMAPINFO2;
#pragma pack(pop)

static_assert(sizeof(RGB2) == 4, "RGB2 is four bytes");
static_assert(sizeof(BITMAPINFOHEADER2) == 64, "BITMAPINFOHEADER2 is 64 bytes");

#define BCA_UNCOMP 0
#define BRA_BOTTOMUP 0
#define BCE_RGB 0

// Handles of the window and graphics layer. They are pointer-sized so that the layer may
// keep an object address in them; 0 is never a valid handle.
typedef uintptr_t LHANDLE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPAL;
typedef LHANDLE HRGN;
typedef LHANDLE HPOINTER;
typedef LHANDLE HACCEL;
typedef LHANDLE HATOMTBL;
typedef LHANDLE HINI;
typedef ULONG ATOM;

struct POINTL { LONG x; LONG y; };
typedef POINTL* PPOINTL;
struct RECTL { LONG xLeft; LONG yBottom; LONG xRight; LONG yTop; };
typedef RECTL* PRECTL;
struct SIZEL { LONG cx; LONG cy; };
typedef SIZEL* PSIZEL;
