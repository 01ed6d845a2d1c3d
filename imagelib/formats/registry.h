// Inside the image library: the format tables and dispatch of the registry.
#pragma once
#include "imagelib/formats/formats.h"

// The reader the signature table (and the MacBinary test) chooses for the first bytes of a
// file, or nullptr. pbFile holds at least 4096 bytes, zeros after the file's end.
PFNREADER ChooseReader(const BYTE* pbFile);

// Builds the complete file image of a block in a writable format (FMT_OS2BMP1 ... FMT_TIFF
// with a writer); the caller frees it with DosFreeMem. Stops the library on any other id.
LONG BuildFileImage(PBITMAPDATAHEADER pbmd, ULONG idFormat, PVOID* ppvFile, PULONG pcbFile);
