#include "tools/convert/ppm.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/cp/cp.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define HAVE_X86_PATHS 1
#endif

namespace {

// Rows are converted and written in chunks of about this many bytes.
const size_t cbChunk = 1 << 18;

// Each index's colour as red, green, blue and a spare byte, so that a pixel is one 4-byte
// store; the next pixel's store overwrites the spare byte.
void BuildColorTable(const BITMAPDATAHEADER* pbmd, uint32_t* paul) {
    for (ULONG i = 0; i < 256; i++) {
        const RGB2 c = i < pbmd->bmp2.cclrUsed ? pbmd->argbColor[i] : RGB2{};
        const BYTE ab[4] = {c.bRed, c.bGreen, c.bBlue, 0};
        std::memcpy(&paul[i], ab, 4);
    }
}

// Pixels [x, cx) of a row; writes one byte past the row's last triple.
void ConvertPixelsPlain(const BYTE* pbPixel, ULONG x, ULONG cx, const uint32_t* paulColor, BYTE* pbOut) {
    for (; x < cx; x++) std::memcpy(pbOut + 3 * (size_t)x, &paulColor[pbPixel[x]], 4);
}

#ifdef HAVE_X86_PATHS
// The red, green and blue bytes of each index, each channel a 256-byte table in four vectors.
struct ChannelTables {
    __m512i av[3][4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void LoadChannelTables(const uint32_t* paulColor,
                                                                             ChannelTables* pt) {
    alignas(64) BYTE ab[3][256];
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++) ab[c][i] = (BYTE)(paulColor[i] >> (8 * c));
    for (int c = 0; c < 3; c++)
        for (int q = 0; q < 4; q++) pt->av[c][q] = _mm512_load_si512(ab[c] + 64 * q);
}

// 64 table lookups: two 128-entry permutes, chosen by bit 7 of each index.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i LookUp(const __m512i* pav, __m512i vIndex,
                                                                            __mmask64 fHigh) {
    const __m512i vLow = _mm512_permutex2var_epi8(pav[0], vIndex, pav[1]);
    const __m512i vHigh = _mm512_permutex2var_epi8(pav[2], vIndex, pav[3]);
    return _mm512_mask_blend_epi8(fHigh, vLow, vHigh);
}

// The byte positions of three output vectors (192 bytes, 64 triples): byte j is channel j % 3
// of pixel j / 3. Red and green come from one two-source permute, blue is merged under a mask.
struct Interleave {
    BYTE abRedGreen[3][64];
    BYTE abBlue[3][64];
    uint64_t aflBlue[3];
    constexpr Interleave() : abRedGreen(), abBlue(), aflBlue() {
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < 64; i++) {
                const int j = 64 * k + i, iPixel = j / 3, iChannel = j % 3;
                abRedGreen[k][i] = (BYTE)(iChannel == 1 ? 64 + iPixel : iPixel);
                abBlue[k][i] = (BYTE)iPixel;
                if (iChannel == 2) aflBlue[k] |= uint64_t(1) << i;
            }
    }
};
constexpr Interleave interleave;

// Pixels [0, cx & ~63) of a row, 64 at a time; returns the number converted.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) ULONG ConvertPixelsVbmi(const BYTE* pbPixel, ULONG cx,
                                                                              const ChannelTables& t, BYTE* pbOut) {
    __m512i avRedGreen[3], avBlue[3];
    for (int k = 0; k < 3; k++) {
        avRedGreen[k] = _mm512_loadu_si512(interleave.abRedGreen[k]);
        avBlue[k] = _mm512_loadu_si512(interleave.abBlue[k]);
    }
    ULONG x = 0;
    for (; x + 64 <= cx; x += 64) {
        const __m512i vIndex = _mm512_loadu_si512(pbPixel + x);
        const __mmask64 fHigh = _mm512_movepi8_mask(vIndex);
        const __m512i vRed = LookUp(t.av[0], vIndex, fHigh);
        const __m512i vGreen = LookUp(t.av[1], vIndex, fHigh);
        const __m512i vBlue = LookUp(t.av[2], vIndex, fHigh);
        BYTE* pb = pbOut + 3 * (size_t)x;
        for (int k = 0; k < 3; k++) {
            const __m512i vRedGreen = _mm512_permutex2var_epi8(vRed, avRedGreen[k], vGreen);
            const __m512i v = _mm512_mask_permutexvar_epi8(vRedGreen, interleave.aflBlue[k], avBlue[k], vBlue);
            _mm512_storeu_si512(pb + 64 * k, v);
        }
    }
    return x;
}

bool HaveVbmi() {
    static const bool f = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return f;
}
#endif

int iLevelLimit = 2;

// Converts rows to RGB triples with the widest instructions allowed and available.
class RowConverter {
public:
    explicit RowConverter(const BITMAPDATAHEADER* pbmd) {
        BuildColorTable(pbmd, aulColor_);
#ifdef HAVE_X86_PATHS
        fVector_ = iLevelLimit >= 2 && HaveVbmi();
        if (fVector_) LoadChannelTables(aulColor_, &tables_);
#endif
    }
    // Writes cx triples and one spare byte after them.
    void Convert(const BYTE* pbPixel, ULONG cx, BYTE* pbOut) const {
        ULONG x = 0;
#ifdef HAVE_X86_PATHS
        if (fVector_) x = ConvertPixelsVbmi(pbPixel, cx, tables_, pbOut);
#endif
        ConvertPixelsPlain(pbPixel, x, cx, aulColor_, pbOut);
    }

private:
    uint32_t aulColor_[256];
#ifdef HAVE_X86_PATHS
    bool fVector_ = false;
    ChannelTables tables_;
#endif
};

}  // namespace

void LimitPpmInstructions(int iLevel) { iLevelLimit = iLevel; }

namespace {

// Converts the picture top row first and hands the header and the rows, in chunks, to
// put(bytes, count), which returns false to stop; returns false when put did.
size_t PpmHeader(const BITMAPDATAHEADER* pbmd, char (&szHeader)[32]) {
    return size_t(std::snprintf(szHeader, sizeof szHeader, "P6\n%u %u\n255\n", (unsigned)pbmd->bmp2.cx,
                                (unsigned)pbmd->bmp2.cy));
}

template <typename Put>
bool ProducePpm(const BITMAPDATAHEADER* pbmd, Put put) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    const RowConverter converter(pbmd);
    char szHeader[32];
    if (!put(szHeader, PpmHeader(pbmd, szHeader))) return false;
    const size_t cbRow = (size_t)cx * 3;
    const size_t cRowsPerChunk = cbRow >= cbChunk ? 1 : cbChunk / cbRow;
    std::vector<BYTE> chunk(cbRow * cRowsPerChunk + 1);   // one spare byte for the last 4-byte store
    ULONG y = cy;   // the block is bottom-up, PPM top-down
    while (y > 0) {
        size_t cRows = 0;
        for (; cRows < cRowsPerChunk && y > 0; cRows++) {
            y--;
            converter.Convert(BlockPixels(pbmd) + (size_t)y * Stride(cx), cx, chunk.data() + cRows * cbRow);
        }
        if (!put(chunk.data(), cRows * cbRow)) return false;
    }
    return true;
}

}  // namespace

int WritePpmStream(const BITMAPDATAHEADER* pbmd, std::FILE* pf) {
    errno = 0;
    const bool fDone =
        ProducePpm(pbmd, [pf](const void* pv, size_t cb) { return std::fwrite(pv, 1, cb, pf) == cb; });
    if (!fDone) return errno ? errno : EIO;
    return std::fflush(pf) == 0 ? 0 : (errno ? errno : EIO);
}

LONG WritePpmFile(const BITMAPDATAHEADER* pbmd, const char* pszPath) {
    char szHeader[32];
    const uint64_t cbFile = PpmHeader(pbmd, szHeader) + uint64_t(pbmd->bmp2.cx) * 3 * pbmd->bmp2.cy;
    HFILE hf = 0;
    APIRET rc = CpOpenSave(pszPath, cbFile > 0xFFFFFFFFu ? 0 : ULONG(cbFile), nullptr, &hf);
    if (rc != NO_ERROR) return LONG(rc);
    ProducePpm(pbmd, [hf, &rc](const void* pv, size_t cb) {
        rc = CpWriteSave(hf, pv, ULONG(cb));
        return rc == NO_ERROR;
    });
    if (rc != NO_ERROR) {
        CpAbandonSave(hf);
        return LONG(rc);
    }
    return LONG(CpCommitSave(hf));
}
