// Decoding a large picture's code stream in segments between clear codes on several threads,
// held against the calling thread alone and the row-by-row way: the same pixels and the same
// result, whatever the segments hold.
#include <cstdint>
#include "imagelib/parallel.h"
#include "tests/formats_gif/gif_decode_fixture.h"

namespace {

const ULONG kM = 8, kClear = 1u << kM, kEnd = kClear + 1;
const ULONG kFull = 4096 - kClear - 1;   // codes from a clear code until the dictionary is full
const ULONG kCx = 2400, kCy = 1750;      // large enough for threads

// One segment: its codes after the clear code, and a code put in place of its second one.
struct Segment {
    ULONG cCodes;
    ULONG ulSecond = 0;   // 0: none
};

// Valid codes for each segment (roots, strings already defined and the string being defined),
// each segment after a clear code; ends with the end code.
std::vector<ULONG> SegmentedCodes(const std::vector<Segment>& segments, ULONG cColors) {
    uint32_t seed = 12345;
    auto Random = [&](ULONG n) {
        seed = seed * 1103515245u + 12345u;
        return (ULONG)((seed >> 8) % n);
    };
    std::vector<ULONG> codes;
    for (const Segment& seg : segments) {
        codes.push_back(kClear);
        ULONG next = kClear + 2;
        for (ULONG k = 0; k < seg.cCodes; ++k) {
            ULONG code = Random(cColors);
            const ULONG kind = Random(4);
            if (k != 0 && kind == 1 && next < 4096) code = next;
            if (k != 0 && kind >= 2 && next > kClear + 2) code = kClear + 2 + Random(next - kClear - 2);
            if (k == 1 && seg.ulSecond != 0) code = seg.ulSecond;
            codes.push_back(code);
            if (k != 0 && next < 4096) ++next;
        }
    }
    codes.push_back(kEnd);
    return codes;
}

std::vector<Segment> Repeated(ULONG cSegments, ULONG cCodes) { return std::vector<Segment>(cSegments, {cCodes}); }

// Segments that change their length now and then, as an encoder that clears when the codes stop
// paying would write them.
std::vector<Segment> Irregular(ULONG cSegments) {
    std::vector<Segment> segments;
    for (ULONG i = 0; i < cSegments; ++i) segments.push_back({i % 5 == 3 ? 700 + 37 * i : kFull});
    return segments;
}

std::vector<Segment> With(std::vector<Segment> segments, size_t i, ULONG ulSecond) {
    segments[i].ulSecond = ulSecond;
    return segments;
}

Bytes Blocks(const std::vector<ULONG>& codes, size_t cbCut = 0) {
    Bytes data = PackCodes(codes, kM);
    data.resize(data.size() - cbCut);
    return SubBlocks(data, 254);
}

TEST(GifDecodeInSegments, ThreadsGiveWhatOneThreadAndTheRowByRowWayGive) {
    const ULONG kBadCode = 511;   // above the next free code, second after a clear code
    const ULONG kSegments = 330;  // the picture is complete after about 270
    struct Case {
        const char* what;
        Bytes blocks;
        ULONG cColors = 256;
        bool fInterlaced = false;
        LONG rc = 0;
    } cases[] = {
        {"segments that clear when the dictionary is full", Blocks(SegmentedCodes(Repeated(kSegments, kFull), 256))},
        {"the same, interlaced", Blocks(SegmentedCodes(Repeated(kSegments, kFull), 256)), 256, true},
        {"segments of another length", Blocks(SegmentedCodes(Repeated(kSegments, 3000), 256))},
        {"segments of changing length", Blocks(SegmentedCodes(Irregular(kSegments), 256))},
        {"codes go on after the dictionary is full", Blocks(SegmentedCodes({{kFull}, {200000}}, 256))},
        {"an end code in a late segment", Blocks(SegmentedCodes(With(Repeated(kSegments, kFull), 200, kEnd), 256))},
        {"a bad code in a late segment", Blocks(SegmentedCodes(With(Repeated(kSegments, kFull), 200, kBadCode), 256)),
         256, false, ERR_INTEGRITY},
        {"a root without a colour in a late segment", Blocks(SegmentedCodes(With(Repeated(kSegments, kFull), 201, 200), 100)),
         100, false, ERR_INTEGRITY},
        {"a bad code after an end code", Blocks(SegmentedCodes(With(With(Repeated(kSegments, kFull), 150, kEnd), 200, kBadCode), 256))},
        {"a bad code after the picture is complete", Blocks(SegmentedCodes(With(Repeated(kSegments, kFull), kSegments - 1, kBadCode), 256))},
        {"the data stop in a late segment", Blocks(SegmentedCodes(Repeated(kSegments, kFull), 256), 800000)},
    };
    if (PassRangesFor((size_t)kCx * kCy) < 2) GTEST_SKIP() << "one thread only";
    for (const Case& c : cases) {
        GIFTARGET target = {nullptr, kCx, kCy, 0, 0, kCx, kCy, c.fInterlaced, true, kFill};
        EXPECT_TRUE(DecodesInSegments(&target, c.blocks.data(), c.blocks.data() + c.blocks.size())) << c.what;
        const Decoded rows = Decode(c.blocks, kM, c.cColors, kCx, kCy, c.fInterlaced, Way::Rows);
        LimitPassThreads(1);
        const Decoded serial = Decode(c.blocks, kM, c.cColors, kCx, kCy, c.fInterlaced, Way::Area);
        LimitPassThreads(0);
        const Decoded threads = Decode(c.blocks, kM, c.cColors, kCx, kCy, c.fInterlaced, Way::Segments);
        EXPECT_EQ(rows.rc, c.rc) << c.what;
        EXPECT_EQ(serial.rc, c.rc) << c.what;
        EXPECT_EQ(threads.rc, c.rc) << c.what;
        if (c.rc != 0) continue;
        EXPECT_TRUE(serial.area == rows.area) << c.what << ": one thread differs";
        EXPECT_TRUE(threads.area == rows.area) << c.what << ": threads differ";
    }
}

// Streams with a byte or two changed or cut short at random places: a clear code or the end code
// may go, a bad code may come, a guess may hit a clear code that is not one. Each way must meet
// what the row-by-row way meets.
TEST(GifDecodeInSegments, DamagedStreamsGiveWhatTheRowByRowWayGives) {
    const ULONG cx = 600, cy = 400;
    const Bytes data = PackCodes(SegmentedCodes(Repeated(20, kFull), 256), kM);
    uint32_t seed = 99;
    auto Random = [&](size_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (size_t)(seed >> 4) % n;
    };
    int cFailed = 0;
    for (int iTrial = 0; iTrial < 60; ++iTrial) {
        Bytes damaged = data;
        for (int i = 0; i < 1 + iTrial % 2; ++i) damaged[Random(damaged.size())] ^= (BYTE)(1 + Random(255));
        if (iTrial % 3 == 2) damaged.resize(Random(damaged.size()));
        const Bytes blocks = SubBlocks(damaged, 254);
        const Decoded rows = Decode(blocks, kM, 256, cx, cy, false, Way::Rows);
        cFailed += rows.rc != 0;
        for (Way way : {Way::Area, Way::Segments}) {
            const Decoded whole = Decode(blocks, kM, 256, cx, cy, false, way);
            EXPECT_EQ(whole.rc, rows.rc) << "trial " << iTrial << ", way " << (int)way;
            if (rows.rc == 0) {
                EXPECT_TRUE(whole.area == rows.area) << "trial " << iTrial << ", way " << (int)way;
            }
        }
    }
    EXPECT_GT(cFailed, 0);    // the damage reaches both results
    EXPECT_LT(cFailed, 60);
}

}  // namespace
