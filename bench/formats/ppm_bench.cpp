// The converter's PPM output of a 4000 x 3000 picture to /dev/null, per instruction path
// (0 plain code, 2 the widest the processor has), beside copying the same 36 MB of triples.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"
#include "tools/convert/ppm.h"

namespace {

const ULONG cx = 4000, cy = 3000;

PBITMAPDATAHEADER Picture() {
    static PBITMAPDATAHEADER pbmd = [] {
        PBITMAPDATAHEADER p = nullptr;
        AllocateBlock(cx, cy, &p);
        p->bmp2.cclrUsed = 256;
        for (ULONG i = 0; i < 256; i++) p->argbColor[i] = RGB2{(BYTE)i, (BYTE)(255 - i), (BYTE)(i * 3), 0};
        for (ULONG i = 0; i < cx * cy; i++) BlockPixels(p)[i] = (BYTE)(i * 2654435761u >> 24);
        return p;
    }();
    return pbmd;
}

void BM_WritePpm(benchmark::State& state) {
    PBITMAPDATAHEADER pbmd = Picture();
    std::FILE* pf = std::fopen("/dev/null", "wb");
    LimitPpmInstructions((int)state.range(0));
    for (auto _ : state)
        if (WritePpmStream(pbmd, pf) != 0) state.SkipWithError("write failed");
    LimitPpmInstructions(2);
    std::fclose(pf);
    state.SetBytesProcessed(state.iterations() * (int64_t)cx * cy);
}

// The floor for the same output: the triples copied in chunks of the same size.
void BM_FloorCopyTriples(benchmark::State& state) {
    std::vector<BYTE> rgb((size_t)cx * cy * 3, 1), chunk(1 << 18);
    for (auto _ : state)
        for (size_t off = 0; off < rgb.size(); off += chunk.size()) {
            std::memcpy(chunk.data(), rgb.data() + off, std::min(chunk.size(), rgb.size() - off));
            benchmark::ClobberMemory();
        }
    state.SetBytesProcessed(state.iterations() * (int64_t)cx * cy);
}

}  // namespace

BENCHMARK(BM_WritePpm)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorCopyTriples)->Unit(benchmark::kMillisecond);
