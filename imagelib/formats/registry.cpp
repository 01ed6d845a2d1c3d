// The format table, the signature table and the export table, and the questions about them.
#include "imagelib/formats/registry.h"
#include <cstring>
#include "runtime/runtime.h"

namespace {

// szExtension holds three letters and their terminating zero, so a four-letter extension would not
// fit.
struct FORMATENTRY {
    ULONG idFormat;
    ULONG flFlags;
    CHAR szExtension[4];
    PCSZ pszDescription;
};

// Rows are found by idFormat, since three of them share the extension BMP. A row with FF_EXPORT
// needs a matching row in aExports, or BuildFileImage stops at its assertion.
const FORMATENTRY aFormats[] = {
    {FMT_OS2BMP1, FF_IMPORT | FF_EXPORT, "BMP", "OS/2 1.x bitmap"},
    {FMT_OS2BMP2, FF_IMPORT | FF_EXPORT, "BMP", "OS/2 2.x bitmap"},
    {FMT_WINBMP, FF_IMPORT | FF_EXPORT, "BMP", "Windows 3.x bitmap"},
    {FMT_EPS, FF_IMPORT, "EPS", "Encapsulated Postscript (TIFF preview)"},
    {FMT_GIF, FF_IMPORT | FF_EXPORT, "GIF", "CompuServe Graphics Interchange Format"},
    {FMT_IMG, FF_IMPORT, "IMG", "Digital Research GEM bitmap"},
    {FMT_MAC, FF_IMPORT, "MAC", "Apple MacPaint bitmap"},
    {FMT_PCX, FF_IMPORT | FF_EXPORT, "PCX", "ZSoft PC Paintbrush"},
    {FMT_TIFF, FF_IMPORT | FF_EXPORT, "TIF", "Tagged Image File Format"},
};
const ULONG cFormats = sizeof(aFormats) / sizeof(aFormats[0]);

// Both numbers apply to the first four file bytes read as a little-endian value, so the first byte
// is the lowest: "BM" is 42 4D and gives 0x4D42. Bytes masked out must be 0 in ulValue, or the row
// can never match.
struct SIGNATURE {
    ULONG ulMask;
    ULONG ulValue;
    PFNREADER pfnReader;
};

// The first matching row wins, but no two rows can match the same four bytes, so their order is
// free.
const SIGNATURE aSignatures[] = {
    {0x0000FFFF, 0x00004D42, ReadBMP},           // "BM"
    {0x0000FFFF, 0x00004142, ReadBitmapArray},   // "BA"
    {0x00FFFFFF, 0x00464947, ReadGIF},           // "GIF"
    {0x00FF00FF, 0x0001000A, ReadPCX},           // 0A, any version, 01
    {0xFFFFFFFF, 0x002A4949, ReadTIFFIntel},     // "II" 2A 00
    {0xFFFFFFFF, 0x2A004D4D, ReadTIFFMotorola},  // "MM" 00 2A
    {0xFFFFFFFF, 0x02000000, ReadMacPaint},      // 00 00 00 02
    {0xFFFFFFFF, 0x08000100, ReadIMG},           // 00 01 00 08
    {0xFFFFFFFF, 0xC6D3D0C5, ReadEPS},           // C5 D0 D3 C6
};

struct EXPORTENTRY {
    ULONG idFormat;
    PFNWRITER pfnWriter;
};

const EXPORTENTRY aExports[] = {
    {FMT_OS2BMP1, WriteOS2BMP1}, {FMT_OS2BMP2, WriteOS2BMP2}, {FMT_WINBMP, WriteWinBMP},
    {FMT_GIF, WriteGIF},         {FMT_PCX, WritePCX},         {FMT_TIFF, WriteTIFF},
};
const ULONG cExports = sizeof(aExports) / sizeof(aExports[0]);


// A MacPaint file inside a MacBinary wrapper: byte 0 zero and the file type "PNTG" at 65.
bool IsMacBinaryPaint(const BYTE* pbFile) { return pbFile[0] == 0 && std::memcmp(pbFile + 65, "PNTG", 4) == 0; }

}  // namespace

PFNREADER ChooseReader(const BYTE* pbFile) {
    const ULONG w = GetLE32(pbFile);
    for (const SIGNATURE& sig : aSignatures) {
        if ((w & sig.ulMask) == sig.ulValue) return sig.pfnReader;
    }
    // Tried only after every signature has failed; it looks as far as byte 68, well beyond the
    // four bytes tested above.
    return IsMacBinaryPaint(pbFile) ? ReadMacPaint : nullptr;
}

LONG BuildFileImage(PBITMAPDATAHEADER pbmd, ULONG idFormat, PVOID* ppvFile, PULONG pcbFile) {
    ULONG i = 0;
    while (i < cExports && aExports[i].idFormat != idFormat) i++;
    // An unknown id, or one that can only be imported, leaves i equal to cExports, one past the
    // last row.
    RTASSERT(i < cExports);
    return aExports[i].pfnWriter(pbmd, ppvFile, pcbFile);
}

// Each output pointer may be null and is then skipped. pszExtension needs 4 bytes; pszDescription
// is filled without a length check and needs 39 bytes for the longest text in the table.
extern "C" ULONG GETFORMATDESCRIPTION(ULONG idFormat, PULONG pflFlags, PSZ pszExtension, PSZ pszDescription) {
    ULONG i = 0;
    while (i < cFormats && aFormats[i].idFormat != idFormat) i++;
    RTASSERT(i < cFormats);
    const FORMATENTRY& fmt = aFormats[i];
    if (pflFlags) *pflFlags = fmt.flFlags;
    if (pszExtension) std::memcpy(pszExtension, fmt.szExtension, sizeof(fmt.szExtension));
    if (pszDescription) std::strcpy(pszDescription, fmt.pszDescription);
    return fmt.idFormat;
}
