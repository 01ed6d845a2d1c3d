// Copying an LZW string from earlier in the output, shared by the TIFF and GIF decoders.
#pragma once
#include <cstring>
#include "imagelib/formats/formats.h"

// Bytes a copy with slack may read and write past the end of its string.
#define LZW_COPY_SLACK 16

// Copies a string to pbTo. With room for it, strings move in 16-byte steps: the string lies
// wholly before pbTo, so this copy never writes over a byte of it that a later step reads;
// the bytes written past its end are overwritten by what follows.
inline void CopyString(const BYTE* pbFrom, PBYTE pbTo, ULONG cb, bool fSlack) {
    if (!fSlack) {
        std::memmove(pbTo, pbFrom, cb);
        return;
    }
    ULONG i = 0;
    do {
        uint64_t ull0, ull1;
        std::memcpy(&ull0, pbFrom + i, 8);
        std::memcpy(&ull1, pbFrom + i + 8, 8);
        std::memcpy(pbTo + i, &ull0, 8);
        std::memcpy(pbTo + i + 8, &ull1, 8);
        i += 16;
    } while (i < cb);
}
