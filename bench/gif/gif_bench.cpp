// Reading plain and interlaced GIF files and writing GIF87a in memory.
//   usage: gif_bench [benchmark flags] plain.gif interlaced.gif
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

namespace {

struct FILEIMAGE {
    std::vector<BYTE> ab;  // the file in a zero-filled buffer of whole pages
    ULONG cb = 0;
};
FILEIMAGE g_plain, g_interlaced;

bool LoadFile(const char* pszPath, FILEIMAGE* pfile) {
    FILE* f = std::fopen(pszPath, "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    long cb = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    pfile->ab.assign(((size_t)cb + 4096 + 4095) & ~size_t(4095), 0);
    pfile->cb = (ULONG)std::fread(pfile->ab.data(), 1, (size_t)cb, f);
    std::fclose(f);
    return pfile->cb == (ULONG)cb;
}

void Read(benchmark::State& state, FILEIMAGE* pfile) {
    for (auto _ : state) {
        PBITMAPDATAHEADER pbmd;
        ULONG idFormat;
        if (ReadGIF(pfile->ab.data(), pfile->cb, &pbmd, &idFormat) != 0) {
            state.SkipWithError("the picture cannot be read");
            return;
        }
        benchmark::DoNotOptimize(pbmd);
        DosFreeMem(pbmd);
    }
}
void ReadPlain(benchmark::State& state) { Read(state, &g_plain); }
void ReadInterlaced(benchmark::State& state) { Read(state, &g_interlaced); }

void Write(benchmark::State& state) {
    PBITMAPDATAHEADER pbmd;
    ULONG idFormat;
    if (ReadGIF(g_plain.ab.data(), g_plain.cb, &pbmd, &idFormat) != 0) {
        state.SkipWithError("the picture cannot be read");
        return;
    }
    for (auto _ : state) {
        PVOID pv;
        ULONG cb;
        if (WriteGIF(pbmd, &pv, &cb) != 0) {
            state.SkipWithError("the picture cannot be written");
            break;
        }
        benchmark::DoNotOptimize(pv);
        DosFreeMem(pv);
    }
    DosFreeMem(pbmd);
}

BENCHMARK(ReadPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadInterlaced)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Write)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 3 || !LoadFile(argv[1], &g_plain) || !LoadFile(argv[2], &g_interlaced)) {
        std::fprintf(stderr, "usage: %s [benchmark flags] plain.gif interlaced.gif\n", argv[0]);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
