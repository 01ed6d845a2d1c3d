// Image blocks built from a test picture, for the writers and the registry's exporters.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include "bmp_fixture.h"
#include "imagelib/imagelib.h"
#include "platform/cp/cp.h"

namespace bmpfix {

// The picture in a new block; its row padding is left as the block was allocated.
inline PBITMAPDATAHEADER BlockOf(const Picture& pic, ULONG ulColorMode) {
    PBITMAPDATAHEADER pbmd = nullptr;
    EXPECT_EQ(AllocateBlock(pic.cx, pic.cy, &pbmd), 0);
    pbmd->ulColorMode = ulColorMode;
    pbmd->bmp2.cclrUsed = (ULONG)pic.palette.size();
    std::memcpy(pbmd->argbColor, pic.palette.data(), pic.palette.size() * sizeof(RGB2));
    for (uint32_t y = 0; y < pic.cy; y++)
        for (uint32_t x = 0; x < pic.cx; x++) BlockPixels(pbmd)[(size_t)y * Stride(pic.cx) + x] = pic.At(x, y);
    return pbmd;
}

// The file the way IMPORTBITMAP hands it to a reader: in a zero-filled buffer of at least 4096
// bytes. The buffer is sized to whole pages, so a read past a page-sized file faults. Freed
// with DosFreeMem.
inline PBYTE ImporterBuffer(const Bytes& file) {
    PVOID pv = nullptr;
    const ULONG cb = file.size() < 4096 ? 4096 : (ULONG)file.size();
    EXPECT_EQ(DosAllocMem(&pv, cb, PAG_READ | PAG_WRITE | PAG_COMMIT), 0u);
    std::memcpy(pv, file.data(), file.size());
    return static_cast<PBYTE>(pv);
}

}  // namespace bmpfix
