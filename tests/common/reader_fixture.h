// Hands file bytes built in a test to a reader, as the importer would.
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

using Bytes = std::vector<BYTE>;

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

struct ReadResult {
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ~ReadResult() { if (pbmd) DosFreeMem(pbmd); }
    BYTE Pixel(ULONG x, ULONG yFromTop) const {
        return BlockPixels(pbmd)[(pbmd->bmp2.cy - 1 - yFromTop) * Stride(pbmd->bmp2.cx) + x];
    }
};

// The file in a buffer of at least 4096 bytes. The importer fills the rest with zeros; bFill
// lets a test put bytes there that a reader must not use.
inline void ReadWith(PFNREADER pfn, const Bytes& file, ReadResult* pr, BYTE bFill = 0) {
    Bytes buffer(std::max<size_t>(4096, (file.size() + 4095) & ~size_t(4095)), bFill);
    std::memcpy(buffer.data(), file.data(), file.size());
    pr->rc = pfn(buffer.data(), (ULONG)file.size(), &pr->pbmd, &pr->idFormat);
}
