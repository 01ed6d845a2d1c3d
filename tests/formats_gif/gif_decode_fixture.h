// Decoding one GIF code stream by each of the decoder's ways, for tests that hold them against
// each other.
#pragma once
#include "imagelib/formats/gif.h"
#include "tests/formats_gif/gif_fixture.h"

inline const BYTE kFill = 3;

struct Decoded {
    LONG rc;
    Bytes area;
};

// The decoder's ways for a first image covering the picture: row by row, in the area on the
// calling thread, in the area in segments between clear codes (threads where the picture is large).
enum class Way { Rows, Area, Segments };

// Decodes blocks (pbEnd at their last byte, so that any read past them is caught) into a cx x cy
// area that holds only kFill.
inline Decoded Decode(const Bytes& blocks, ULONG m, ULONG cColors, ULONG cx, ULONG cy, bool fInterlaced, Way way) {
    Decoded d{0, Bytes((size_t)Stride(cx) * cy, kFill)};
    BYTE abColors[256];
    for (ULONG i = 0; i < 256; ++i) abColors[i] = (BYTE)(255 - i);
    GIFTARGET target = {d.area.data(), cx, cy, 0, 0, cx, cy, fInterlaced, way != Way::Rows, kFill};
    EXPECT_EQ(DecodesInArea(&target), way != Way::Rows);
    const BYTE* pbEnd = blocks.data() + blocks.size();
    static GIFDICTIONARY dict;
    d.rc = way == Way::Rows ? DecodeGIFStream(blocks.data(), pbEnd, m, abColors, cColors, &target, &dict)
                            : DecodeGIFStreamInArea(blocks.data(), pbEnd, m, abColors, cColors, &target, way == Way::Segments);
    return d;
}
