// The GIF87a writer: file layout, code stream and what readers make of its files.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include "imagelib/formats/gif.h"
#include "imagelib/imagelib.h"
#include "tests/common/peers.h"
#include "tests/common/scratch_dir.h"
#include "tests/formats_gif/gif_fixture.h"

namespace {

// A block of cx x cy with n distinct colours and pixels below n; noisy pixels defeat the coder.
struct Picture {
    // Owned by the picture and freed in its destructor, so pictures are passed by reference: a
    // copy would free the same block again.
    PBITMAPDATAHEADER pbmd = nullptr;
    Picture(ULONG cx, ULONG cy, ULONG n, bool fNoise) {
        // An ASSERT cannot be used in a constructor, as it returns from the function it stands in.
        EXPECT_EQ(AllocateBlock(cx, cy, &pbmd), 0);
        pbmd->bmp2.cclrUsed = n;
        // The first component, 255 - i, is enough to keep up to 256 colours distinct. The second
        // wraps past 255 and the third repeats in pairs.
        for (ULONG i = 0; i < n; ++i) pbmd->argbColor[i] = RGB2{(BYTE)(255 - i), (BYTE)(i * 3), (BYTE)(i | 1), 0};
        // The seed depends on the size alone, so a given size has the same noise on every run and
        // a failure can be repeated.
        std::mt19937 random(cx * 31 + cy);
        for (ULONG y = 0; y < cy; ++y)
            for (ULONG x = 0; x < cx; ++x)
                BlockPixels(pbmd)[y * Stride(cx) + x] = (BYTE)(fNoise ? random() % n : (x / 3 + y / 2) % n);
    }
    ~Picture() { DosFreeMem(pbmd); }
    // Pixels top row first, without padding, and their colours.
    Bytes Rows() const {
        Bytes out;
        // The block stores the bottom row first. Testing before the decrement lets the unsigned y
        // reach row 0 and stop there.
        for (ULONG y = pbmd->bmp2.cy; y-- > 0;)
            for (ULONG x = 0; x < pbmd->bmp2.cx; ++x) out.push_back(BlockPixels(pbmd)[y * Stride(pbmd->bmp2.cx) + x]);
        return out;
    }
    Bytes Rgb() const {
        Bytes out;
        for (BYTE i : Rows()) out.insert(out.end(), {pbmd->argbColor[i].bRed, pbmd->argbColor[i].bGreen, pbmd->argbColor[i].bBlue});
        return out;
    }
};

struct Written {
    LONG rc;
    PVOID pv = nullptr;
    ULONG cb = 0;
    // pv stays null if the writer sets no output, and the destructor then frees nothing.
    explicit Written(const Picture& pic) { rc = WriteGIF(pic.pbmd, &pv, &cb); }
    ~Written() {
        if (pv) DosFreeMem(pv);
    }
    Bytes File() const { return Bytes((const BYTE*)pv, (const BYTE*)pv + cb); }
};

TEST(GifWrite, HeaderTableAndDescriptorFollowTheColourCount) {
    // The table grows to a power of two with at least 2 entries. The packed byte is 0x80 plus the
    // colour bits less one, in bits 4 to 6 and again in bits 0 to 2: 17 colours need 5 bits,
    // giving 0x80 + 0x40 + 4 = 0xC4. The code size m equals those bits but is never below 2.
    struct Case {
        ULONG n;
        BYTE bPacked;
        ULONG cEntries;
        BYTE m;
    } cases[] = {{1, 0x80, 2, 2}, {2, 0x80, 2, 2}, {3, 0x91, 4, 2}, {16, 0xB3, 16, 4},
                 {17, 0xC4, 32, 5}, {256, 0xF7, 256, 8}};
    for (const Case& c : cases) {
        // A width of 300 needs both bytes of the size fields: 44 + 1 * 256, low byte first.
        Picture pic(300, 2, c.n, false);
        Written w(pic);
        ASSERT_EQ(w.rc, 0);
        const Bytes f = w.File();
        // The signature takes 6 bytes and the screen descriptor 7, then come 3 bytes per table
        // entry.
        const size_t offImage = 13 + 3 * c.cEntries;
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 13), (Bytes{'G', 'I', 'F', '8', '7', 'a', 44, 1, 2, 0, c.bPacked, 0, 0}))
            << c.n;
        for (ULONG i = 0; i < c.cEntries; ++i) {
            // Entries past the picture's colours are expected to be black.
            const RGB2 rgb = i < c.n ? pic.pbmd->argbColor[i] : RGB2{0, 0, 0, 0};
            ASSERT_EQ(Bytes(f.begin() + 13 + 3 * i, f.begin() + 16 + 3 * i), (Bytes{rgb.bRed, rgb.bGreen, rgb.bBlue}))
                << c.n << " entry " << i;
        }
        EXPECT_EQ(Bytes(f.begin() + offImage, f.begin() + offImage + 11), (Bytes{0x2C, 0, 0, 0, 0, 44, 1, 2, 0, 0, c.m}))
            << c.n;
        EXPECT_EQ(f.back(), 0x3B);
        EXPECT_EQ(f[f.size() - 2], 0);  // the data terminator
    }
}

TEST(GifWrite, PicturesBeyondSixteenBitSizesAreRefused) {
    // GIF stores sizes in 16 bits, so 65535 is the largest width it can hold.
    Picture pic(70000, 1, 2, false);
    PVOID pv = nullptr;
    ULONG cb = 77;
    EXPECT_EQ(WriteGIF(pic.pbmd, &pv, &cb), ERR_UNSUPPORTED);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(cb, 77u);
}

// The data of the sub-blocks after the code size byte at off; checks every length but the last.
Bytes Unblock(const Bytes& f, size_t off, size_t* pcBlocks) {
    Bytes data;
    *pcBlocks = 0;
    // off stands on a length byte at each turn and ends on the zero terminator. at() throws if a
    // wrong length leads past the end of the file.
    for (size_t cb; (cb = f.at(off)) != 0; off += cb + 1, ++*pcBlocks) {
        // A non-zero byte after this block is the length of another one, so this block is not the
        // last and has to be full.
        if (f.at(off + cb + 1) != 0) {
            EXPECT_TRUE(cb == 254 || cb == 255) << "block " << *pcBlocks << " of " << cb;
        }
        data.insert(data.end(), f.begin() + off + 1, f.begin() + off + 1 + cb);
    }
    EXPECT_EQ(off + 2, f.size()) << "terminator and trailer end the file";
    return data;
}

// Splits the code stream as a decoder reads it.
std::vector<ULONG> Codes(const Bytes& data, ULONG m) {
    const ULONG clear = 1u << m;
    ULONG next = clear + 2, width = m + 1, held = 0;
    uint64_t bits = 0;
    bool first = true;
    size_t i = 0;
    std::vector<ULONG> codes;
    for (;;) {
        while (held < width && i < data.size()) bits |= (uint64_t)data[i++] << held, held += 8;
        // Too few bits are left for a whole code. The list then lacks an end code, which the
        // callers' checks on back() notice.
        if (held < width) return codes;
        ULONG code = (ULONG)bits & ((1u << width) - 1);
        bits >>= width, held -= width;
        codes.push_back(code);
        if (code == clear + 1) return codes;
        if (code == clear) {
            // A clear resets the width too, so the code after it is read at m + 1 bits.
            next = clear + 2, width = m + 1, first = true;
            continue;
        }
        // The first code after a clear defines nothing, and each later one defines an entry until
        // 4096. With m = 2 the next free code goes from 6 to 7 to 8, so the third code after a
        // clear widens the codes from 3 to 4 bits. At 4096 the width stays at 12.
        if (!first && next < 4096 && ++next == (1u << width) && width < 12) ++width;
        first = false;
    }
}

TEST(GifWrite, FullDictionaryIsFollowedByAClearAndSubBlocksAreFull) {
    Picture pic(200, 150, 256, true);
    Written w(pic);
    ASSERT_EQ(w.rc, 0);
    const Bytes f = w.File();
    size_t cBlocks;
    // The stream starts behind 13 bytes of header, 256 entries of 3 bytes and 11 bytes of
    // descriptor and code size.
    const std::vector<ULONG> codes = Codes(Unblock(f, 13 + 768 + 11, &cBlocks), 8);
    ASSERT_GT(cBlocks, 10u);
    // The checks below index up to codes[3841], so a shorter stream has to stop the test here.
    ASSERT_GT(codes.size(), 3845u);
    EXPECT_EQ(codes[0], 256u);
    // Codes 1 .. 3838 assign 258 .. 4095; code 3839 assigns nothing; then the clear at 12 bits
    // and a root at 9 bits.
    for (size_t i = 1; i <= 3839; ++i) ASSERT_NE(codes[i], 256u) << i;
    EXPECT_EQ(codes[3840], 256u);
    EXPECT_LT(codes[3841], 256u);
    EXPECT_EQ(codes.back(), 257u);
}

TEST(GifWrite, TheEndCodeComesAtTheWidthADecoderReadsIt) {
    // After the last string's code a decoder adds its entry and may widen its codes before it
    // reads the end code; the end code must be whole at that width. Short noisy rows reach every
    // position of the end code against the byte boundaries.
    for (ULONG n : {2u, 4u, 16u}) {
        for (ULONG cx = 1; cx <= 120; ++cx) {
            Picture pic(cx, 1, n, true);
            Written w(pic);
            ASSERT_EQ(w.rc, 0);
            const Bytes f = w.File();
            const ULONG cEntries = n < 4 ? 2 : n;
            // The code size for each colour count: 2 for 2 and 4 colours, 4 for 16.
            const ULONG m = std::max<ULONG>(2, n == 2 ? 1 : n == 4 ? 2 : 4);
            size_t cBlocks;
            const std::vector<ULONG> codes = Codes(Unblock(f, 13 + 3 * cEntries + 11, &cBlocks), m);
            ASSERT_FALSE(codes.empty());
            // With m = 2 and three string codes, the third widens the codes, so the end code 5
            // must be written in 4 bits. In 3 bits it would be misread or found incomplete.
            EXPECT_EQ(codes.back(), (1u << m) + 1) << n << " colours, " << cx << " pixels";
        }
    }
}

TEST(GifWrite, FilesReadBackToTheSamePixels) {
    struct Case {
        ULONG cx, cy, n;
        bool fNoise;
    } cases[] = {{1, 1, 1, false}, {1, 4000, 256, true}, {5, 3, 2, true}, {7, 5, 17, false},
                 {301, 203, 256, true}, {640, 480, 16, false}};
    for (const Case& c : cases) {
        Picture pic(c.cx, c.cy, c.n, c.fNoise);
        Written w(pic);
        ASSERT_EQ(w.rc, 0);
        ReadResult r;
        ReadFile(w.File(), &r);
        ASSERT_EQ(r.rc, 0) << c.cx << "x" << c.cy;
        EXPECT_EQ(r.Rows(), pic.Rows()) << c.cx << "x" << c.cy;
        // The reader reports the size of the stored table, not the number of colours used: 17
        // colours come back as 32 entries.
        ULONG cEntries = 2;
        while (cEntries < c.n) cEntries *= 2;
        EXPECT_EQ(r.pbmd->bmp2.cclrUsed, cEntries);
        for (ULONG i = 0; i < c.n; ++i) EXPECT_EQ(PaletteValue(r.pbmd->argbColor[i]), PaletteValue(pic.pbmd->argbColor[i]));
    }
}

TEST(GifWrite, OtherProgramsReadTheSameColours) {
    const ScratchDir dir;
    const std::string gif = dir.File("written.gif");
    struct Case {
        ULONG cx, cy, n;
        bool fNoise;
    } cases[] = {{3, 2, 2, false}, {97, 61, 17, true}, {400, 300, 256, true}};
    for (const Case& c : cases) {
        Picture pic(c.cx, c.cy, c.n, c.fNoise);
        Written w(pic);
        ASSERT_EQ(w.rc, 0);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before another program opens it. Each case overwrites the last.
        std::ofstream(gif, std::ios::binary).write((const char*)w.pv, w.cb);
        // Colours are compared instead of indices, as another program may order its palette
        // differently.
        for (Peer peer : {Peer::Pillow, Peer::ImageMagick})
            EXPECT_TRUE(PeerRgb(peer, gif) == pic.Rgb()) << PeerName(peer) << " on " << c.cx << "x" << c.cy;
    }
}

}  // namespace
