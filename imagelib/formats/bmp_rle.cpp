// Run-length coded BMP data (8 and 4 bits) to the 8-bit pixel area, kept inside the picture.
// Many encoders code each row up to its stored length (padded to 4 bytes, as in uncompressed
// files): runs may reach into that padding, whose pixels are dropped, but not beyond it.
#include <algorithm>
#include <cstring>
#include "imagelib/formats/bmp.h"

namespace {

// The decoding position and the bounds it must stay within.
struct RLESTATE {
    const BYTE* pb;
    const BYTE* pbEnd;
    PBYTE pbArea;
    uint64_t ulStride, cx, cy;
    uint64_t cxStored;       // pixels of a stored row with its padding: runs may reach this far
    ULONG cColors;           // every pixel written must name one of these colours
    PULONG paulCounts;       // pixels written of each index
    uint64_t x = 0, y = 0;   // wide enough that deltas never wrap

    bool Has(uint64_t cb) const { return (uint64_t)(pbEnd - pb) >= cb; }
    // Whether cPixels pixels from the position stay within the stored row and the picture.
    bool Fits(uint64_t cPixels) const { return y < cy && x + cPixels <= cxStored; }
    // How many of them are pixels of the picture rather than of the row's padding.
    ULONG Visible(ULONG cPixels) const { return x >= cx ? 0 : (ULONG)std::min<uint64_t>(cPixels, cx - x); }
    // Where the visible pixels go; inside the row even when the position is in its padding.
    PBYTE Here() const { return pbArea + y * ulStride + std::min(x, cx); }
};

enum class Escape { Continue, End, Fault };

// The escape codes after a zero byte, common to both depths; literal runs go to pfnLiteral.
template <bool (*pfnLiteral)(RLESTATE&, ULONG)>
Escape HandleEscape(RLESTATE& st, BYTE bCode) {
    switch (bCode) {
    case 0:   // end of line
        st.x = 0;
        st.y++;
        return Escape::Continue;
    case 1:   // end of picture
        return Escape::End;
    case 2:   // delta
        if (!st.Has(2)) return Escape::Fault;
        st.x += st.pb[0];
        st.y += st.pb[1];
        st.pb += 2;
        return Escape::Continue;
    default:
        return pfnLiteral(st, bCode) ? Escape::Continue : Escape::Fault;
    }
}

// Skips the padding that keeps literal runs at an even length; a file may end without it.
void SkipPadding(RLESTATE& st, ULONG cbLiteral) {
    if ((cbLiteral & 1) && st.Has(1)) st.pb++;
}

bool Literal8(RLESTATE& st, ULONG cPixels) {
    if (!st.Fits(cPixels) || !st.Has(cPixels)) return false;
    const ULONG cVisible = st.Visible(cPixels);
    for (ULONG i = 0; i < cVisible; i++) {
        if (st.pb[i] >= st.cColors) return false;
        st.paulCounts[st.pb[i]]++;
    }
    std::memcpy(st.Here(), st.pb, cVisible);
    st.pb += cPixels;
    st.x += cPixels;
    SkipPadding(st, cPixels);
    return true;
}

bool Literal4(RLESTATE& st, ULONG cPixels) {
    const ULONG cbPacked = (cPixels + 1) / 2;
    if (!st.Fits(cPixels) || !st.Has(cbPacked)) return false;
    PBYTE pbOut = st.Here();
    const ULONG cVisible = st.Visible(cPixels);
    for (ULONG i = 0; i < cVisible; i++) {
        const BYTE b = st.pb[i / 2];
        pbOut[i] = (i & 1) ? (b & 0x0F) : (b >> 4);
        if (pbOut[i] >= st.cColors) return false;
        st.paulCounts[pbOut[i]]++;
    }
    st.pb += cbPacked;
    st.x += cPixels;
    SkipPadding(st, cbPacked);
    return true;
}

// Exactly cb bytes (a run: at most 255) of one value, in stores of 4, 8 or 16 bytes of which
// the last may overlap the one before.
inline void FillRun(PBYTE pb, ULONG cb, BYTE bValue) {
    const uint64_t ul = 0x0101010101010101ull * bValue;
    if (cb >= 16) {
        const uint64_t aul[2] = {ul, ul};
        for (ULONG i = 0; i + 16 < cb; i += 16) std::memcpy(pb + i, aul, 16);
        std::memcpy(pb + cb - 16, aul, 16);
    } else if (cb >= 8) {
        std::memcpy(pb, &ul, 8);
        std::memcpy(pb + cb - 8, &ul, 8);
    } else if (cb >= 4) {
        std::memcpy(pb, &ul, 4);
        std::memcpy(pb + cb - 4, &ul, 4);
    } else {
        for (ULONG i = 0; i < cb; i++) pb[i] = bValue;
    }
}

bool Run8(RLESTATE& st, ULONG cPixels, BYTE bValue) {
    if (!st.Fits(cPixels)) return false;
    const ULONG cVisible = st.Visible(cPixels);
    if (cVisible != 0 && bValue >= st.cColors) return false;
    FillRun(st.Here(), cVisible, bValue);
    st.paulCounts[bValue] += cVisible;
    st.x += cPixels;
    return true;
}

bool Run4(RLESTATE& st, ULONG cPixels, BYTE bValue) {
    if (!st.Fits(cPixels)) return false;
    PBYTE pbOut = st.Here();
    const ULONG cVisible = st.Visible(cPixels);
    const BYTE abPair[2] = {(BYTE)(bValue >> 4), (BYTE)(bValue & 0x0F)};
    if ((cVisible > 0 && abPair[0] >= st.cColors) || (cVisible > 1 && abPair[1] >= st.cColors)) return false;
    for (ULONG i = 0; i < cVisible; i++) pbOut[i] = abPair[i & 1];
    st.paulCounts[abPair[0]] += (cVisible + 1) / 2;
    st.paulCounts[abPair[1]] += cVisible / 2;
    st.x += cPixels;
    return true;
}

// Each pixel is written at most once (the position only moves on), and those the data skips
// keep index 0: they are the pixels not counted yet.
void CountSkippedPixels(PULONG paulCounts, uint64_t cPixels) {
    uint64_t cWritten = 0;
    for (int i = 0; i < 256; i++) cWritten += paulCounts[i];
    paulCounts[0] += (ULONG)(cPixels - cWritten);
}

// A template, so that the run and literal steps are inlined into the loop over the codes.
template <ULONG cBits, bool (*pfnRun)(RLESTATE&, ULONG, BYTE), bool (*pfnLiteral)(RLESTATE&, ULONG)>
LONG Decode(const BYTE* pbData, ULONG cbData, PBYTE pbArea, ULONG cx, ULONG cy, ULONG cColors,
            PULONG paulCounts) {
    const uint64_t cxStored = BmpRowBytes(cx, cBits) * 8 / cBits;
    RLESTATE st{pbData, pbData + cbData, pbArea, Stride(cx), cx, cy, cxStored, cColors, paulCounts};
    while (st.Has(2)) {
        const BYTE bCount = st.pb[0];
        const BYTE bValue = st.pb[1];
        st.pb += 2;
        if (bCount != 0) {
            if (!pfnRun(st, bCount, bValue)) return ERR_INTEGRITY;
            continue;
        }
        switch (HandleEscape<pfnLiteral>(st, bValue)) {
        case Escape::Continue: break;
        case Escape::End:
            CountSkippedPixels(paulCounts, (uint64_t)cx * cy);
            return NO_ERROR;
        case Escape::Fault: return ERR_INTEGRITY;
        }
    }
    return ERR_INTEGRITY;   // the data ended before the end-of-picture code
}

}  // namespace

LONG DecodeRle8(const BYTE* pbData, ULONG cbData, PBYTE pbArea, ULONG cx, ULONG cy, ULONG cColors,
               PULONG paulCounts) {
    return Decode<8, Run8, Literal8>(pbData, cbData, pbArea, cx, cy, cColors, paulCounts);
}

LONG DecodeRle4(const BYTE* pbData, ULONG cbData, PBYTE pbArea, ULONG cx, ULONG cy, ULONG cColors,
               PULONG paulCounts) {
    return Decode<4, Run4, Literal4>(pbData, cbData, pbArea, cx, cy, cColors, paulCounts);
}
