// The two byte-level passes all palette work is built on: counting indices and translating
// them through a 256-byte table.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>
#include "imagelib/imagelib.h"
#include "imagelib/parallel.h"
#include "runtime/runtime.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define HAVE_X86_PATHS 1
#endif

// Areas this large are counted by pairs of pixels: half the increments, into two tables that
// stay in the second-level cache (two, so that repeated pairs do not wait on each other).
// Smaller areas do not repay building the tables.
#define PAIR_COUNT_THRESHOLD (512 * 1024)
#define PAIR_TABLE 65536
#define PAIR_TABLE_GAP 16  // keeps the two tables' entries off the same cache sets

// Eight sub-histograms, so that runs of one index do not wait on their own increments.
static void CountBytes(const BYTE* pb, size_t cb, ULONG (*paaul)[256]) {
    size_t i = 0;
    for (; i + 8 <= cb; i += 8) {
        ++paaul[0][pb[i]];
        ++paaul[1][pb[i + 1]];
        ++paaul[2][pb[i + 2]];
        ++paaul[3][pb[i + 3]];
        ++paaul[4][pb[i + 4]];
        ++paaul[5][pb[i + 5]];
        ++paaul[6][pb[i + 6]];
        ++paaul[7][pb[i + 7]];
    }
    for (; i < cb; ++i) ++paaul[0][pb[i]];
}

static void CountBySubHistograms(const BYTE* pbArea, ULONG cx, ULONG cy, PULONG paulCounts) {
    ULONG aaulSub[8][256];
    memset(aaulSub, 0, sizeof aaulSub);
    size_t cbStride = Stride(cx);
    if (cx == cbStride)
        CountBytes(pbArea, cbStride * cy, aaulSub);
    else
        for (ULONG y = 0; y < cy; ++y) CountBytes(pbArea + y * cbStride, cx, aaulSub);
    for (int i = 0; i < 256; ++i) {
        ULONG ulSum = 0;
        for (int k = 0; k < 8; ++k) ulSum += aaulSub[k][i];
        if (ulSum != 0) paulCounts[i] += ulSum;  // entries of absent indices stay untouched
    }
}

// Two neighbouring pixels as one table index.
static inline ULONG PairAt(const BYTE* pb) {
    uint16_t us;
    memcpy(&us, pb, 2);
    return us;
}

// Counts the pixel pairs of a run, alternately into the two tables; an odd last pixel goes
// to paulTotals.
static void CountPairs(const BYTE* pb, size_t cb, PULONG paulPairs, PULONG paulTotals) {
    PULONG paulOther = paulPairs + PAIR_TABLE + PAIR_TABLE_GAP;
    size_t i = 0;
    for (; i + 16 <= cb; i += 16) {
        ++paulPairs[PairAt(pb + i)];
        ++paulOther[PairAt(pb + i + 2)];
        ++paulPairs[PairAt(pb + i + 4)];
        ++paulOther[PairAt(pb + i + 6)];
        ++paulPairs[PairAt(pb + i + 8)];
        ++paulOther[PairAt(pb + i + 10)];
        ++paulPairs[PairAt(pb + i + 12)];
        ++paulOther[PairAt(pb + i + 14)];
    }
    for (; i + 2 <= cb; i += 2) ++paulPairs[PairAt(pb + i)];
    if (i < cb) ++paulTotals[pb[i]];
}

static void CountByPairs(const BYTE* pbArea, ULONG cx, ULONG cy, PULONG paulCounts) {
    const size_t cbTables = (2 * PAIR_TABLE + PAIR_TABLE_GAP) * sizeof(ULONG);
    PULONG paulPairs = (PULONG)RTALLOC(cbTables);   // never null: see imagelib.h
    memset(paulPairs, 0, cbTables);
    ULONG aulTotals[256] = {};
    size_t cbStride = Stride(cx);
    if (cx == cbStride)
        CountPairs(pbArea, cbStride * cy, paulPairs, aulTotals);
    else
        for (ULONG y = 0; y < cy; ++y) CountPairs(pbArea + y * cbStride, cx, paulPairs, aulTotals);
    const ULONG* paulOther = paulPairs + PAIR_TABLE + PAIR_TABLE_GAP;
    for (ULONG i = 0; i < PAIR_TABLE; ++i) {
        ULONG c = paulPairs[i] + paulOther[i];
        aulTotals[i & 0xFF] += c;
        aulTotals[i >> 8] += c;
    }
    RTFREE(paulPairs);
    for (int i = 0; i < 256; ++i)
        if (aulTotals[i] != 0) paulCounts[i] += aulTotals[i];
}

static void CountSerially(const BYTE* pbArea, ULONG cx, ULONG cy, PULONG paulCounts) {
    if ((size_t)cx * cy >= PAIR_COUNT_THRESHOLD)
        CountByPairs(pbArea, cx, cy, paulCounts);
    else
        CountBySubHistograms(pbArea, cx, cy, paulCounts);
}

// Bands counted by sub-histograms cost about three times what the pair count costs a pixel, so
// an area is split only when at least this many threads share it.
#define SPLIT_COUNT_MIN_THREADS 4

// Each thread counts a band of rows into counts of its own; the bands' counts are then added.
void CountPixels(const BYTE* pbArea, ULONG cx, ULONG cy, PULONG paulCounts) {
    if (cx == 0 || cy == 0) return;
    const size_t cbStride = Stride(cx);
    if (PassRangesFor(cbStride * cy) < SPLIT_COUNT_MIN_THREADS) return CountSerially(pbArea, cx, cy, paulCounts);
    std::vector<std::array<ULONG, 256>> bands(MAX_PASS_THREADS);
    std::atomic<unsigned> cBands{0};
    // A band is counted without the pair tables: their allocation and release on every thread
    // would cost more than the pairs save.
    ForEachRange(cy, 1, cbStride * cy, [&](ULONG y0, ULONG y1) {
        std::array<ULONG, 256>& aul = bands[cBands.fetch_add(1)];
        aul.fill(0);
        CountBySubHistograms(pbArea + y0 * cbStride, cx, y1 - y0, aul.data());
    });
    for (int i = 0; i < 256; ++i) {
        ULONG ulSum = 0;
        for (unsigned k = 0; k < cBands; ++k) ulSum += bands[k][i];
        if (ulSum != 0) paulCounts[i] += ulSum;  // entries of absent indices stay untouched
    }
}

// Each byte is read before it is written, so source and destination may be the same.
static void TranslateScalar(const BYTE* pbFrom, PBYTE pbTo, size_t cb, const BYTE* pbTable) {
    size_t i = 0;
    for (; i + 4 <= cb; i += 4) {
        BYTE b0 = pbTable[pbFrom[i]], b1 = pbTable[pbFrom[i + 1]];
        BYTE b2 = pbTable[pbFrom[i + 2]], b3 = pbTable[pbFrom[i + 3]];
        pbTo[i] = b0;
        pbTo[i + 1] = b1;
        pbTo[i + 2] = b2;
        pbTo[i + 3] = b3;
    }
    for (; i < cb; ++i) pbTo[i] = pbTable[pbFrom[i]];
}

#ifdef HAVE_X86_PATHS
// 64 bytes at a time: two 128-entry permutes over the four quarters of the table, chosen
// by bit 7 of each byte.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static size_t TranslateVbmi(
    const BYTE* pbFrom, PBYTE pbTo, size_t cb, const BYTE* pbTable) {
    __m512i t0 = _mm512_loadu_si512(pbTable), t1 = _mm512_loadu_si512(pbTable + 64);
    __m512i t2 = _mm512_loadu_si512(pbTable + 128), t3 = _mm512_loadu_si512(pbTable + 192);
    size_t i = 0;
    for (; i + 64 <= cb; i += 64) {
        __m512i v = _mm512_loadu_si512(pbFrom + i);
        __m512i vLow = _mm512_permutex2var_epi8(t0, v, t1);
        __m512i vHigh = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_storeu_si512(pbTo + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), vLow, vHigh));
    }
    return i;
}

// 32 bytes at a time, each half of the table (indices below and from 128) as eight rows of
// sixteen. Row k of a half is looked up with the index lowered by 16 k: that lookup yields zero
// (top bit set) unless the index's row is k or above, so XOR-ing rows stored as differences to
// the row before leaves exactly the row the index names. The index's top bit picks the half.
__attribute__((target("avx2"))) static size_t TranslateAvx2(const BYTE* pbFrom, PBYTE pbTo, size_t cb,
                                                            const BYTE* pbTable) {
    __m256i aDiff[16];
    for (int k = 0; k < 16; ++k) {
        __m128i vRow = _mm_loadu_si128((const __m128i*)(pbTable + 16 * k));
        if (k % 8 != 0) vRow = _mm_xor_si128(vRow, _mm_loadu_si128((const __m128i*)(pbTable + 16 * (k - 1))));
        aDiff[k] = _mm256_broadcastsi128_si256(vRow);
    }
    const __m256i vRowStep = _mm256_set1_epi8(16), vTopBit = _mm256_set1_epi8((char)0x80);
    size_t i = 0;
    for (; i + 32 <= cb; i += 32) {
        __m256i v = _mm256_loadu_si256((const __m256i*)(pbFrom + i));
        __m256i vIndexLow = v, vIndexHigh = _mm256_xor_si256(v, vTopBit);
        __m256i vLow = _mm256_setzero_si256(), vHigh = _mm256_setzero_si256();
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            vLow = _mm256_xor_si256(vLow, _mm256_shuffle_epi8(aDiff[k], vIndexLow));
            vHigh = _mm256_xor_si256(vHigh, _mm256_shuffle_epi8(aDiff[8 + k], vIndexHigh));
            vIndexLow = _mm256_sub_epi8(vIndexLow, vRowStep);
            vIndexHigh = _mm256_sub_epi8(vIndexHigh, vRowStep);
        }
        _mm256_storeu_si256((__m256i*)(pbTo + i), _mm256_blendv_epi8(vLow, vHigh, v));
    }
    return i;
}

static int AvailableLevel() {
    static const int iLevel = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw") ? 2
                              : __builtin_cpu_supports("avx2")                                          ? 1
                                                                                                        : 0;
    return iLevel;
}
#endif

static std::atomic<int> iLevelLimit{2};

void LimitPixelInstructions(int iLevel) { iLevelLimit.store(iLevel, std::memory_order_relaxed); }

static int PixelLevel() {
#ifdef HAVE_X86_PATHS
    return std::min(AvailableLevel(), iLevelLimit.load(std::memory_order_relaxed));
#else
    return 0;
#endif
}

// One thread: the pass runs at memory speed, and helpers cost more to start than they save.
void TranslatePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cx, ULONG cy, const BYTE* pbTable) {
    size_t cb = (size_t)Stride(cx) * cy;
    size_t iDone = 0;
#ifdef HAVE_X86_PATHS
    int iLevel = PixelLevel();
    if (iLevel == 2)
        iDone = TranslateVbmi(pbSource, pbDest, cb, pbTable);
    else if (iLevel == 1)
        iDone = TranslateAvx2(pbSource, pbDest, cb, pbTable);
#endif
    TranslateScalar(pbSource + iDone, pbDest + iDone, cb - iDone, pbTable);
}
