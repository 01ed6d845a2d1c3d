// The ways a whole-file conversion can move its bytes, measured on a real file rather than
// taken on faith: reading the input into a fresh memory object (what IMPORTBITMAP does) against
// mapping it; building the output's file image and writing it against one write straight from
// the picture block; and the output's memory object with and without large pages.
//   usage: io_bench FILE [OUTPUT_FOLDER]   (default output folder: $TMPDIR or /tmp)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/cp/cp.h"

namespace {

std::string strInput, strOutput;

size_t FileSize(int fd) {
    struct stat st{};
    fstat(fd, &st);
    return (size_t)st.st_size;
}

// Sums one byte a page, so that every page of the input is really there.
BYTE Touch(const BYTE* pb, size_t cb) {
    BYTE b = 0;
    for (size_t i = 0; i < cb; i += 4096) b ^= pb[i];
    return b;
}

void ReadIntoFreshObject(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = open(strInput.c_str(), O_RDONLY);
        const size_t cb = FileSize(fd);
        PVOID pv = nullptr;
        DosAllocMem(&pv, (ULONG)cb, PAG_READ | PAG_WRITE | PAG_COMMIT);
        benchmark::DoNotOptimize(read(fd, pv, cb));
        benchmark::DoNotOptimize(Touch(static_cast<PBYTE>(pv), cb));
        DosFreeMem(pv);
        close(fd);
    }
}

void MapPrivately(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = open(strInput.c_str(), O_RDONLY);
        const size_t cb = FileSize(fd);
        void* pv = mmap(nullptr, cb, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        benchmark::DoNotOptimize(Touch(static_cast<PBYTE>(pv), cb));
        munmap(pv, cb);
        close(fd);
    }
}

// The output is as large as the input: a header of 1078 bytes, then rows as a block holds them.
constexpr size_t cbHeader = 1078;

struct Block {
    PBYTE pb = nullptr;
    size_t cb = 0;
    Block() {
        const int fd = open(strInput.c_str(), O_RDONLY);
        cb = FileSize(fd);
        PVOID pv = nullptr;
        DosAllocMem(&pv, (ULONG)cb, PAG_READ | PAG_WRITE | PAG_COMMIT);
        pb = static_cast<PBYTE>(pv);
        if (read(fd, pb, cb) < 0) std::abort();
        close(fd);
    }
    ~Block() { DosFreeMem(pb); }
};

int CreateOutput() { return open(strOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }

void CopyIntoFileImageThenWrite(benchmark::State& state) {
    const Block block;
    for (auto _ : state) {
        PVOID pv = nullptr;
        DosAllocMem(&pv, (ULONG)(cbHeader + block.cb), PAG_READ | PAG_WRITE | PAG_COMMIT);
        std::memcpy(static_cast<PBYTE>(pv) + cbHeader, block.pb, block.cb);
        const int fd = CreateOutput();
        benchmark::DoNotOptimize(write(fd, pv, cbHeader + block.cb));
        close(fd);
        DosFreeMem(pv);
    }
}

void WriteHeaderAndBlockAtOnce(benchmark::State& state) {
    const Block block;
    BYTE abHeader[cbHeader] = {};
    for (auto _ : state) {
        const iovec aiov[2] = {{abHeader, cbHeader}, {block.pb, block.cb}};
        const int fd = CreateOutput();
        benchmark::DoNotOptimize(writev(fd, aiov, 2));
        close(fd);
    }
}

// A fresh output object filled once, on large pages (as DosAllocMem gives objects of 2 MB and
// more) or on small ones.
void FillFreshObject(benchmark::State& state) {
    const bool fLarge = state.range(0) != 0;
    const Block block;
    for (auto _ : state) {
        void* pv = mmap(nullptr, block.cb, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        madvise(pv, block.cb, fLarge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
        std::memcpy(pv, block.pb, block.cb);
        benchmark::DoNotOptimize(pv);
        munmap(pv, block.cb);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: io_bench FILE [OUTPUT_FOLDER]\n");
        return 2;
    }
    strInput = argv[1];
    const char* pszTmp = std::getenv("TMPDIR");
    strOutput = std::string(argc > 2 ? argv[2] : pszTmp ? pszTmp : "/tmp") + "/io_bench.out";
    benchmark::RegisterBenchmark("input/read into a fresh object", ReadIntoFreshObject)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("input/map privately", MapPrivately)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("output/copy into a file image, write", CopyIntoFileImageThenWrite)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("output/one write from the block", WriteHeaderAndBlockAtOnce)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("output object/fill", FillFreshObject)->Arg(0)->Arg(1)->ArgName("large pages")->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    unlink(strOutput.c_str());
    return 0;
}
