// The TIFF and EPS readers on files built in the test.
#include <map>
#include <tuple>
#include "tiff_fixture.h"
#include "imagelib/parallel.h"
#include "imagelib/imagelib.h"

using namespace tifftest;

namespace {

// A 5 x 4 picture of 8-bit indices, two strips of two rows, with a 256-entry colour map.
const Bytes abRows5x4 = {
    0, 1, 2, 3, 4,
    10, 11, 12, 13, 14,
    200, 201, 202, 203, 204,
    255, 254, 253, 252, 251,
};

// Builds a TIFF colour map, which holds all the reds first, then all the greens, then all the
// blues, as 16-bit values. The component sits in the high byte and the low byte is filler, so a
// reader that takes the low byte gets other colours. Entry 200 is red 200, green 55, blue 100,
// hence 0xC83764. Green counts down from 255 even in a map of 16 entries.
std::vector<ULONG> ColorMap(ULONG cEntries) {
    std::vector<ULONG> aul(3 * cEntries);
    for (ULONG i = 0; i < cEntries; i++) {
        aul[i] = (i << 8) | 0x7F;                        // red = i
        aul[cEntries + i] = ((255 - i) << 8) | 0xFF;     // green = 255 - i
        aul[2 * cEntries + i] = ((i / 2) << 8);          // blue = i / 2
    }
    return aul;
}

// The strips go in first because AddData returns the offsets that field 273 must list. Each strip
// is 2 rows of 5 bytes, which gives the counts of 10. StripOffsets may be stored as SHORT or LONG,
// and fShortOffsets picks which one the reader has to cope with.
TiffFile PaletteFile(bool fBig, bool fShortOffsets) {
    TiffFile tf(fBig);
    ULONG ul0 = tf.AddData(Bytes(abRows5x4.begin(), abRows5x4.begin() + 10));
    ULONG ul1 = tf.AddData(Bytes(abRows5x4.begin() + 10, abRows5x4.end()));
    tf.Long(256, {5}).Short(257, {4}).Short(258, {8}).Short(262, {3}).Long(278, {2})
      .Short(320, ColorMap(256)).Short(279, {10, 10}).Short(277, {1});
    if (fShortOffsets) tf.Short(273, {ul0, ul1}); else tf.Long(273, {ul0, ul1});
    return tf;
}

TEST(TiffRead, BothByteOrdersAndOffsetTypesReadTheSamePicture) {
    for (bool fBig : {false, true}) {
        for (bool fShort : {false, true}) {
            ReadResult r;
            Read(PaletteFile(fBig, fShort).Build(), r);
            ASSERT_EQ(r.rc, 0) << fBig << fShort;
            EXPECT_EQ(r.idFormat, (ULONG)FMT_TIFF);
            EXPECT_EQ(r.pbmd->bmp2.cx, 5u);
            EXPECT_EQ(r.pbmd->bmp2.cy, 4u);
            EXPECT_EQ(r.pbmd->bmp2.cclrUsed, 256u);
            EXPECT_EQ(r.Rows(), abRows5x4);
            EXPECT_EQ(r.Color(0), 0x00FF00u);
            EXPECT_EQ(r.Color(200), 0xC83764u);
        }
    }
}

// Marks a case whose file has no photometric field at all. The value cannot be a real one, since
// the field is a 16-bit SHORT.
const ULONG ulNoPhotometric = 0xFFFFFFFF;

// Checks how depth, photometric value and map together decide pixels and palette. White-is-zero at
// 1 bit flips the pixels and keeps the palette black, white; at 4 and 8 bits the pixels stay and
// the ramp runs backwards. Ramp steps are whole numbers: at 3 bits 255 / 7 gives 36, so entry 1 is
// 0x24 and entry 7 is 252, or 0xFC, not 255.
TEST(TiffRead, PalettesByPhotometricAndDepth) {
    struct Case {
        const char* pszName;
        ULONG cBits, ulPhotometric;
        std::vector<ULONG> aulColorMap;
        // First byte of the only row; three zero bytes follow it. 0xA0 is 1010 in binary, so at 1
        // bit it gives the pixels 1, 0, 1, 0 before any flip.
        BYTE bFileByte;
        std::vector<BYTE> abExpectedPixels;              // first pixels of the row
        std::vector<std::pair<ULONG, ULONG>> aColors;     // index, 0xRRGGBB
    } aCases[] = {
        {"1 bit white is zero", 1, 0, {}, 0xA0, {0, 1, 0, 1}, {{0, 0x000000}, {1, 0xFFFFFF}}},
        {"1 bit black is zero", 1, 1, {}, 0xA0, {1, 0, 1, 0}, {{0, 0x000000}, {1, 0xFFFFFF}}},
        {"1 bit with a map but not palette", 1, 1, {0xFF00, 0, 0, 0, 0, 0}, 0xA0, {1, 0, 1, 0},
         {{0, 0x000000}, {1, 0xFFFFFF}}},
        {"1 bit palette", 1, 3, {0xFF00, 0x0000, 0x0000, 0x8000, 0x0000, 0xFFFF}, 0x80, {1, 0, 0},
         {{0, 0xFF0000}, {1, 0x0080FF}}},
        {"8 bit white is zero", 8, 0, {}, 0x05, {5}, {{0, 0xFFFFFF}, {1, 0xFEFEFE}, {255, 0x000000}}},
        {"8 bit black is zero", 8, 1, {}, 0x05, {5}, {{0, 0x000000}, {200, 0xC8C8C8}}},
        {"3 bit ramp", 3, 1, {}, 0xE0, {7}, {{1, 0x242424}, {7, 0xFCFCFC}}},
        {"4 bit white is zero", 4, 0, {}, 0x1F, {1, 15}, {{0, 0xFFFFFF}, {1, 0xEEEEEE}, {15, 0x000000}}},
        // Grey files keep their ramp whatever map they carry, as other programs show them.
        {"8 bit black is zero with a map", 8, 1, ColorMap(256), 0x05, {5}, {{0, 0x000000}, {200, 0xC8C8C8}}},
        {"4 bit white is zero with a map", 4, 0, ColorMap(16), 0x1F, {1, 15}, {{0, 0xFFFFFF}, {15, 0x000000}}},
        {"8 bit map without photometric", 8, ulNoPhotometric, ColorMap(256), 0x05, {5}, {{0, 0x00FF00}, {200, 0xC83764}}},
    };
    for (const Case& c : aCases) {
        // Four pixels need all four bytes at 8 bits and fewer at the smaller depths, so one strip
        // length serves every case.
        TiffFile tf = GreyFile(4, 1, c.cBits, Bytes{c.bFileByte, 0, 0, 0});
        if (c.ulPhotometric == ulNoPhotometric) tf.Remove(262);
        else tf.Short(262, {c.ulPhotometric});
        if (!c.aulColorMap.empty()) tf.Short(320, c.aulColorMap);
        ReadResult r;
        Read(tf.Build(), r);
        ASSERT_EQ(r.rc, 0) << c.pszName;
        // The palette length follows from the depth alone, 2 to the power of cBits, even where
        // only one or two values occur in the picture.
        EXPECT_EQ(r.pbmd->bmp2.cclrUsed, 1u << c.cBits) << c.pszName;
        for (size_t x = 0; x < c.abExpectedPixels.size(); x++) EXPECT_EQ(r.Pixel((ULONG)x, 0), c.abExpectedPixels[x]) << c.pszName;
        for (auto [i, ul] : c.aColors) EXPECT_EQ(r.Color(i), ul) << c.pszName << " entry " << i;
    }
}

// The bytes after a row's last pixel hold no pixels and stay 0, as every reader leaves them.
TEST(TiffRead, WhiteIsZeroBlackAndWhiteFlipsOnlyThePixels) {
    // The top three bits of 0xA0 are 101 and those of 0x40 are 010. Flipped they become 0, 1, 0
    // and 1, 0, 1, the six pixels expected below.
    TiffFile tf = GreyFile(3, 2, 1, Bytes{0xA0, 0x40});
    tf.Short(262, {0});
    ReadResult r;
    Read(tf.Build(), r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.Rows(), (Bytes{0, 1, 0, 1, 0, 1}));
    const BYTE* pbPixels = BlockPixels(r.pbmd);
    // Rows in the block are padded to 4 bytes, so with 3 pixels a row the bytes at 3 and 7 are
    // padding. A flip that ran over whole rows would leave 1 there.
    EXPECT_EQ(pbPixels[3], 0);
    EXPECT_EQ(pbPixels[7], 0);
}

// The byte 0x0F holds pixel 0 in its high half and pixel 15 in its low half. Entry 15 of the map
// has the words 0x0F7F, 0xF0FF and 0x0700, whose high bytes make 0x0FF007.
TEST(TiffRead, FourBitColorMapTakesTheHighBytes) {
    TiffFile tf = GreyFile(2, 1, 4, Bytes{0x0F});
    tf.Short(262, {3}).Short(320, ColorMap(16));
    ReadResult r;
    Read(tf.Build(), r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.pbmd->bmp2.cclrUsed, 16u);
    EXPECT_EQ(r.Color(15), 0x0FF007u);
    EXPECT_EQ(r.Pixel(0, 0), 0);
    EXPECT_EQ(r.Pixel(1, 0), 15);
}

TEST(TiffRead, SubByteRowsStartOnByteBoundaries) {
    // 3 x 2 pixels of 2 bits: each row one byte, the last two bits of each unused.
    TiffFile tf = GreyFile(3, 2, 2, Bytes{0x1B, 0xE4});
    ReadResult r;
    Read(tf.Build(), r);
    ASSERT_EQ(r.rc, 0);
    // 0x1B is 00 01 10 11 and 0xE4 is 11 10 01 00. A reader that ran the bits on from row to row
    // would take the unused 11 as the fourth pixel and give 0, 1, 2, 3, 3, 2 instead.
    EXPECT_EQ(r.Rows(), (Bytes{0, 1, 2, 3, 2, 1}));
}

// An 8-bit grey file of one strip with the given compression and strip bytes.
TiffFile CodedGrey(ULONG cx, ULONG cy, ULONG ulCompression, const Bytes& abStrip, bool fBig = false) {
    TiffFile tf = GreyFile(cx, cy, 8, abStrip, fBig);
    tf.Short(259, {ulCompression});
    return tf;
}

// Codes each row on its own, because a TIFF PackBits packet may not cross a row boundary. The
// length of ab must be a multiple of cbRow, or the last row would be read past its end.
Bytes PackBitsRows(const Bytes& ab, ULONG cbRow) {
    Bytes abOut;
    for (size_t i = 0; i < ab.size(); i += cbRow) {
        // Room for the worst case, one header byte for each 128 literal bytes or part of them: a
        // row of 37 bytes needs 38 and one of 2048 needs 2064. The resize then cuts the buffer to
        // the length the encoder returned.
        Bytes abCoded(cbRow + (cbRow + 127) / 128);
        abCoded.resize(EncodePackBits(ab.data() + i, cbRow, abCoded.data()));
        abOut.insert(abOut.end(), abCoded.begin(), abCoded.end());
    }
    return abOut;
}

// Applies the horizontal predictor that value 2 of field 317 announces. The first byte of a row
// stays and each later one becomes its difference from the left neighbour, modulo 256: 10, 12, 11
// turns into 10, 2, 255. The subtraction reads ab, not abOut, since the neighbour in abOut has
// already been changed.
Bytes Differences(const Bytes& ab, ULONG cbRow) {
    Bytes abOut = ab;
    for (size_t i = 0; i < ab.size(); i++) {
        if (i % cbRow) abOut[i] = (BYTE)(ab[i] - ab[i - 1]);
    }
    return abOut;
}

// Packs one byte per pixel into rows of cBits-bit values, the first pixel in the high bits.
Bytes PackRows(const Bytes& abPixels, ULONG cx, ULONG cBits) {
    // Rounds each row up to whole bytes, as TIFF rows start on byte boundaries: 13 pixels of 2
    // bits are 26 bits and take 4 bytes.
    ULONG cbRow = (cx * cBits + 7) / 8;
    Bytes ab(abPixels.size() / cx * cbRow, 0);
    for (size_t i = 0; i < abPixels.size(); i++) {
        // Bit position of the pixel, counted from the start of the strip. With 13 pixels of 2 bits
        // a row, pixel 14 is the second of row 1, at bit 1 * 4 * 8 + 2 = 34, which is byte 4, two
        // bits in.
        size_t ulBit = i / cx * cbRow * 8 + i % cx * cBits;
        // Moves the value to the top of a byte, then down to its place: a 2-bit 3 becomes 0xC0
        // and, two bits in, 0x30. Pixels must be below 2 to the power of cBits, and cBits must be
        // 1, 2, 4 or 8 so that no value straddles two bytes. The OR relies on ab starting as
        // zeros.
        ab[ulBit / 8] |= (BYTE)(abPixels[i] << (8 - cBits) >> (ulBit % 8));
    }
    return ab;
}

// Moves bit k to bit 7 - k, so 0xA0 becomes 0x05. Applying it twice gives the byte back, which is
// why the same function serves for storing and for reading.
BYTE Reversed(BYTE b) {
    BYTE bOut = 0;
    for (int k = 0; k < 8; k++) bOut |= (BYTE)(((b >> k) & 1) << (7 - k));
    return bOut;
}

// With FillOrder 2 every stored byte, coded or not, holds its bits in the reverse order, as the
// TIFF library writes and reads such files: the bytes are turned round before decoding.
TEST(TiffRead, FillOrderTwoReversesTheBitsOfEveryStoredByte) {
    // An odd width leaves unused bits at the end of every row at 1, 2 and 4 bits, so a wrong bit
    // order cannot pass by symmetry of full bytes.
    const ULONG cx = 13, cy = 5;
    struct Case { const char* pszName; ULONG cBits, ulCompression; } aCases[] = {
        {"2 bits", 2, 1}, {"8 bits", 8, 1}, {"8 bits LZW", 8, 5}, {"4 bits PackBits", 4, 32773},
        {"8 bits PackBits", 8, 32773}, {"1 bit LZW", 1, 5},
    };
    for (const Case& c : aCases) {
        Bytes abPicture = Noise(cx * cy, 1u << c.cBits, c.cBits);
        Bytes abRows = PackRows(abPicture, cx, c.cBits);
        ULONG cbRow = (ULONG)abRows.size() / cy;
        // Pixels are packed before they are coded, since both coders work on bytes. LZW takes the
        // strip as one stream, while PackBits takes it row by row and so needs the packed row
        // length, not cx.
        Bytes abStrip = c.ulCompression == 5       ? EncodeLzw(abRows)
                        : c.ulCompression == 32773 ? PackBitsRows(abRows, cbRow)
                                                   : abRows;
        for (ULONG ulFill : {1u, 2u}) {
            Bytes abStored = abStrip;
            // The reversal comes last, over the coded bytes, so the reader has to undo it before
            // it looks at any LZW code or PackBits header.
            if (ulFill == 2) std::transform(abStored.begin(), abStored.end(), abStored.begin(), Reversed);
            TiffFile tf = GreyFile(cx, cy, c.cBits, abStored);
            tf.Short(259, {c.ulCompression}).Short(266, {ulFill});
            ReadResult r;
            Read(tf.Build(), r);
            ASSERT_EQ(r.rc, 0) << c.pszName << ", fill order " << ulFill;
            EXPECT_EQ(r.Rows(), abPicture) << c.pszName << ", fill order " << ulFill;
        }
    }
}

TEST(TiffRead, CodedStripsWithAndWithoutThePredictor) {
    const ULONG cx = 37, cy = 23;
    Bytes abPicture = Noise(cx * cy, 256, 21);
    // The first 300 pixels become stretches of ten equal values, so the coders meet repeats as
    // well as noise. Under the predictor such a stretch turns mostly into zeros.
    for (ULONG i = 0; i < 300; i++) abPicture[i] = (BYTE)(i / 10);
    struct Case { const char* pszName; ULONG ulCompression; bool fPredictor; } aCases[] = {
        {"LZW", 5, false}, {"LZW with predictor", 5, true},
        {"PackBits", 32773, false}, {"PackBits with predictor", 32773, true},
    };
    for (const Case& c : aCases) {
        // The differences are taken before coding, so a reader must decode first and add up
        // afterwards. They start afresh in each row of cx bytes.
        Bytes abStored = c.fPredictor ? Differences(abPicture, cx) : abPicture;
        Bytes abStrip = c.ulCompression == 5 ? EncodeLzw(abStored) : PackBitsRows(abStored, cx);
        // Byte order applies to the header and the directory only. The strip bytes are the same in
        // both files, and so must the picture be.
        for (bool fBig : {false, true}) {
            TiffFile tf = CodedGrey(cx, cy, c.ulCompression, abStrip, fBig);
            if (c.fPredictor) tf.Short(317, {2});
            ReadResult r;
            Read(tf.Build(), r);
            ASSERT_EQ(r.rc, 0) << c.pszName;
            EXPECT_EQ(r.Rows(), abPicture) << c.pszName;
        }
    }
}

TEST(TiffRead, StripGeometry) {
    // 3 x 5 pixels, rows of value 10 * row.
    Bytes abPicture;
    // The first row holds 10 rather than 0, so a row the reader left empty would not compare equal
    // by accident.
    for (BYTE y = 0; y < 5; y++) abPicture.insert(abPicture.end(), 3, (BYTE)(10 * y + 10));
    // Copies c rows of 3 bytes starting at row y0, ready to be stored as a strip.
    auto rows = [&](ULONG y0, ULONG c) { return Bytes(abPicture.begin() + 3 * y0, abPicture.begin() + 3 * (y0 + c)); };
    {   // Rows per strip 2 with three strips and a fourth listed beyond the picture.
        TiffFile tf;
        ULONG a = tf.AddData(rows(0, 2)), b = tf.AddData(rows(2, 2)), c = tf.AddData(rows(4, 1));
        // Five rows at two per strip need three strips. The fourth offset lies far past the end of
        // the file, so the read succeeds only if offsets beyond the needed ones are left alone.
        tf.Long(256, {3}).Long(257, {5}).Short(258, {8}).Short(262, {1}).Long(278, {2}).Long(273, {a, b, c, 0xFFFFFFF0});
        ReadResult r;
        Read(tf.Build(), r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.Rows(), abPicture);
    }
    // The largest value is the one to watch when the strip count is rounded up: in 32 bits 5 +
    // 0xFFFFFFFF - 1 wraps to 3, and dividing that by the rows per strip would give no strips at
    // all.
    for (ULONG ulRows : {5u, 6u, 0xFFFFFFFFu}) {   // one strip, whatever the rows per strip say
        TiffFile tf = GreyFile(3, 5, 8, abPicture);
        tf.Long(278, {ulRows});
        ReadResult r;
        Read(tf.Build(), r);
        ASSERT_EQ(r.rc, 0) << ulRows;
        EXPECT_EQ(r.Rows(), abPicture);
    }
    {   // Strips missing from StripOffsets: refused rather than shown as empty rows.
        TiffFile tf;
        ULONG a = tf.AddData(rows(0, 2)), b = tf.AddData(rows(2, 2));
        // Two offsets at two rows each cover four of the five rows, so the last row has no strip
        // to come from.
        tf.Long(256, {3}).Long(257, {5}).Short(258, {8}).Short(262, {1}).Short(278, {2}).Long(273, {a, b});
        ReadResult r;
        Read(tf.Build(), r);
        EXPECT_EQ(r.rc, ERR_INTEGRITY);
    }
    {   // An LZW last strip coded with all its rows-per-strip rows fits its buffer.
        Bytes abLast = rows(4, 1);
        // The picture needs only 3 bytes of the last strip, but the coded data holds 6. The spare
        // row of 77s must neither make the decoder report an overrun nor show up in the picture.
        abLast.resize(6, 77);
        TiffFile tf;
        ULONG a = tf.AddData(EncodeLzw(rows(0, 2))), b = tf.AddData(EncodeLzw(rows(2, 2))),
              c = tf.AddData(EncodeLzw(abLast));
        tf.Long(256, {3}).Long(257, {5}).Short(258, {8}).Short(259, {5}).Short(262, {1}).Long(278, {2}).Long(273, {a, b, c});
        ReadResult r;
        Read(tf.Build(), r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.Rows(), abPicture);
    }
}

// A picture large enough to be decoded on several threads, in strips of 16 rows, the last
// one short: rows of noise between stretches of one value, so that both coders use all their
// packet and code kinds. Coded strips are kept for the next file.
class ManyStrips {
public:
    // 99 full strips cover 1584 of the 1592 rows, which leaves 8 for the last one. These four
    // values depend on one another, and the tests for broken strips rely on that 8.
    static const ULONG cx = 2048, cy = 1592, cRowsPerStrip = 16, cStrips = 100;
    Bytes abPicture;
    // Built on the first call and then shared by the tests, so the noise and the coded strips are
    // made once per run.
    static const ManyStrips& Picture() {
        static const ManyStrips ms;
        return ms;
    }
    // Returns the coded bytes of strip s from the cache, filling the entry on first use; an empty
    // entry means not coded yet. The reference stays good while other strips are added, because a
    // std::map does not move its elements. The method writes to the cache although it is const, so
    // it must not be called from several threads at once.
    const Bytes& Strip(ULONG s, ULONG ulCompression, bool fPredictor) const {
        Bytes& abCoded = m_mapStrips[{s, ulCompression, fPredictor}];
        if (!abCoded.empty()) return abCoded;
        // The last strip gets what is left: for s = 99 that is the smaller of 16 and 1592 - 1584,
        // so 8 rows.
        ULONG cRows = std::min(cRowsPerStrip, cy - s * cRowsPerStrip);
        Bytes ab(abPicture.begin() + (size_t)s * cRowsPerStrip * cx, abPicture.begin() + ((size_t)s * cRowsPerStrip + cRows) * cx);
        if (fPredictor) ab = Differences(ab, cx);
        abCoded = ulCompression == 5 ? EncodeLzw(ab) : ulCompression == 32773 ? PackBitsRows(ab, cx) : ab;
        return abCoded;
    }
    // The file, with the data of strip sBroken (if any) replaced by abBroken.
    Bytes File(ULONG ulCompression, bool fPredictor, ULONG sBroken = ~0u, const Bytes& abBroken = {}) const {
        // Strips are added before the fields because field 273 needs their offsets. The default
        // for sBroken, ~0u, equals no strip number, so every strip is then a good one.
        TiffFile tf;
        std::vector<ULONG> aulOffsets;
        for (ULONG s = 0; s < cStrips; s++)
            aulOffsets.push_back(tf.AddData(s == sBroken ? abBroken : Strip(s, ulCompression, fPredictor)));
        tf.Long(256, {cx}).Long(257, {cy}).Short(258, {8}).Short(259, {ulCompression}).Short(262, {1})
          .Long(278, {cRowsPerStrip}).Long(273, aulOffsets);
        if (fPredictor) tf.Short(317, {2});
        return tf.Build();
    }

private:
    ManyStrips() {
        abPicture = Noise((size_t)cx * cy, 256, 7);
        // Every 3000 pixels a stretch of 700 gets one value. As 3000 is not a multiple of the row
        // length, the stretches start at shifting columns and some cross from one row into the
        // next. The last starts at 3258000 and ends well before the 3260416 pixels run out.
        for (size_t i = 0; i < abPicture.size(); i += 3000) std::fill_n(abPicture.begin() + i, 700, (BYTE)(i / 3000));
    }
    // Keyed by strip number, compression value and predictor, the three things that decide the
    // coded bytes.
    mutable std::map<std::tuple<ULONG, ULONG, bool>, Bytes> m_mapStrips;
};

// Every case on the caller's thread alone, then spread over threads.
TEST(TiffRead, ManyStripsOnThreadsReadAsOne) {
    const ManyStrips& ms = ManyStrips::Picture();
    struct Case { const char* pszName; ULONG ulCompression; bool fPredictor; } aCases[] = {
        {"uncompressed", 1, false}, {"LZW", 5, false}, {"LZW with predictor", 5, true},
        {"PackBits", 32773, false}, {"PackBits with predictor", 32773, true},
    };
    // 1 keeps the work on the calling thread and 0 lifts the limit. The second round takes the
    // coded strips from the cache, so both rounds read identical files.
    for (unsigned cThreads : {1u, 0u}) {
        LimitPassThreads(cThreads);
        for (const Case& c : aCases) {
            ReadResult r;
            Read(ms.File(c.ulCompression, c.fPredictor), r);
            ASSERT_EQ(r.rc, 0) << c.pszName;
            EXPECT_TRUE(r.Rows() == ms.abPicture) << c.pszName << ", threads " << cThreads;
        }
    }
    // The limit outlives the test, so it is left at 0 for those that run after it.
    LimitPassThreads(0);
}

TEST(TiffRead, OneBadStripAmongManyFailsTheWholeRead) {
    const ManyStrips& ms = ManyStrips::Picture();
    const ULONG sLast = ms.cStrips - 1;
    // The last strip's 8 rows, coded with the end code after 4 of them.
    Bytes abLzwShort = EncodeLzw(Bytes(ms.abPicture.end() - 8 * ms.cx, ms.abPicture.end() - 4 * ms.cx));
    // Read as 9-bit codes, high bits first, these bytes are 256 (clear), 127 (a literal) and then
    // 511, while the first free code after a clear is 258.
    Bytes abBadCode = {0x80, 0x1F, 0xFF, 0xFF, 0xFF};   // clear, then a code far above the next free one
    Bytes abRunPastRow;                                   // nine runs of 128 bytes in a row of 1024
    for (int i = 0; i < 9; i++) abRunPastRow.insert(abRunPastRow.end(), {0x81, 5});
    struct Case { const char* pszName; ULONG ulCompression, sBroken; Bytes abBroken; } aCases[] = {
        {"LZW code above the next free code, first strip", 5, 0, abBadCode},
        {"LZW code above the next free code, middle strip", 5, 70, abBadCode},
        {"LZW last strip ending rows early", 5, sLast, abLzwShort},
        {"PackBits run past its row, middle strip", 32773, 60, abRunPastRow},
        {"PackBits run past its row, last strip", 32773, sLast, abRunPastRow},
    };
    // All other strips of the file are good, so the error has to travel from the one strip that
    // fails to the result of the whole read, whichever place it has in the file.
    for (const Case& c : aCases) {
        ReadResult r;
        Read(ms.File(c.ulCompression, false, c.sBroken, c.abBroken), r);
        EXPECT_EQ(r.rc, ERR_INTEGRITY) << c.pszName;
    }
}

// The counts the reader hands the palette compaction are those of the finished pixels.
TEST(TiffRead, CountsThePixelsOfEveryIndex) {
    const ManyStrips& ms = ManyStrips::Picture();
    // 37 pixels of 1 bit take 5 bytes a row, with three unused bits that must not be counted as
    // pixels.
    Bytes abMono = PackRows(Noise(37 * 5, 2, 4), 37, 1);
    struct Case { const char* pszName; Bytes abFile; } aCases[] = {
        {"many LZW strips", ms.File(5, false)},
        {"many PackBits strips", ms.File(32773, false)},
        {"4 bits", GreyFile(37, 5, 4, PackRows(Noise(37 * 5, 16, 3), 37, 4)).Build()},
        {"white-is-zero black and white", GreyFile(37, 5, 1, abMono).Short(262, {0}).Build()},
    };
    for (const Case& c : aCases) {
        // The buffer is at least 4096 bytes and zero beyond the file, but the reader is told the
        // file's true length.
        Bytes ab(std::max<size_t>(4096, c.abFile.size()), 0);
        std::copy(c.abFile.begin(), c.abFile.end(), ab.begin());
        PBITMAPDATAHEADER pbmd = nullptr;
        ULONG idFormat = 0, aulCounts[256] = {}, aulExpected[256] = {};
        // Starts as false so that a true afterwards can only come from the reader.
        bool fCounted = false;
        ASSERT_EQ(ReadTIFFCounted(ab.data(), (ULONG)c.abFile.size(), &pbmd, &idFormat, aulCounts, &fCounted), 0) << c.pszName;
        EXPECT_TRUE(fCounted);
        EXPECT_EQ(idFormat, (ULONG)FMT_TIFF);
        // Counts the finished block again for comparison. In the white-is-zero case the reader
        // flips the pixels, so counts taken from the stored bits would have entries 0 and 1
        // swapped.
        CountPixels(BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, aulExpected);
        EXPECT_TRUE(std::equal(aulCounts, aulCounts + 256, aulExpected)) << c.pszName;
        // The caller owns the block that ReadTIFFCounted hands out and must free it.
        DosFreeMem(pbmd);
    }
}

// Each case spoils one good file. ERR_UNSUPPORTED stands for files of a kind the reader does not
// show, ERR_INTEGRITY for values that contradict each other or the file size. Where both apply the
// first wins: two samples with a strip at 99999 must give ERR_UNSUPPORTED. The offsets count
// 0x40000001 is chosen for overflow, as four bytes each make 0x100000004, which is just 4 in 32
// bits.
TEST(TiffRead, RefusesWhatItCannotShowAndWhatDoesNotFit) {
    struct Case {
        const char* pszName;
        LONG rcExpected;
        // A plain function pointer, so the lambdas in the table may not capture anything.
        void (*pfnEdit)(TiffFile&);
    } aCases[] = {
        {"16 bits", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(258, {16}); }},
        {"3 samples", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(277, {3}).Short(258, {8, 8, 8}); }},
        {"3 samples as LONG", ERR_UNSUPPORTED, [](TiffFile& t) { t.Long(277, {3}); }},
        {"2 samples, before a broken strip", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(277, {2}).Long(273, {99999}); }},
        {"tiles", ERR_UNSUPPORTED, [](TiffFile& t) { t.Long(322, {16}).Long(323, {16}).Long(324, {8}); }},
        {"CCITT group 4", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(259, {4}); }},
        {"Deflate", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(259, {8}); }},
        {"JPEG as LONG", ERR_UNSUPPORTED, [](TiffFile& t) { t.Long(259, {7}); }},
        {"predictor on 4 bits", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(258, {4}).Short(259, {5}).Short(317, {2}); }},
        {"floating point predictor", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(259, {5}).Short(317, {3}); }},
        {"RGB with one sample", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(262, {2}); }},
        {"YCbCr", ERR_UNSUPPORTED, [](TiffFile& t) { t.Short(262, {6}); }},
        {"0 bits", ERR_INTEGRITY, [](TiffFile& t) { t.Short(258, {0}); }},
        {"width 0", ERR_INTEGRITY, [](TiffFile& t) { t.Long(256, {0}); }},
        {"height absent", ERR_INTEGRITY, [](TiffFile& t) { t.Remove(257); }},
        {"no strip offsets", ERR_INTEGRITY, [](TiffFile& t) { t.Remove(273); }},
        {"0 rows per strip", ERR_INTEGRITY, [](TiffFile& t) { t.Long(278, {0}); }},
        {"strip offset past the file", ERR_INTEGRITY, [](TiffFile& t) { t.Long(273, {5000}); }},
        {"strip data running past the file", ERR_INTEGRITY, [](TiffFile& t) { t.Long(257, {2000}).Long(278, {2000}); }},
        {"offsets array past the file", ERR_INTEGRITY, [](TiffFile& t) { t.Field(273, TIFF_LONG, 3, 0xFFFFFFF0); }},
        {"offsets count running past the file", ERR_INTEGRITY, [](TiffFile& t) { t.Field(273, TIFF_LONG, 0x40000001, 8); }},
        {"colour map past the file", ERR_INTEGRITY, [](TiffFile& t) { t.Short(262, {3}).Field(320, TIFF_SHORT, 768, 40); }},
        {"bits array past the file", ERR_INTEGRITY, [](TiffFile& t) { t.Field(258, TIFF_SHORT, 3, 0x7FFFFFFF); }},
        {"PackBits past its row", ERR_INTEGRITY, [](TiffFile& t) { t.Short(259, {32773}); }},
    };
    for (const Case& c : aCases) {
        for (bool fBig : {false, true}) {
            // Read as PackBits, the first row's literal packet of 9 bytes runs past its row.
            TiffFile tf = GreyFile(8, 2, 8, Bytes{0x08, 1, 1, 1, 1, 1, 1, 1, 0xFF, 1, 1, 1, 1, 1, 1, 1}, fBig);
            // The edit runs on a complete file and before Build, so it replaces or removes fields
            // while the rest of the directory stays in order.
            c.pfnEdit(tf);
            ReadResult r;
            Read(tf.Build(), r);
            EXPECT_EQ(r.rc, c.rcExpected) << c.pszName << (fBig ? " big-endian" : "");
        }
    }
}

TEST(TiffRead, RefusesBrokenHeadersAndCodedStrips) {
    Bytes abPicture = Noise(64 * 4, 256, 3);
    LzwOptions optNoEnd;
    optNoEnd.fEndCode = false;
    // Without an end code the decoder is not told where to stop and runs on into the bytes after
    // the strip.
    Bytes abNoEnd = EncodeLzw(abPicture, optNoEnd);
    // The first directory offset is 4096 in a file of 8 bytes, and the next two announce 32
    // entries, 384 bytes, with none present. The LZW cases miss the size both ways: four rows of
    // 64 bytes decoded into a strip of three, and 255 bytes where 256 are due.
    struct Case { const char* pszName; Bytes abFile; } aCases[] = {
        {"directory past the file", {'I', 'I', 42, 0, 0x00, 0x10, 0, 0}},
        {"entries past the file", {'I', 'I', 42, 0, 8, 0, 0, 0, 0x20, 0}},
        {"big-endian entries past the file", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0x20}},
        {"short header", {'I', 'I', 42, 0, 8}},
        {"LZW without end code, running into the directory", CodedGrey(64, 4, 5, abNoEnd).Build()},
        {"LZW decoding past the strip", CodedGrey(64, 3, 5, EncodeLzw(abPicture)).Build()},
        {"LZW ending early", CodedGrey(64, 4, 5, EncodeLzw(Bytes(abPicture.begin(), abPicture.end() - 1))).Build()},
    };
    for (const Case& c : aCases) {
        ReadResult r;
        Read(c.abFile, r);
        EXPECT_EQ(r.rc, ERR_INTEGRITY) << c.pszName;
    }
}

TEST(TiffRead, FirstDirectoryOnly) {
    TiffFile tf = GreyFile(2, 1, 8, Bytes{3, 4});
    Bytes ab = tf.Build();
    // Point the next-directory field at a directory that would be refused.
    PutLE32(&ab[ab.size() - 4], 0x7FFFFFFF);
    ReadResult r;
    Read(ab, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.Rows(), (Bytes{3, 4}));
}

// Wraps a TIFF in a DOS EPS file: a 32-byte little-endian header, five bytes of PostScript, then
// the TIFF, which therefore always starts at 37. The offset written at byte 20 is a separate
// argument so that a test can make the header point elsewhere.
Bytes EpsFile(const Bytes& abTiff, ULONG ulOffsetField) {
    Bytes ab(32, 0);
    ab[0] = 0xC5; ab[1] = 0xD0; ab[2] = 0xD3; ab[3] = 0xC6;
    PutLE32(&ab[4], 32);
    PutLE32(&ab[20], ulOffsetField);
    PutLE32(&ab[24], (ULONG)abTiff.size());
    for (char ch : {'%', '!', 'P', 'S', '\n'}) ab.push_back((BYTE)ch);
    ab.insert(ab.end(), abTiff.begin(), abTiff.end());
    return ab;
}

TEST(EpsRead, ReadsTheTiffPreviewInEitherByteOrder) {
    for (bool fBig : {false, true}) {
        ReadResult r;
        // 37 is the true place of the preview, 32 + 5. The offsets inside the TIFF count from its
        // own first byte, so the reader must add the start of the preview to them. The EPS header
        // stays little-endian even around a big-endian TIFF.
        Read(EpsFile(PaletteFile(fBig, false).Build(), 37), r, ReadEPS);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.idFormat, (ULONG)FMT_EPS);
        EXPECT_EQ(r.Rows(), abRows5x4);
    }
}

TEST(EpsRead, RefusesMissingAndMisplacedPreviews) {
    const Bytes abTiff = PaletteFile(false, false).Build();
    // An offset of 0 means that there is no preview, which is a lack and not damage, hence
    // ERR_UNSUPPORTED. Offset 32 lies inside the file but points at the PostScript text, so the
    // TIFF signature check has to catch it.
    struct Case { const char* pszName; Bytes abFile; LONG rc; } aCases[] = {
        {"no preview", EpsFile(abTiff, 0), ERR_UNSUPPORTED},
        {"preview past the file", EpsFile(abTiff, 100000), ERR_INTEGRITY},
        {"preview offset not at a TIFF", EpsFile(abTiff, 32), ERR_INTEGRITY},
        {"header cut short", Bytes{0xC5, 0xD0, 0xD3, 0xC6, 0, 0, 0, 0, 0, 0}, ERR_INTEGRITY},
    };
    for (const Case& c : aCases) {
        ReadResult r;
        Read(c.abFile, r, ReadEPS);
        EXPECT_EQ(r.rc, c.rc) << c.pszName;
    }
}

}  // namespace
