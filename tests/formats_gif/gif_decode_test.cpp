// The code-stream decoder's ways for a first image that covers the whole picture (in the area, in
// segments), held against its row-by-row way on the same streams: all must give the same pixels
// and the same result.
#include "tests/formats_gif/gif_decode_fixture.h"

namespace {

// A stream from the encoder for a cx x cy picture of few colours in runs, so that strings grow
// long; without the terminator when fCut.
Bytes EncodedStream(ULONG cx, ULONG cy, ULONG m, bool fCut = false) {
    Bytes area((size_t)Stride(cx) * cy);
    for (size_t i = 0; i < area.size(); ++i) area[i] = (BYTE)((i / 7 + i * i / 4093) % 3);
    Bytes out(GIFStreamBound(cx, cy));
    std::vector<ULONG> hash(GIF_HASH_SLOTS + 1);
    out.resize(EncodeGIFStream(area.data(), cx, cy, m, 0xFF, out.data(), hash.data()));
    return Bytes(out.begin() + 1, out.end() - (fCut ? out.size() / 3 : 0));
}

// Strings of 1, 2, ... n pixels of root 1, each code repeating the string just defined.
std::vector<ULONG> GrowingStrings(ULONG n, ULONG m) {
    std::vector<ULONG> codes = {1u << m, 1};
    for (ULONG c = (1u << m) + 2; c < (1u << m) + 1 + n && c < 4096; ++c) codes.push_back(c);
    return codes;
}

// Data in a short sub-block, then in full ones.
Bytes MixedBlocks(const Bytes& data) {
    Bytes out = {7};
    out.insert(out.end(), data.begin(), data.begin() + 7);
    const Bytes rest = SubBlocks(Bytes(data.begin() + 7, data.end()));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST(GifDecodeInArea, GivesWhatTheRowByRowWayGives) {
    std::vector<ULONG> deferred = RootCodes(Bytes(5000, 9), 8);   // 4096 entries, then no clear
    deferred.pop_back();
    deferred.insert(deferred.end(), {300, 4000, 256, 7, 258, 257});
    std::vector<ULONG> pastTheEnd = GrowingStrings(30, 2);
    pastTheEnd.push_back(63);   // a bad code after the image is complete is never read
    struct Case {
        const char* what;
        Bytes blocks;
        ULONG m, cColors, cx, cy;
        bool fInterlaced;
        LONG rc = 0;
    } cases[] = {
        {"long strings over many sub-blocks", EncodedStream(64, 100, 2), 2, 4, 64, 100, false},
        {"long strings, interlaced rows", EncodedStream(64, 101, 2), 2, 4, 64, 101, true},
        {"eight-bit codes", EncodedStream(128, 90, 8), 8, 256, 128, 90, false},
        {"stream that stops early", EncodedStream(64, 100, 2, true), 2, 4, 64, 100, false},
        {"interlaced stream that stops early", EncodedStream(64, 11, 2, true), 2, 4, 64, 11, true},
        {"sub-blocks of mixed lengths", MixedBlocks(PackCodes(GrowingStrings(90, 2), 2)), 2, 4, 8, 600, false},
        {"codes that straddle one-byte sub-blocks", SubBlocks(PackCodes(GrowingStrings(40, 2), 2), 1), 2, 4, 8, 120, false},
        {"a full dictionary without a clear", SubBlocks(PackCodes(deferred, 8)), 8, 256, 100, 60, false},
        {"a string past the end of the picture", SubBlocks(PackCodes(pastTheEnd, 2)), 2, 4, 4, 100, false},
        {"widest codes", SubBlocks(PackCodes(GrowingStrings(80, 11), 11)), 11, 256, 40, 90, true},
        {"no end code before the terminator", SubBlocks(PackCodes({4, 3, 3}, 2)), 2, 4, 8, 2, false},
        {"first code no root", SubBlocks(PackCodes({6, 5}, 2)), 2, 4, 4, 4, false, ERR_INTEGRITY},
        {"code above the next free code", SubBlocks(PackCodes({4, 1, 2, 3, 9, 5}, 2)), 2, 4, 4, 4, false, ERR_INTEGRITY},
        {"root without a colour", SubBlocks(PackCodes({4, 1, 2, 5}, 2)), 2, 2, 4, 4, false, ERR_INTEGRITY},
        {"root without a colour above 256", SubBlocks(PackCodes({2048, 300, 2049}, 11)), 11, 256, 4, 4, false, ERR_INTEGRITY},
    };
    for (const Case& c : cases) {
        const Decoded rows = Decode(c.blocks, c.m, c.cColors, c.cx, c.cy, c.fInterlaced, Way::Rows);
        EXPECT_EQ(rows.rc, c.rc) << c.what;
        if (c.rc == 0) {
            EXPECT_NE(rows.area, Bytes(rows.area.size(), kFill)) << c.what << ": nothing decoded";
        }
        for (Way way : {Way::Area, Way::Segments}) {
            const Decoded whole = Decode(c.blocks, c.m, c.cColors, c.cx, c.cy, c.fInterlaced, way);
            EXPECT_EQ(whole.rc, c.rc) << c.what << ", way " << (int)way;
            // On a failure the reader drops the picture.
            if (c.rc == 0) {
                EXPECT_EQ(whole.area, rows.area) << c.what << ", way " << (int)way;
            }
        }
    }
}

}  // namespace
