// One whole process for the side-by-side runs: reads a GIF file into a picture and, with an
// output name, writes the picture as GIF87a.   usage: gif_bench_tool in.gif [out.gif]
#include <cstdio>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

namespace {

// Returns 0 with the picture in *ppbmd, 2 when the file cannot be opened, or else the code of
// DosAllocMem or ReadGIF. A failure before ReadGIF leaves *ppbmd unset, so the caller may look at
// it only after a 0.
LONG ReadInto(const char* pszPath, PBITMAPDATAHEADER* ppbmd) {
    FILE* f = std::fopen(pszPath, "rb");
    if (!f) return 2;
    std::fseek(f, 0, SEEK_END);
    long cb = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    PVOID pv = nullptr;
    // The extra byte keeps the request above zero for an empty file.
    LONG rc = (LONG)DosAllocMem(&pv, (ULONG)cb + 1, PAG_READ | PAG_WRITE | PAG_COMMIT);
    if (rc == 0) {
        ULONG cbRead = (ULONG)std::fread(pv, 1, (size_t)cb, f);
        ULONG idFormat;
        rc = ReadGIF((PBYTE)pv, cbRead, ppbmd, &idFormat);
        DosFreeMem(pv);
    }
    std::fclose(f);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s in.gif [out.gif]\n", argv[0]);
        return 2;
    }
    PBITMAPDATAHEADER pbmd;
    LONG rc = ReadInto(argv[1], &pbmd);
    if (rc != 0) {
        std::fprintf(stderr, "%s: read error %d\n", argv[1], (int)rc);
        return 1;
    }
    if (argc == 3) {
        PVOID pv;
        ULONG cb;
        rc = WriteGIF(pbmd, &pv, &cb);
        FILE* f = rc == 0 ? std::fopen(argv[2], "wb") : nullptr;
        // The order of the tests matters: WriteGIF sets pv and cb, and f is null unless it
        // returned 0. A message with error 0 therefore means that the file, not the encoder,
        // failed.
        bool fWritten = f && std::fwrite(pv, 1, cb, f) == cb;
        if (f) std::fclose(f);
        if (rc == 0) DosFreeMem(pv);
        if (!fWritten) {
            std::fprintf(stderr, "%s: write error %d\n", argv[2], (int)rc);
            return 1;
        }
    }
    DosFreeMem(pbmd);
    return 0;
}
