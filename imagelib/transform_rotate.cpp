// ROTATEBITMAP: a quarter turn clockwise, done in cache-sized tiles.
#include "imagelib/parallel.h"
#include "imagelib/transform.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The tile edge in pixels: a tile's source rows and destination rows are both 64 cache lines.
constexpr ULONG cTile = 64;

// Source column x of memory row y goes to column y of destination memory row cx - 1 - x.
struct ROTATION {
    const BYTE* pbSource;
    PBYTE pbDest;
    ULONG cx, cy;
    size_t cbSourceRow, cbDestRow;

    PBYTE DestRow(ULONG x) const { return pbDest + (size_t)(cx - 1 - x) * cbDestRow; }
    const BYTE* SourceRow(ULONG y) const { return pbSource + (size_t)y * cbSourceRow; }
};

void RotateScalar(const ROTATION& rot, ULONG x0, ULONG x1, ULONG y0, ULONG y1) {
    for (ULONG x = x0; x < x1; ++x) {
        PBYTE pbDest = rot.DestRow(x);
        for (ULONG y = y0; y < y1; ++y) pbDest[y] = rot.SourceRow(y)[x];
    }
}

#if defined(__SSE2__)
// Transposes the 8 x 8 pixels at (x, y) with byte, word and doubleword interleaves.
void Rotate8x8(const ROTATION& rot, ULONG x, ULONG y) {
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rot.SourceRow(y + i) + x));
    const __m128i b01 = _mm_unpacklo_epi8(r[0], r[1]), b23 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i b45 = _mm_unpacklo_epi8(r[4], r[5]), b67 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i w0 = _mm_unpacklo_epi16(b01, b23), w1 = _mm_unpackhi_epi16(b01, b23);
    const __m128i w2 = _mm_unpacklo_epi16(b45, b67), w3 = _mm_unpackhi_epi16(b45, b67);
    const __m128i columns[4] = {_mm_unpacklo_epi32(w0, w2), _mm_unpackhi_epi32(w0, w2),
                                _mm_unpacklo_epi32(w1, w3), _mm_unpackhi_epi32(w1, w3)};
    for (int i = 0; i < 4; ++i) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rot.DestRow(x + 2 * i) + y), columns[i]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rot.DestRow(x + 2 * i + 1) + y),
                         _mm_srli_si128(columns[i], 8));
    }
}
#endif

void RotateTile(const ROTATION& rot, ULONG x0, ULONG x1, ULONG y0, ULONG y1) {
#if defined(__SSE2__)
    const ULONG x8 = x0 + (x1 - x0) / 8 * 8, y8 = y0 + (y1 - y0) / 8 * 8;
    for (ULONG y = y0; y < y8; y += 8)
        for (ULONG x = x0; x < x8; x += 8) Rotate8x8(rot, x, y);
    RotateScalar(rot, x8, x1, y0, y1);
    RotateScalar(rot, x0, x8, y8, y1);
#else
    RotateScalar(rot, x0, x1, y0, y1);
#endif
}

}  // namespace

// Each thread takes a band of whole tile columns of the source, which is a band of whole
// destination rows, so the threads write apart and each faults in its own fresh pages.
void RotatePixels(const BYTE* pbSource, PBYTE pbDest, ULONG cx, ULONG cy) {
    const ROTATION rot{pbSource, pbDest, cx, cy, Stride(cx), Stride(cy)};
    ForEachRange(cx, cTile, 2 * (size_t)Stride(cx) * cy, [&](ULONG x0, ULONG x1) {
        for (ULONG y = 0; y < cy; y += cTile) {
            const ULONG y1 = cy - y < cTile ? cy : y + cTile;
            for (ULONG x = x0; x < x1; x += cTile) RotateTile(rot, x, x1 - x < cTile ? x1 : x + cTile, y, y1);
        }
    });
}

extern "C" LONG ROTATEBITMAP(PBITMAPDATAHEADER pbmd, PBITMAPDATAHEADER* ppbmdNew) {
    PBITMAPDATAHEADER pbmdNew = nullptr;
    const LONG rc = AllocateBlockLike(pbmd, pbmd->bmp2.cy, pbmd->bmp2.cx, &pbmdNew);
    if (rc != NO_ERROR) return rc;
    RotatePixels(BlockPixels(pbmd), BlockPixels(pbmdNew), pbmd->bmp2.cx, pbmd->bmp2.cy);
    *ppbmdNew = pbmdNew;
    return NO_ERROR;
}
