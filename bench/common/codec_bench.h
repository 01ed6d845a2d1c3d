// Loops shared by the reader and writer benchmarks: a file loaded the way the importer hands
// it to a reader, reading it again and again, and writing one picture again and again.
#pragma once
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

struct FILEIMAGE {
    std::vector<BYTE> ab;  // the file in a zero-filled buffer of whole pages
    ULONG cb = 0;
};

inline bool LoadFile(const char* pszPath, FILEIMAGE* pfile) {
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

// The picture of the file, or null with the benchmark marked as failed.
inline PBITMAPDATAHEADER ReadOrSkip(benchmark::State& state, PFNREADER pfnRead, FILEIMAGE& file) {
    PBITMAPDATAHEADER pbmd;
    ULONG idFormat;
    if (pfnRead(file.ab.data(), file.cb, &pbmd, &idFormat) != 0) {
        state.SkipWithError("the picture cannot be read");
        return nullptr;
    }
    return pbmd;
}

inline void TimeReading(benchmark::State& state, PFNREADER pfnRead, FILEIMAGE& file) {
    for (auto _ : state) {
        PBITMAPDATAHEADER pbmd = ReadOrSkip(state, pfnRead, file);
        if (pbmd == nullptr) return;
        benchmark::DoNotOptimize(pbmd);
        DosFreeMem(pbmd);
    }
}

inline void TimeWriting(benchmark::State& state, PFNWRITER pfnWrite, PBITMAPDATAHEADER pbmd) {
    for (auto _ : state) {
        PVOID pv;
        ULONG cb;
        if (pfnWrite(pbmd, &pv, &cb) != 0) {
            state.SkipWithError("the picture cannot be written");
            break;
        }
        benchmark::DoNotOptimize(pv);
        DosFreeMem(pv);
    }
}
