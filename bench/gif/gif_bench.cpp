// Reading plain and interlaced GIF files and writing GIF87a in memory. The reads run with the
// threads the machine has (/0) and on the calling thread alone (/1).
//   usage: gif_bench [benchmark flags] plain.gif interlaced.gif
#include <benchmark/benchmark.h>
#include <cstdio>
#include "bench/common/codec_bench.h"
#include "imagelib/parallel.h"

namespace {

FILEIMAGE g_plain, g_interlaced;

void TimeReadingWithThreads(benchmark::State& state, FILEIMAGE& file) {
    LimitPassThreads((unsigned)state.range(0));
    TimeReading(state, ReadGIF, file);
    LimitPassThreads(0);
}

void ReadPlain(benchmark::State& state) { TimeReadingWithThreads(state, g_plain); }
void ReadInterlaced(benchmark::State& state) { TimeReadingWithThreads(state, g_interlaced); }

void Write(benchmark::State& state) {
    PBITMAPDATAHEADER pbmd = ReadOrSkip(state, ReadGIF, g_plain);
    if (pbmd == nullptr) return;
    TimeWriting(state, WriteGIF, pbmd);
    DosFreeMem(pbmd);
}

BENCHMARK(ReadPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadInterlaced)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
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
