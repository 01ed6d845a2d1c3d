// Tagged heap: each block carries a header with a check word, its size and the file and line
// of the allocation, so that a foreign pointer or a second release is caught and reported with
// both places. Out of memory is reported and ends the program: callers do not test the pointer.
#include "runtime/runtime.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kLive = 0x4C564842;   // "BHVL"
constexpr uint32_t kFreed = 0x46524545;

// The check word sits behind the first 16 bytes, which the C library reuses for its own
// links once a block is released, so a second release still finds the freed mark.
struct alignas(16) BlockHeader {
    const char* pszFile;
    size_t cb;
    uint32_t ulCheck;
    int32_t iLine;
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0, "header keeps alignment");

std::atomic<size_t> g_cBlocks{0};
std::atomic<size_t> g_cbBytes{0};

[[noreturn]] void HeapFault(const char* pszWhat, const char* pszFile, int iLine) {
    std::fprintf(stderr, "Heap error: %s, file %s, line %d\r\n", pszWhat, pszFile ? pszFile : "?", iLine);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

extern "C" {

void* RtAlloc(size_t cb, const char* pszFile, int iLine) {
    if (cb > SIZE_MAX - sizeof(BlockHeader)) HeapFault("request too large", pszFile, iLine);
    auto* pHeader = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + cb));
    if (pHeader == nullptr) HeapFault("out of memory", pszFile, iLine);
    *pHeader = BlockHeader{pszFile, cb, kLive, iLine};
    g_cBlocks.fetch_add(1, std::memory_order_relaxed);
    g_cbBytes.fetch_add(cb, std::memory_order_relaxed);
    return pHeader + 1;
}

void RtFree(void* pv, const char* pszFile, int iLine) {
    if (pv == nullptr) return;
    BlockHeader* pHeader = static_cast<BlockHeader*>(pv) - 1;
    if (pHeader->ulCheck == kFreed) HeapFault("block released twice", pszFile, iLine);
    if (pHeader->ulCheck != kLive) HeapFault("release of a block not from this heap", pszFile, iLine);
    pHeader->ulCheck = kFreed;
    g_cBlocks.fetch_sub(1, std::memory_order_relaxed);
    g_cbBytes.fetch_sub(pHeader->cb, std::memory_order_relaxed);
    std::free(pHeader);
}

void RtHeapStats(size_t* pcBlocks, size_t* pcbBytes) {
    if (pcBlocks) *pcBlocks = g_cBlocks.load(std::memory_order_relaxed);
    if (pcbBytes) *pcbBytes = g_cbBytes.load(std::memory_order_relaxed);
}

}  // extern "C"
