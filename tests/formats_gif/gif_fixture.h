// Builds GIF files and raw code streams in memory and hands them to the reader as the importer
// would.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

using Bytes = std::vector<BYTE>;
using Colour = std::array<BYTE, 3>;
using Colours = std::vector<Colour>;

// Packs codes least significant bit first with the widths a decoder reads them at: m + 1 after a
// clear, one bit more each time the next free code reaches 2^width, at most 12.
inline Bytes PackCodes(const std::vector<ULONG>& codes, ULONG m) {
    const ULONG clear = 1u << m, end = clear + 1;
    ULONG next = clear + 2, width = m + 1;
    bool first = true;
    Bytes out;
    uint64_t bits = 0;
    ULONG held = 0;
    for (ULONG code : codes) {
        bits |= (uint64_t)code << held;
        held += width;
        for (; held >= 8; held -= 8, bits >>= 8) out.push_back((BYTE)bits);
        if (code == clear) {
            next = clear + 2, width = m + 1, first = true;
        } else if (code != end) {
            if (!first && next < 4096 && ++next == (1u << width) && width < 12) ++width;
            first = false;
        }
    }
    if (held) out.push_back((BYTE)bits);
    return out;
}

// A stream that sends every pixel as its own root code.
inline std::vector<ULONG> RootCodes(const Bytes& pixels, ULONG m) {
    std::vector<ULONG> codes{1u << m};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back((1u << m) + 1);
    return codes;
}

// Data split into sub-blocks of cbBlock bytes, with the zero-length terminator.
inline Bytes SubBlocks(const Bytes& data, size_t cbBlock = 255) {
    Bytes out;
    for (size_t i = 0; i < data.size(); i += cbBlock) {
        size_t n = std::min(cbBlock, data.size() - i);
        out.push_back((BYTE)n);
        out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    out.push_back(0);
    return out;
}

inline BYTE TableBitsField(size_t cEntries) {
    BYTE s = 0;
    while ((2u << s) < cEntries) ++s;
    return s;
}

struct GifFile {
    Bytes b;

    GifFile& Screen(USHORT cx, USHORT cy, const Colours& global = {}, BYTE bBackground = 0) {
        b = {'G', 'I', 'F', '8', '9', 'a'};
        Put16(cx);
        Put16(cy);
        b.push_back(global.empty() ? 0 : (BYTE)(0x80 | TableBitsField(global.size())));
        b.push_back(bBackground);
        b.push_back(0);
        Table(global);
        return *this;
    }
    GifFile& Extension(BYTE bLabel, const Bytes& payload) {
        b.push_back(0x21);
        b.push_back(bLabel);
        Raw(SubBlocks(payload));
        return *this;
    }
    // An image whose code stream is given whole (minimum code size byte excluded).
    GifFile& Image(USHORT x, USHORT y, USHORT cx, USHORT cy, BYTE m, const Bytes& blocks,
                   const Colours& local = {}, bool fInterlaced = false) {
        b.push_back(0x2C);
        Put16(x);
        Put16(y);
        Put16(cx);
        Put16(cy);
        b.push_back((BYTE)((local.empty() ? 0 : 0x80 | TableBitsField(local.size())) | (fInterlaced ? 0x40 : 0)));
        Table(local);
        b.push_back(m);
        Raw(blocks);
        return *this;
    }
    // An image of the given pixels, top row first, sent as root codes.
    GifFile& Pixels(USHORT x, USHORT y, USHORT cx, USHORT cy, const Bytes& pixels, const Colours& local = {},
                    BYTE m = 2) {
        return Image(x, y, cx, cy, m, SubBlocks(PackCodes(RootCodes(pixels, m), m)), local);
    }
    GifFile& Trailer() {
        b.push_back(0x3B);
        return *this;
    }
    GifFile& Raw(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }

private:
    void Put16(ULONG v) {
        b.push_back((BYTE)v);
        b.push_back((BYTE)(v >> 8));
    }
    void Table(const Colours& colours) {
        for (const Colour& c : colours) b.insert(b.end(), c.begin(), c.end());
    }
};

struct ReadResult {
    LONG rc = 0;
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ReadResult() = default;
    ReadResult(const ReadResult&) = delete;
    ~ReadResult() {
        if (pbmd) DosFreeMem(pbmd);
    }
    BYTE Pixel(ULONG x, ULONG yFromTop) const {
        return BlockPixels(pbmd)[(pbmd->bmp2.cy - 1 - yFromTop) * Stride(pbmd->bmp2.cx) + x];
    }
    // All pixels, top row first, row padding left out.
    Bytes Rows() const {
        Bytes out;
        for (ULONG y = 0; y < pbmd->bmp2.cy; ++y)
            for (ULONG x = 0; x < pbmd->bmp2.cx; ++x) out.push_back(Pixel(x, y));
        return out;
    }
    Colour PaletteEntry(ULONG i) const {
        const RGB2& rgb = pbmd->argbColor[i];
        return {rgb.bRed, rgb.bGreen, rgb.bBlue};
    }
};

// The file in a buffer of at least 4096 bytes. The importer zero-fills the rest; bFill lets a test
// put bytes there that the reader must not take for file data.
inline void ReadFile(const Bytes& file, ReadResult* pr, BYTE bFill = 0xA5) {
    Bytes buffer(std::max<size_t>(4096, (file.size() + 4095) & ~size_t(4095)), bFill);
    std::memcpy(buffer.data(), file.data(), file.size());
    pr->rc = ReadGIF(buffer.data(), (ULONG)file.size(), &pr->pbmd, &pr->idFormat);
}
