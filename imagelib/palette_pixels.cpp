// The two byte-level passes all palette work is built on: counting indices and translating
// them through a 256-byte table.
#include <cstring>
#include "imagelib/imagelib.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define HAVE_VBMI_PATH 1
#endif

// Four sub-histograms, so that runs of one index do not wait on their own increments.
static void CountRun(const BYTE* pb, size_t cb, ULONG (*paaul)[256]) {
    size_t i = 0;
    for (; i + 8 <= cb; i += 8) {
        uint64_t ull;
        memcpy(&ull, pb + i, 8);
        ++paaul[0][ull & 0xFF];
        ++paaul[1][(ull >> 8) & 0xFF];
        ++paaul[2][(ull >> 16) & 0xFF];
        ++paaul[3][(ull >> 24) & 0xFF];
        ++paaul[0][(ull >> 32) & 0xFF];
        ++paaul[1][(ull >> 40) & 0xFF];
        ++paaul[2][(ull >> 48) & 0xFF];
        ++paaul[3][ull >> 56];
    }
    for (; i < cb; ++i) ++paaul[0][pb[i]];
}

void CountPixels(const BYTE* pbArea, ULONG cx, ULONG cy, PULONG paulCounts) {
    if (cx == 0 || cy == 0) return;
    ULONG aaulSub[4][256];
    memset(aaulSub, 0, sizeof aaulSub);
    size_t cbStride = Stride(cx);
    if (cx == cbStride) {
        CountRun(pbArea, cbStride * cy, aaulSub);
    } else {
        for (ULONG y = 0; y < cy; ++y) CountRun(pbArea + y * cbStride, cx, aaulSub);
    }
    for (int i = 0; i < 256; ++i) {
        ULONG ulSum = aaulSub[0][i] + aaulSub[1][i] + aaulSub[2][i] + aaulSub[3][i];
        if (ulSum != 0) paulCounts[i] += ulSum;
    }
}

static void TranslateScalar(const BYTE* pbFrom, PBYTE pbTo, size_t cb, const BYTE* pbTable) {
    size_t i = 0;
    for (; i + 8 <= cb; i += 8) {
        uint64_t ull;
        memcpy(&ull, pbFrom + i, 8);
        uint64_t ullOut = 0;
        for (int k = 0; k < 64; k += 8) ullOut |= (uint64_t)pbTable[(ull >> k) & 0xFF] << k;
        memcpy(pbTo + i, &ullOut, 8);
    }
    for (; i < cb; ++i) pbTo[i] = pbTable[pbFrom[i]];
}

#ifdef HAVE_VBMI_PATH
// 64 bytes at a time: two 128-entry permutes over the four quarters of the table, chosen
// by bit 7 of each byte.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static size_t TranslateVbmi(
    const BYTE* pbFrom, PBYTE pbTo, size_t cb, const BYTE* pbTable) {
    __m512i t0 = _mm512_loadu_si512(pbTable), t1 = _mm512_loadu_si512(pbTable + 64);
    __m512i t2 = _mm512_loadu_si512(pbTable + 128), t3 = _mm512_loadu_si512(pbTable + 192);
    size_t i = 0;
    for (; i + 64 <= cb; i += 64) {
        __m512i v = _mm512_loadu_si512(pbFrom + i);
        __m512i vLow = _mm512_permutex2var_epi8(t0, v, t1);
        __m512i vHigh = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_storeu_si512(pbTo + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), vLow, vHigh));
    }
    return i;
}

static bool HasVbmi() {
    static const bool fHas = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return fHas;
}
#endif

void TranslatePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cx, ULONG cy, const BYTE* pbTable) {
    size_t cb = (size_t)Stride(cx) * cy;
    size_t iDone = 0;
#ifdef HAVE_VBMI_PATH
    if (HasVbmi()) iDone = TranslateVbmi(pbSource, pbDest, cb, pbTable);
#endif
    TranslateScalar(pbSource + iDone, pbDest + iDone, cb - iDone, pbTable);
}
