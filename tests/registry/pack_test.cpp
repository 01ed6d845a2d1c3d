// The shared row converters against a plain bit-by-bit model.
#include <gtest/gtest.h>
#include <vector>
#include "imagelib/formats/formats.h"

namespace {

// Bit i of a packed, most-significant-first sequence.
int BitAt(const std::vector<BYTE>& packed, size_t i) { return packed[i / 8] >> (7 - i % 8) & 1; }

// The step 37 is odd, so 256 successive bytes all differ. The values start 11, 48, 85, 122 and use
// the high bits too, so a packer has to mask each pixel; the row padding gets the same pattern.
std::vector<BYTE> Area(ULONG cx, ULONG cy) {
    std::vector<BYTE> area(Stride(cx) * cy);
    for (size_t i = 0; i < area.size(); i++) area[i] = (BYTE)(i * 37 + 11);
    return area;
}

}  // namespace

TEST(Pack, PackPixels1And4MatchTheModel) {
    for (ULONG cBits : {1u, 4u}) {
        for (ULONG cx : {1u, 3u, 7u, 8u, 9u, 31u, 32u, 33u, 65u}) {
            SCOPED_TRACE(testing::Message() << cBits << " bits, cx " << cx);
            const ULONG cy = 3;
            const std::vector<BYTE> area = Area(cx, cy);
            // Rows are rounded up to 4 bytes. With cx 9 at 4 bits, 36 bits give an 8-byte row: 5
            // bytes are used, the low half of the fifth is zero, and the last 3 keep their 0xCC.
            const size_t cbRow = ((size_t)cx * cBits + 31) / 32 * 4;
            std::vector<BYTE> packed(cbRow * cy + 8, 0xCC);
            (cBits == 1 ? PackPixels1 : PackPixels4)(area.data(), packed.data(), cx, cy);
            const ULONG ulMask = (1u << cBits) - 1;
            for (ULONG y = 0; y < cy; y++) {
                const std::vector<BYTE> row(packed.begin() + y * cbRow, packed.begin() + (y + 1) * cbRow);
                for (ULONG x = 0; x < cx; x++) {
                    ULONG v = 0;
                    for (ULONG k = 0; k < cBits; k++) v = v << 1 | BitAt(row, (size_t)x * cBits + k);
                    ASSERT_EQ(v, area[y * Stride(cx) + x] & ulMask) << "x " << x << " y " << y;
                }
                // The rest of the last byte holding pixels is zero; bytes after it are skipped.
                const size_t cUsedBits = (size_t)cx * cBits, cbUsed = (cUsedBits + 7) / 8;
                for (size_t i = cUsedBits; i < cbUsed * 8; i++) EXPECT_EQ(BitAt(row, i), 0);
                for (size_t i = cbUsed; i < cbRow; i++) EXPECT_EQ(row[i], 0xCC);
            }
        }
    }
}

TEST(Pack, PackingInPlaceGivesTheSameRows) {
    for (ULONG cBits : {1u, 4u}) {
        const ULONG cx = 13, cy = 5;
        std::vector<BYTE> area = Area(cx, cy);
        const size_t cbRow = ((size_t)cx * cBits + 31) / 32 * 4;
        std::vector<BYTE> separate(cbRow * cy, 0);
        auto pfnPack = cBits == 1 ? PackPixels1 : PackPixels4;
        // The separate copy must be made first, since packing in place overwrites the source. In
        // place works front to back because a packed row, 4 or 8 bytes here, is shorter than its
        // 13 source pixels. Only the 2 or 7 bytes that hold pixels are compared; the skipped ones
        // still have old source bytes.
        pfnPack(area.data(), separate.data(), cx, cy);
        pfnPack(area.data(), area.data(), cx, cy);
        for (ULONG y = 0; y < cy; y++)
            for (size_t i = 0; i < (cx * cBits + 7) / 8; i++)
                EXPECT_EQ(area[y * cbRow + i], separate[y * cbRow + i]) << cBits << " bits, row " << y;
    }
}

TEST(Pack, ExpandBitsEveryWidth) {
    const std::vector<BYTE> source = {0xB5, 0x3C, 0xE1, 0x07, 0x9A, 0x5F, 0xC2, 0x68, 0x11, 0xFE};
    for (ULONG cBits = 1; cBits <= 8; cBits++) {
        // Left-over bits are ignored: 80 bits at width 3 make 26 pixels and leave 2 bits. Such
        // widths also cross byte borders; the third pixel takes the last two bits of 0xB5 and the
        // first of 0x3C, giving 2.
        const ULONG cCount = (ULONG)(source.size() * 8 / cBits);
        // The extra byte is a guard that shows a write past the last pixel.
        std::vector<BYTE> out(cCount + 1, 0xEE);
        ExpandBits(source.data(), out.data(), cCount, cBits);
        for (ULONG i = 0; i < cCount; i++) {
            ULONG v = 0;
            for (ULONG k = 0; k < cBits; k++) v = v << 1 | BitAt(source, (size_t)i * cBits + k);
            ASSERT_EQ(out[i], v) << cBits << " bits, pixel " << i;
        }
        EXPECT_EQ(out[cCount], 0xEE) << "writes count bytes only";
    }
}
