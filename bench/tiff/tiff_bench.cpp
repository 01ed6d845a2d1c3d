// Reading LZW (both byte orders) and PackBits TIFF files and writing PackBits TIFF, in memory.
// usage: tiff_bench [benchmark flags] lzw.tif lzw_big_endian.tif packbits.tif
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>
#include "imagelib/formats/formats.h"
#include "imagelib/formats/tiff.h"
#include "platform/cp/cp.h"

namespace {

// Times the TIFF readers, the PackBits writer and the bare strip decoders on three files held in
// memory, so that no disk access is measured. main fills g_aFiles before the benchmarks run, and
// the Arg number of a registration picks a file by its place on the command line. The benchmarks
// work on copies, which keeps the loaded bytes unchanged for the next one. A failed read, write or
// decode ends that benchmark with an error instead of a figure.
struct FILEIMAGE {
    std::vector<BYTE> ab;   // the file in a zero-filled buffer of whole pages
    ULONG cb = 0;
};
FILEIMAGE g_aFiles[3];

bool LoadFile(const char* pszPath, FILEIMAGE& fi) {
    FILE* f = std::fopen(pszPath, "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    long cb = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Adds one page and rounds up to whole pages, so at least 4096 zero bytes follow the data: a
    // file of 5000 bytes gets a buffer of 12288.
    fi.ab.assign(((size_t)cb + 4096 + 4095) & ~size_t(4095), 0);
    fi.cb = (ULONG)std::fread(fi.ab.data(), 1, (size_t)cb, f);
    std::fclose(f);
    return fi.cb == (ULONG)cb;
}

// Takes 'M' in the first byte as big-endian and anything else as Intel order, so ab must not be
// empty. After a return of 0 the caller frees the block with DosFreeMem.
LONG ReadFile(std::vector<BYTE>& ab, ULONG cb, PBITMAPDATAHEADER* ppbmd) {
    ULONG idFormat;
    return ab[0] == 'M' ? ReadTIFFMotorola(ab.data(), cb, ppbmd, &idFormat)
                        : ReadTIFFIntel(ab.data(), cb, ppbmd, &idFormat);
}

// A big-endian file is converted in place, so each round reads a fresh copy of the file.
void ReadPicture(benchmark::State& state) {
    const FILEIMAGE& fi = g_aFiles[state.range(0)];
    std::vector<BYTE> ab(fi.ab.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(ab.data(), fi.ab.data(), fi.ab.size());
        state.ResumeTiming();
        PBITMAPDATAHEADER pbmd;
        if (ReadFile(ab, fi.cb, &pbmd) != 0) {
            state.SkipWithError("the picture cannot be read");
            return;
        }
        benchmark::DoNotOptimize(pbmd);
        DosFreeMem(pbmd);
    }
    // Counts the bytes of the packed file, whereas the write and strip benchmarks count unpacked
    // bytes, so the rates do not compare directly.
    state.SetBytesProcessed(state.iterations() * fi.cb);
}

void WritePicture(benchmark::State& state) {
    std::vector<BYTE> ab = g_aFiles[2].ab;
    PBITMAPDATAHEADER pbmd;
    if (ReadFile(ab, g_aFiles[2].cb, &pbmd) != 0) {
        state.SkipWithError("the picture cannot be read");
        return;
    }
    pbmd->ulColorMode = MODE_COLOR;
    for (auto _ : state) {
        PVOID pv;
        ULONG cb;
        if (WriteTIFF(pbmd, &pv, &cb) != 0) {
            state.SkipWithError("the picture cannot be written");
            // Leaves the loop but not the function, since pbmd still has to be freed below.
            break;
        }
        benchmark::DoNotOptimize(pv);
        DosFreeMem(pv);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)pbmd->bmp2.cbImage);
    DosFreeMem(pbmd);
}

// The strip decoders alone, one strip after another on one thread: the codec's own speed,
// which a busy machine disturbs less than the threaded whole read.
void DecodeStrips(benchmark::State& state) {
    const FILEIMAGE& fi = g_aFiles[state.range(0)];
    std::vector<BYTE> ab = fi.ab;
    TIFFIMAGE ti;
    if (ParseTIFFDirectory(ab.data(), fi.cb, &ti) != 0) {
        state.SkipWithError("the directory cannot be read");
        return;
    }
    ULONG cbRow = ti.cx * ti.cBits / 8, cbStrip = cbRow * ti.cRowsPerStrip;
    // Rounds up so that a short last strip counts: 100 rows in strips of 16 give 115 / 16 = 7
    // strips, and the seventh holds min(16, 100 - 96) = 4 rows.
    ULONG cStrips = (ti.cy + ti.cRowsPerStrip - 1) / ti.cRowsPerStrip;
    std::vector<BYTE> abStrip(cbStrip);
    for (auto _ : state) {
        for (ULONG s = 0; s < cStrips; s++) {
            ULONG ulOffset = TiffValue(ti.tvStrips, s), cbDecoded = 0;
            ULONG cRows = std::min(ti.cRowsPerStrip, ti.cy - s * ti.cRowsPerStrip);
            // PackBits is given the row length and the number of rows, LZW the size of the whole
            // strip buffer. Every compression other than LZW goes to PackBits.
            LONG rc = ti.ulCompression == TIFF_COMPRESSION_LZW
                          ? DecodeTIFFLZW(ab.data() + ulOffset, fi.cb - ulOffset, abStrip.data(), cbStrip, &cbDecoded)
                          : DecodePackBits(ab.data() + ulOffset, fi.cb - ulOffset, abStrip.data(), cbRow, cRows, nullptr);
            if (rc != 0) {
                state.SkipWithError("a strip cannot be decoded");
                return;
            }
        }
        benchmark::DoNotOptimize(abStrip.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)cbRow * ti.cy);
}

}  // namespace

BENCHMARK(DecodeStrips)->Name("decode_lzw_strips")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeStrips)->Name("decode_packbits_strips")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPicture)->Name("read_lzw_little_endian")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPicture)->Name("read_lzw_big_endian")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPicture)->Name("read_packbits")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePicture)->Name("write_packbits")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken its own flags out of argv, so 4 means the program name and three paths.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s [benchmark flags] lzw.tif lzw_big_endian.tif packbits.tif\n", argv[0]);
        return 2;
    }
    for (int i = 0; i < 3; i++) {
        if (!LoadFile(argv[1 + i], g_aFiles[i])) {
            std::fprintf(stderr, "cannot read %s\n", argv[1 + i]);
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
