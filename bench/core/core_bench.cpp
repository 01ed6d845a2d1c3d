// Pixel passes of the picture core on a 4000 x 3000 picture, next to memcpy of the same bytes
// in the same run. bench/core/ratios.py turns the output into ratios to memcpy.
#include <benchmark/benchmark.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

namespace {

constexpr ULONG kCx = 4000, kCy = 3000;
constexpr size_t kBytes = (size_t)kCx * kCy;

// The 4000 x 3000 indices of a real 256-colour picture, when LUMIVANE_CORE_PICTURE names a
// file of them (bench/core/ratios.py makes one); otherwise nothing.
std::vector<BYTE> RealPicture() {
    const char* pszFile = getenv("LUMIVANE_CORE_PICTURE");
    std::vector<BYTE> v(kBytes);
    FILE* pf = pszFile != nullptr ? fopen(pszFile, "rb") : nullptr;
    bool fRead = pf != nullptr && fread(v.data(), 1, kBytes, pf) == kBytes;
    if (pf != nullptr) fclose(pf);
    return fRead ? v : std::vector<BYTE>();
}

// Content kinds: 0 every byte independent (the worst case for counting), 1 smooth bands with
// runs of 16 equal indices, 2 the same bands dithered (neighbours differ in the low two bits),
// 3 the real picture of RealPicture (the benchmark is skipped without it).
std::vector<BYTE> Picture(int iKind) {
    if (iKind == 3) return RealPicture();
    std::vector<BYTE> v(kBytes);
    std::mt19937 rng(1);
    for (ULONG y = 0; y < kCy; ++y)
        for (ULONG x = 0; x < kCx; ++x) {
            BYTE bBand = (BYTE)((x / 16 + y / 12) & 0xFF);
            v[(size_t)y * kCx + x] = iKind == 0 ? (BYTE)rng() : iKind == 1 ? bBand : (BYTE)(bBand ^ (rng() & 3));
        }
    return v;
}

std::vector<BYTE> Shuffled256() {
    std::vector<BYTE> v(256);
    for (int i = 0; i < 256; ++i) v[i] = (BYTE)i;
    std::shuffle(v.begin(), v.end(), std::mt19937(2));
    return v;
}

void SetBytes(benchmark::State& state) { state.SetBytesProcessed((int64_t)state.iterations() * kBytes); }

void BM_Memcpy(benchmark::State& state) {
    std::vector<BYTE> src = Picture(0), dest(kBytes, 1);
    for (auto _ : state) {
        memcpy(dest.data(), src.data(), kBytes);
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

void BM_FillPixels(benchmark::State& state) {
    std::vector<BYTE> area(kBytes, 1);
    BYTE b = 0;
    for (auto _ : state) {
        FillPixels(area.data(), kCx, 0, 0, kCx, kCy, ++b);
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

// A rectangle one pixel in from each side, so that every row is its own copy.
void BM_CopyPixels(benchmark::State& state) {
    bool fInset = state.range(0) != 0;
    std::vector<BYTE> src = Picture(0), dest(kBytes, 1);
    ULONG d = fInset ? 1 : 0;
    for (auto _ : state) {
        CopyPixels(src.data(), dest.data(), kCx, kCx, d, d, kCx - 2 * d, kCy - 2 * d, d, d);
        benchmark::ClobberMemory();
    }
    SetBytes(state);
}

// Second argument: the instruction set allowed (0 plain, 1 up to AVX2, 2 all).
void BM_TranslatePixels(benchmark::State& state) {
    std::vector<BYTE> src = Picture((int)state.range(0)), dest(kBytes, 1), table = Shuffled256();
    if (src.empty()) return state.SkipWithError("LUMIVANE_CORE_PICTURE not set");
    LimitPixelInstructions((int)state.range(1));
    for (auto _ : state) {
        TranslatePixels(src.data(), dest.data(), kCx, kCy, table.data());
        benchmark::ClobberMemory();
    }
    LimitPixelInstructions(2);
    SetBytes(state);
}

void BM_CountPixels(benchmark::State& state) {
    std::vector<BYTE> src = Picture((int)state.range(0));
    if (src.empty()) return state.SkipWithError("LUMIVANE_CORE_PICTURE not set");
    for (auto _ : state) {
        ULONG aul[256] = {};
        CountPixels(src.data(), kCx, kCy, aul);
        benchmark::DoNotOptimize(aul);
    }
    SetBytes(state);
}

// Times a palette compaction on a 256-colour picture whose palette order is not by frequency;
// the block is restored between runs. makeRun(pixels) is called once, before the timing, and
// gives what each run calls with the block.
template <typename MakeRun>
void TimeCompaction(benchmark::State& state, MakeRun makeRun) {
    std::vector<BYTE> pixels = Picture((int)state.range(0)), order = Shuffled256();
    if (pixels.empty()) return state.SkipWithError("LUMIVANE_CORE_PICTURE not set");
    PBITMAPDATAHEADER pbmd = nullptr;
    if (AllocateBlock(kCx, kCy, &pbmd) != 0) return state.SkipWithError("allocation failed");
    RGB2 argb[256];
    for (int i = 0; i < 256; ++i) argb[i] = RGB2{order[i], (BYTE)i, (BYTE)(255 - i), 0};
    auto run = makeRun(pixels);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(BlockPixels(pbmd), pixels.data(), kBytes);
        memcpy(pbmd->argbColor, argb, sizeof argb);
        pbmd->bmp2.cclrUsed = 256;
        state.ResumeTiming();
        run(pbmd);
        benchmark::ClobberMemory();
    }
    SetBytes(state);
    DosFreeMem(pbmd);
}

void BM_CompactPalette(benchmark::State& state) {
    TimeCompaction(state, [](const std::vector<BYTE>&) { return [](PBITMAPDATAHEADER pbmd) { CompactPalette(pbmd); }; });
}

// The same with the counts handed in, as a decoder that counted its runs would: what is left
// is the ranking and one translation.
void BM_CompactPaletteCounted(benchmark::State& state) {
    TimeCompaction(state, [](const std::vector<BYTE>& pixels) {
        std::array<ULONG, 256> counts{};
        CountPixels(pixels.data(), kCx, kCy, counts.data());
        return [counts](PBITMAPDATAHEADER pbmd) { CompactPaletteCounted(pbmd, counts.data()); };
    });
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPixels)->ArgName("inset")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslatePixels)->ArgNames({"content", "level"})->ArgsProduct({{0, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountPixels)->ArgName("content")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactPalette)->ArgName("content")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactPaletteCounted)->ArgName("content")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
