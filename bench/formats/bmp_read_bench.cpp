// In-process read of an uncompressed 8-bit BMP of 4000 x 3000 pixels, beside the floor of the
// machine for the same bytes: copying them into a freshly allocated memory object.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "imagelib/formats/formats.h"
#include "imagelib/parallel.h"
#include "platform/cp/cp.h"

namespace {

const ULONG cx = 4000, cy = 3000;

// A Windows 3.x file, 256 colours, uncompressed, in a zero-filled buffer as IMPORTBITMAP has it.
struct BmpFile {
    PBYTE pb = nullptr;
    ULONG cb = 0;
    BmpFile() {
        const ULONG offBits = 54 + 1024;
        cb = offBits + cx * cy;
        PVOID pv = nullptr;
        DosAllocMem(&pv, cb, PAG_READ | PAG_WRITE | PAG_COMMIT);
        pb = static_cast<PBYTE>(pv);
        const uint32_t aulHeader[] = {40, cx, cy, 1 | 8 << 16, 0, cx * cy, 0, 0, 256, 0};
        pb[0] = 'B';
        pb[1] = 'M';
        std::memcpy(pb + 2, &cb, 4);
        std::memcpy(pb + 10, &offBits, 4);
        std::memcpy(pb + 14, aulHeader, sizeof(aulHeader));
        for (ULONG i = 0; i < 256; i++) pb[54 + 4 * i] = pb[55 + 4 * i] = pb[56 + 4 * i] = (BYTE)i;
        for (ULONG i = 0; i < cx * cy; i++) pb[offBits + i] = (BYTE)(i * 2654435761u >> 24);
    }
};

BmpFile& File() {
    static BmpFile file;
    return file;
}

void BM_ReadBmp8Uncompressed(benchmark::State& state) {
    BmpFile& file = File();
    for (auto _ : state) {
        PBITMAPDATAHEADER pbmd = nullptr;
        ULONG idFormat = 0;
        if (ReadBMP(file.pb, file.cb, &pbmd, &idFormat) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pbmd);
        DosFreeMem(pbmd);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)cx * cy);
}

// The same file through IMPORTBITMAP: open, the read from the page cache, the reader,
// classification and palette compaction; on the calling thread alone (argument 1) or on as many
// threads as pay (0).
void BM_ImportBmp8Uncompressed(benchmark::State& state) {
    LimitPassThreads(unsigned(state.range(0)));
    BmpFile& file = File();
    const std::string strPath = "/tmp/lumivane-bench-" + std::to_string(getpid()) + ".bmp";
    FILE* pf = std::fopen(strPath.c_str(), "wb");
    std::fwrite(file.pb, 1, file.cb, pf);
    std::fclose(pf);
    for (auto _ : state) {
        PBITMAPDATAHEADER pbmd = nullptr;
        ULONG idFormat = 0;
        if (IMPORTBITMAP(strPath.c_str(), &pbmd, &idFormat) != 0) state.SkipWithError("import failed");
        DosFreeMem(pbmd);
    }
    std::remove(strPath.c_str());
    state.SetBytesProcessed(state.iterations() * (int64_t)cx * cy);
    LimitPassThreads(0);
}

// The floor: the pixel bytes copied into a fresh memory object of a block's size.
void BM_FloorCopyIntoFreshObject(benchmark::State& state) {
    BmpFile& file = File();
    for (auto _ : state) {
        PVOID pv = nullptr;
        DosAllocMem(&pv, 65536 + cx * cy, PAG_READ | PAG_WRITE | PAG_COMMIT);
        std::memcpy(static_cast<PBYTE>(pv) + 65536, file.pb + 1078, cx * cy);
        benchmark::DoNotOptimize(pv);
        DosFreeMem(pv);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)cx * cy);
}

}  // namespace

BENCHMARK(BM_FloorCopyIntoFreshObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBmp8Uncompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBmp8Uncompressed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
