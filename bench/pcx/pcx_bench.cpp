// Reading and writing a PCX file in memory.   usage: pcx_bench [benchmark flags] picture.pcx
#include <benchmark/benchmark.h>
#include <cstdio>
#include "bench/common/codec_bench.h"

namespace {

FILEIMAGE g_file;

void ReadPicture(benchmark::State& state) {
    TimeReading(state, ReadPCX, g_file);
    // The rate counts bytes of the PCX file, not pels, and is left out after a failed read.
    if (!state.error_occurred()) state.SetBytesProcessed(state.iterations() * g_file.cb);
}

void WritePicture(benchmark::State& state) {
    // The picture is decoded once, ahead of the timing, and belongs to this function, which frees
    // it after the last write.
    PBITMAPDATAHEADER pbmd = ReadOrSkip(state, ReadPCX, g_file);
    if (pbmd == nullptr) return;
    pbmd->ulColorMode = MODE_COLOR;
    TimeWriting(state, WritePCX, pbmd);
    DosFreeMem(pbmd);
}

BENCHMARK(ReadPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WritePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes its own flags out of argv, so the count below sees the program name and the
    // picture.
    benchmark::Initialize(&argc, argv);
    if (argc != 2 || !LoadFile(argv[1], &g_file)) {
        std::fprintf(stderr, "usage: %s [benchmark flags] picture.pcx\n", argv[0]);
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
