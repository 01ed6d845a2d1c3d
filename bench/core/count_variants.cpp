// Other ways of counting indices, measured next to CountPixels and memcpy in the same run, so
// that a change of CountPixels can be judged against them. Each checks its counts first.
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>
#include "imagelib/imagelib.h"

namespace {

constexpr ULONG kCx = 4000, kCy = 3000;
constexpr size_t kBytes = (size_t)kCx * kCy;

std::vector<BYTE> Content(int iKind) {
    std::vector<BYTE> v(kBytes);
    std::mt19937 rng(1);
    for (ULONG y = 0; y < kCy; ++y)
        for (ULONG x = 0; x < kCx; ++x) {
            BYTE bBand = (BYTE)((x / 16 + y / 12) & 0xFF);
            v[(size_t)y * kCx + x] = iKind == 0 ? (BYTE)rng() : (BYTE)(bBand ^ (rng() & 3));
        }
    return v;
}

// Bytes of 64-bit words into H tables.
template <int H>
void WordBytes(const BYTE* pb, size_t cb, PULONG paul) {
    static ULONG aaul[H][256 + 16];
    memset(aaul, 0, sizeof aaul);
    size_t i = 0;
    for (; i + 8 <= cb; i += 8) {
        uint64_t w;
        memcpy(&w, pb + i, 8);
        for (int k = 0; k < 8; ++k) ++aaul[k % H][(w >> (8 * k)) & 0xFF];
    }
    for (; i < cb; ++i) ++aaul[0][pb[i]];
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < H; ++k) paul[v] += aaul[k][v];
}

// R rows at a time, each row into tables of its own, so that equal pixels above each other
// do not wait on one another.
template <int R>
void InterleavedRows(const BYTE* pb, size_t cx, size_t cy, PULONG paul) {
    static ULONG aaul[2 * R][256 + 16];
    memset(aaul, 0, sizeof aaul);
    size_t y = 0;
    for (; y + R <= cy; y += R)
        for (size_t x = 0; x + 4 <= cx; x += 4)
            for (int r = 0; r < R; ++r) {
                uint32_t w;
                memcpy(&w, pb + (y + r) * cx + x, 4);
                ++aaul[2 * r][w & 0xFF];
                ++aaul[2 * r + 1][(w >> 8) & 0xFF];
                ++aaul[2 * r][(w >> 16) & 0xFF];
                ++aaul[2 * r + 1][w >> 24];
            }
    for (size_t i = y * cx; i < cy * cx; ++i) ++aaul[0][pb[i]];
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 2 * R; ++k) paul[v] += aaul[k][v];
}

// Pixel pairs from 64-bit words into T tables of 32-bit counters, or of 16-bit counters with
// a table of wraps.
template <int T, class COUNTER>
void Pairs(const BYTE* pb, size_t cb, PULONG paul) {
    constexpr size_t kTable = 65536 + 32;
    std::vector<COUNTER> aTables(kTable * T);
    std::vector<ULONG> aulWraps(sizeof(COUNTER) < 4 ? 65536 : 0);
    COUNTER* p = aTables.data();
    size_t i = 0;
    for (; i + 8 <= cb; i += 8) {
        uint64_t w;
        memcpy(&w, pb + i, 8);
        for (int k = 0; k < 4; ++k) {
            const ULONG j = (w >> (16 * k)) & 0xFFFF;
            if (++p[k % T * kTable + j] == 0 && sizeof(COUNTER) < 4) ++aulWraps[j];  // a 16-bit wrap
        }
    }
    for (; i < cb; ++i) ++paul[pb[i]];
    for (ULONG j = 0; j < 65536; ++j) {
        ULONG c = 0;
        if constexpr (sizeof(COUNTER) < 4) c = aulWraps[j] << (8 * sizeof(COUNTER));
        for (int k = 0; k < T; ++k) c += p[k * kTable + j];
        paul[j & 0xFF] += c;
        paul[j >> 8] += c;
    }
}

void Count(int iVariant, const BYTE* pb, PULONG paul) {
    switch (iVariant) {
        case 0: CountPixels(pb, kCx, kCy, paul); break;
        case 1: WordBytes<4>(pb, kBytes, paul); break;
        case 2: WordBytes<8>(pb, kBytes, paul); break;
        case 3: InterleavedRows<2>(pb, kCx, kCy, paul); break;
        case 4: InterleavedRows<4>(pb, kCx, kCy, paul); break;
        case 5: Pairs<1, ULONG>(pb, kBytes, paul); break;
        case 6: Pairs<4, ULONG>(pb, kBytes, paul); break;
        case 7: Pairs<2, uint16_t>(pb, kBytes, paul); break;
    }
}

// Variants: 0 CountPixels, 1 and 2 bytes of words into 4 and 8 tables, 3 and 4 two and four
// rows interleaved, 5 and 6 pairs into 1 and 4 tables, 7 pairs into 2 tables of 16 bits.
// Content: 0 independent bytes, 1 dithered bands.
void BM_CountVariant(benchmark::State& state) {
    const int iVariant = (int)state.range(0);
    const std::vector<BYTE> src = Content((int)state.range(1));
    ULONG aulWant[256] = {}, aulGot[256] = {};
    CountPixels(src.data(), kCx, kCy, aulWant);
    Count(iVariant, src.data(), aulGot);
    if (memcmp(aulWant, aulGot, sizeof aulWant) != 0) return state.SkipWithError("wrong counts");
    for (auto _ : state) {
        ULONG aul[256] = {};
        Count(iVariant, src.data(), aul);
        benchmark::DoNotOptimize(aul);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kBytes);
}

BENCHMARK(BM_CountVariant)->ArgNames({"variant", "content"})->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
