// PackBits and LZW coding of strips.
#include "tiff_fixture.h"

using namespace tifftest;

namespace {

Bytes Encode(const Bytes& ab) {
    Bytes abOut(ab.size() + (ab.size() + 127) / 128);
    abOut.resize(EncodePackBits(ab.data(), (ULONG)ab.size(), abOut.data()));
    return abOut;
}

TEST(PackBits, EncodesRunsAndLiteralsAsLaidDown) {
    const BYTE p = 'p', q = 'q', r = 'r', s = 's', v = 'v';
    struct { Bytes abRow, abCoded; } aCases[] = {
        {{p, p, q, r, r, r, s}, {0xFF, p, 0x00, q, 0xFE, r, 0x00, s}},
        {Bytes(130, v), {0x81, v, 0xFF, v}},
        {{p, q, q, r}, {0x03, p, q, q, r}},   // two equal bytes inside a literal stay literal
        {{p}, {0x00, p}},
        {{p, p}, {0xFF, p}},
    };
    for (const auto& c : aCases) EXPECT_EQ(Encode(c.abRow), c.abCoded);
}

TEST(PackBits, LiteralPacketsStopAt128Bytes) {
    Bytes ab(300);
    for (size_t i = 0; i < ab.size(); i++) ab[i] = (BYTE)(i * 7);
    Bytes abCoded = Encode(ab);
    ASSERT_EQ(abCoded.size(), 300u + 3);
    EXPECT_EQ(abCoded[0], 127);
    EXPECT_EQ(abCoded[129], 127);
    EXPECT_EQ(abCoded[258], 43);
}

// The packet rule written out byte by byte: runs start at two equal bytes at a packet's start
// or at three equal bytes inside a literal; packets hold at most 128 bytes.
Bytes EncodeByRule(const Bytes& ab) {
    Bytes abOut;
    size_t i = 0, n = ab.size();
    while (i < n) {
        size_t cMax = std::min<size_t>(128, n - i), c = 1;
        if (cMax >= 2 && ab[i + 1] == ab[i]) {
            while (c < cMax && ab[i + c] == ab[i]) c++;
            abOut.insert(abOut.end(), {(BYTE)(257 - c), ab[i]});
        } else {
            while (c < cMax && !(i + c + 2 < n && ab[i + c] == ab[i + c + 1] && ab[i + c] == ab[i + c + 2])) c++;
            abOut.push_back((BYTE)(c - 1));
            abOut.insert(abOut.end(), ab.begin() + i, ab.begin() + i + c);
        }
        i += c;
    }
    return abOut;
}

TEST(PackBits, EncoderFollowsThePacketRuleOnLongRows) {
    for (ULONG ulRange : {2u, 3u, 5u, 256u}) {
        for (size_t cb : {65u, 66u, 67u, 130u, 1000u, 4001u}) {
            Bytes ab = Noise(cb, ulRange, (ULONG)cb + ulRange);
            for (size_t i = cb / 3; i < cb / 3 + cb / 4; i++) ab[i] = 7;   // runs across 64-byte steps
            for (size_t i = cb / 2; i + 1 < cb && i < cb / 2 + 140; i += 2) ab[i] = ab[i + 1] = (BYTE)i;
            EXPECT_EQ(Encode(ab), EncodeByRule(ab)) << cb << " bytes below " << ulRange;
        }
    }
}

TEST(PackBits, DecodesWhatItEncodes) {
    for (ULONG ulRange : {2u, 3u, 256u}) {
        Bytes ab = Noise(4000, ulRange, ulRange);
        for (size_t i = 1000; i < 1400; i++) ab[i] = 9;   // a long run across packets
        Bytes abCoded = Encode(ab);
        EXPECT_LE(abCoded.size(), ab.size() + (ab.size() + 127) / 128);
        Bytes abRows(4000);
        ULONG cbUsed = 0;
        // 4000 bytes as 4 rows of 1000: the encoder codes one row at a time.
        Bytes abAll;
        for (int row = 0; row < 4; row++) {
            Bytes abRow(ab.begin() + 1000 * row, ab.begin() + 1000 * (row + 1));
            Bytes abPart = Encode(abRow);
            abAll.insert(abAll.end(), abPart.begin(), abPart.end());
        }
        ASSERT_EQ(DecodePackBits(abAll.data(), (ULONG)abAll.size(), abRows.data(), 1000, 4, &cbUsed), 0);
        EXPECT_EQ(abRows, ab);
        EXPECT_EQ(cbUsed, abAll.size());
    }
}

TEST(PackBits, DecoderSkips0x80AndRefusesPacketsPastTheRowOrInput) {
    Bytes abOut(8, 0xEE);
    const Bytes abSkip = {0x80, 0x01, 'a', 'b', 0x80, 0xFE, 'c'};
    ULONG cbUsed = 0;
    ASSERT_EQ(DecodePackBits(abSkip.data(), (ULONG)abSkip.size(), abOut.data(), 5, 1, &cbUsed), 0);
    EXPECT_EQ(Bytes(abOut.begin(), abOut.begin() + 6), (Bytes{'a', 'b', 'c', 'c', 'c', 0xEE}));
    EXPECT_EQ(cbUsed, abSkip.size());
    struct { Bytes abIn; ULONG cbRow, cRows; } aBad[] = {
        {{0x02, 'a', 'b', 'c'}, 2, 2},          // literal runs past the row, not into the next
        {{0xFD, 'a'}, 3, 1},                    // run of 4 into a row of 3
        {{0x03, 'a', 'b'}, 4, 1},               // literal runs past the input
        {{0xFE}, 3, 1},                         // run without its byte
        {{0x00, 'a'}, 1, 2},                    // input ends before the last row
    };
    for (const auto& c : aBad) {
        Bytes abRows(c.cbRow * c.cRows);
        EXPECT_EQ(DecodePackBits(c.abIn.data(), (ULONG)c.abIn.size(), abRows.data(), c.cbRow, c.cRows, nullptr),
                  ERR_INTEGRITY);
    }
}

LONG DecodeLzw(const Bytes& abIn, Bytes& abOut, ULONG cbOut) {
    abOut.assign(cbOut, 0);
    ULONG cb = 0;
    LONG rc = DecodeTIFFLZW(abIn.data(), (ULONG)abIn.size(), abOut.data(), cbOut, &cb);
    if (rc == 0) abOut.resize(cb);
    return rc;
}

TEST(Lzw, DecodesStreamsOfEveryCodeWidth) {
    struct { Bytes abData; LzwOptions opt; } aCases[] = {
        {Noise(200000, 4, 3), {}},                       // clear codes when the table fills
        {Noise(60000, 256, 5), {}},                      // mostly 9..12-bit literals
        {Noise(200000, 3, 7), {true, true, false}},      // full table kept without clearing
        {Noise(3000, 2, 9), {false, true, true}},        // no leading clear code
        {Bytes(5000, 0x41), {}},                         // code equal to the next free code
        {{0x17}, {}},
    };
    for (const auto& c : aCases) {
        for (ULONG cbSpare : {64u, 0u}) {   // a roomy buffer, and one that ends at the last string
            Bytes abOut;
            ASSERT_EQ(DecodeLzw(EncodeLzw(c.abData, c.opt), abOut, (ULONG)c.abData.size() + cbSpare), 0);
            EXPECT_EQ(abOut, c.abData);
        }
    }
}

TEST(Lzw, RefusesMalformedStreams) {
    Bytes abData = Noise(5000, 16, 11);
    Bytes abOut;
    LzwOptions optNoEnd;
    optNoEnd.fEndCode = false;
    // Without the end code the stream runs into the end of its bytes.
    EXPECT_EQ(DecodeLzw(EncodeLzw(abData, optNoEnd), abOut, 6000), ERR_INTEGRITY);
    // More output than the strip buffer holds.
    EXPECT_EQ(DecodeLzw(EncodeLzw(abData), abOut, 4999), ERR_INTEGRITY);
    // Clear, 'A', then code 300 while 258 is the next free code: 9-bit codes 256, 65, 300.
    const Bytes abAbove = {0x80, 0x10, 0x65, 0x80};
    EXPECT_EQ(DecodeLzw(abAbove, abOut, 100), ERR_INTEGRITY);
    // Right after a clear code only a single byte may follow: 256, 258.
    const Bytes abAfterClear = {0x80, 0x40, 0x80};
    EXPECT_EQ(DecodeLzw(abAfterClear, abOut, 100), ERR_INTEGRITY);
    EXPECT_EQ(DecodeLzw({}, abOut, 100), ERR_INTEGRITY);
}

}  // namespace
