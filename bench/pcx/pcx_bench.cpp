// Reading and writing a PCX file in memory.   usage: pcx_bench [benchmark flags] picture.pcx
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

namespace {

std::vector<BYTE> g_file;   // the file in a zero-filled buffer of whole pages
ULONG g_cbFile = 0;

bool LoadFile(const char* pszPath) {
    FILE* f = std::fopen(pszPath, "rb");
    if (!f)
        return false;
    std::fseek(f, 0, SEEK_END);
    long cb = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    g_file.assign(((size_t)cb + 4096 + 4095) & ~size_t(4095), 0);
    g_cbFile = (ULONG)std::fread(g_file.data(), 1, (size_t)cb, f);
    std::fclose(f);
    return g_cbFile == (ULONG)cb;
}

void ReadPicture(benchmark::State& state) {
    for (auto _ : state) {
        PBITMAPDATAHEADER pbmd;
        ULONG idFormat;
        if (ReadPCX(g_file.data(), g_cbFile, &pbmd, &idFormat) != 0) {
            state.SkipWithError("the picture cannot be read");
            return;
        }
        benchmark::DoNotOptimize(pbmd);
        DosFreeMem(pbmd);
    }
    state.SetBytesProcessed(state.iterations() * g_cbFile);
}

void WritePicture(benchmark::State& state) {
    PBITMAPDATAHEADER pbmd;
    ULONG idFormat;
    if (ReadPCX(g_file.data(), g_cbFile, &pbmd, &idFormat) != 0) {
        state.SkipWithError("the picture cannot be read");
        return;
    }
    pbmd->ulColorMode = MODE_COLOR;
    for (auto _ : state) {
        PVOID pv;
        ULONG cb;
        if (WritePCX(pbmd, &pv, &cb) != 0) {
            state.SkipWithError("the picture cannot be written");
            break;
        }
        benchmark::DoNotOptimize(pv);
        DosFreeMem(pv);
    }
    DosFreeMem(pbmd);
}

BENCHMARK(ReadPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2 || !LoadFile(argv[1])) {
        std::fprintf(stderr, "usage: %s [benchmark flags] picture.pcx\n", argv[0]);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
