// In-process cost of the transforms and conversions on a 4000 x 3000, 256-colour picture,
// beside the memcpy floor of the same bytes. Run: transform_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <cmath>
#include <cstring>
#include "imagelib/convert.h"
#include "imagelib/parallel.h"
#include "imagelib/transform.h"
#include "platform/cp/cp.h"

namespace {

constexpr ULONG cxPicture = 4000, cyPicture = 3000;

// A smooth picture with 256 colours, like the plasma test pictures: indices follow a few
// waves, the palette a colour ramp.
PBITMAPDATAHEADER Picture() {
    static PBITMAPDATAHEADER pbmd = [] {
        PBITMAPDATAHEADER p = nullptr;
        AllocateBlock(cxPicture, cyPicture, &p);
        p->bmp2.cclrUsed = 256;
        for (int i = 0; i < 256; ++i)
            p->argbColor[i] = RGB2{BYTE(128 + 127 * std::sin(i * 0.05)), BYTE(128 + 127 * std::sin(i * 0.031 + 1)),
                                   BYTE(128 + 127 * std::sin(i * 0.017 + 2)), 0};
        p->ulColorMode = MODE_COLOR;
        for (ULONG y = 0; y < cyPicture; ++y)
            for (ULONG x = 0; x < cxPicture; ++x) {
                const double v = std::sin(x * 0.004) + std::sin(y * 0.006) + std::sin((x + y) * 0.0021) +
                                 0.2 * std::sin(x * 0.37 + y * 0.51);
                BlockPixels(p)[y * Stride(cxPicture) + x] = BYTE(int((v + 3.2) * 40) & 255);
            }
        return p;
    }();
    return pbmd;
}

void SetPixelCounters(benchmark::State& state, double cPixels) {
    state.counters["ns_per_pixel"] =
        benchmark::Counter(cPixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(int64_t(state.iterations() * cPixels));
}

// The floor: the pixel bytes copied into a buffer that is already mapped, and into a fresh one.
void BM_MemcpyWarm(benchmark::State& state) {
    const BITMAPDATAHEADER* p = Picture();
    std::vector<BYTE> dest(p->bmp2.cbImage);
    for (auto _ : state) {
        memcpy(dest.data(), BlockPixels(p), p->bmp2.cbImage);
        benchmark::DoNotOptimize(dest.data());
    }
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_MemcpyWarm)->Unit(benchmark::kMillisecond);

void BM_MemcpyFresh(benchmark::State& state) {
    const BITMAPDATAHEADER* p = Picture();
    for (auto _ : state) {
        void* pv = mmap(nullptr, p->bmp2.cbImage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        memcpy(pv, BlockPixels(p), p->bmp2.cbImage);
        benchmark::DoNotOptimize(pv);
        munmap(pv, p->bmp2.cbImage);
    }
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_MemcpyFresh)->Unit(benchmark::kMillisecond);

// Passes split over threads take their limit from the argument: 1 the calling thread alone,
// 0 as many threads as pay.
class PassThreads {
public:
    explicit PassThreads(const benchmark::State& state) { LimitPassThreads(unsigned(state.range(0))); }
    ~PassThreads() { LimitPassThreads(0); }
};

// Whole exports, each making its new block.
template <LONG (*pfnOperation)(PBITMAPDATAHEADER, PBITMAPDATAHEADER*)>
void BM_Export(benchmark::State& state) {
    const PassThreads threads(state);
    for (auto _ : state) {
        PBITMAPDATAHEADER pNew = nullptr;
        pfnOperation(Picture(), &pNew);
        DosFreeMem(pNew);
    }
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_Export<MIRRORBITMAP>)->Name("BM_MIRRORBITMAP")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export<INVERTBITMAP>)->Name("BM_INVERTBITMAP")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export<ROTATEBITMAP>)->Name("BM_ROTATEBITMAP")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The converter's flips of a block it owns, in place.
template <void (*pfnFlip)(PBITMAPDATAHEADER)>
void BM_InPlace(benchmark::State& state) {
    const PassThreads threads(state);
    PBITMAPDATAHEADER p = nullptr;
    DUPLICATEBITMAP(Picture(), &p);
    for (auto _ : state) pfnFlip(p);
    DosFreeMem(p);
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_InPlace<MIRRORBITMAPINPLACE>)->Name("BM_MIRRORBITMAPINPLACE")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlace<INVERTBITMAPINPLACE>)->Name("BM_INVERTBITMAPINPLACE")->Arg(1)->Unit(benchmark::kMillisecond);

// The two palette passes of every import's compaction.
void BM_CountPixels(benchmark::State& state) {
    const PassThreads threads(state);
    for (auto _ : state) {
        ULONG aul[256] = {};
        CountPixels(BlockPixels(Picture()), cxPicture, cyPicture, aul);
        benchmark::DoNotOptimize(aul);
    }
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_CountPixels)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TranslatePixels(benchmark::State& state) {
    BYTE abTable[256];
    for (int i = 0; i < 256; ++i) abTable[i] = BYTE(255 - i);
    std::vector<BYTE> dest(Picture()->bmp2.cbImage);
    for (auto _ : state) TranslatePixels(BlockPixels(Picture()), dest.data(), cxPicture, cyPicture, abTable);
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_TranslatePixels)->Unit(benchmark::kMillisecond);

// RESIZEBITMAP to a percentage of each side (pixels counted in the result).
void BM_RESIZEBITMAP(benchmark::State& state) {
    const ULONG cx = cxPicture * state.range(0) / 100, cy = cyPicture * state.range(0) / 100;
    for (auto _ : state) {
        PBITMAPDATAHEADER pNew = nullptr;
        RESIZEBITMAP(Picture(), &pNew, cx, cy);
        DosFreeMem(pNew);
    }
    SetPixelCounters(state, double(cx) * cy);
}
BENCHMARK(BM_RESIZEBITMAP)->Arg(50)->Arg(200)->Arg(73)->Unit(benchmark::kMillisecond);

// The pixel kernels alone, into a destination that is already mapped.
void BM_RotatePixels(benchmark::State& state) {
    std::vector<BYTE> dest(Stride(cyPicture) * cxPicture);
    for (auto _ : state) RotatePixels(BlockPixels(Picture()), dest.data(), cxPicture, cyPicture);
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_RotatePixels)->Unit(benchmark::kMillisecond);

void BM_ScalePixels(benchmark::State& state) {
    const ULONG cx = cxPicture * state.range(0) / 100, cy = cyPicture * state.range(0) / 100;
    std::vector<BYTE> dest(size_t(Stride(cx)) * cy);
    for (auto _ : state) ScalePixels(BlockPixels(Picture()), dest.data(), cxPicture, cyPicture, cx, cy);
    SetPixelCounters(state, double(cx) * cy);
}
BENCHMARK(BM_ScalePixels)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// CONVERTBITMAP works in place: each iteration starts from a fresh copy of the picture's
// pixels, restored outside the timing.
void BM_CONVERTBITMAP(benchmark::State& state) {
    const BITMAPDATAHEADER* pSource = Picture();
    PBITMAPDATAHEADER p = nullptr;
    DUPLICATEBITMAP(const_cast<PBITMAPDATAHEADER>(pSource), &p);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(p, pSource, BITMAPDATA_HEADER_PAGE);
        memcpy(BlockPixels(p), BlockPixels(pSource), pSource->bmp2.cbImage);
        state.ResumeTiming();
        ULONG fCancel = 0;
        CONVERTBITMAP(p, ULONG(state.range(0)), &fCancel);
        benchmark::ClobberMemory();
    }
    DosFreeMem(p);
    SetPixelCounters(state, double(cxPicture) * cyPicture);
}
BENCHMARK(BM_CONVERTBITMAP)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
