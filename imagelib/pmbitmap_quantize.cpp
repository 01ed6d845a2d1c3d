// Palette reduction for true-colour system bitmaps.
//
// Pictures of at most 256 distinct colours keep their colours exactly. Richer pictures are
// reduced with a variance-minimising median cut: the colours, gathered into a histogram of
// 6 bits per channel, are split box by box, always the box with the largest squared error,
// along its widest axis at the point that leaves the least squared error on both sides. Two
// k-means passes then move each palette colour to the mean of the colours nearest to it.
// Median cut spends the palette where the picture has its colours (unlike a fixed cube), and
// the refinement removes most of the error that the axis-aligned cuts leave.
#include "imagelib/pmbitmap_quantize.h"
#include "platform/cp/cp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr ULONG kMaxColors = 256;
constexpr int kCellBits = 6;
constexpr ULONG kCells = 1u << (3 * kCellBits);
constexpr int kRefinePasses = 2;

inline ULONG Packed(const BYTE* p) { return (ULONG)p[2] << 16 | (ULONG)p[1] << 8 | p[0]; }

inline ULONG CellOf(const BYTE* p) {
    constexpr int kShift = 8 - kCellBits;
    return (ULONG)(p[2] >> kShift) << (2 * kCellBits) | (ULONG)(p[1] >> kShift) << kCellBits | (ULONG)(p[0] >> kShift);
}

template <typename T>
std::unique_ptr<T[]> Allocate(size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

// ---- Exact palettes ---------------------------------------------------------------------

// Open-addressing set of up to 256 colours with their palette index.
struct ColorSet {
    static constexpr ULONG kSlots = 1024;
    ULONG aulKey[kSlots];   // colour + 1, 0 for an empty slot
    BYTE abIndex[kSlots];
    ULONG cColors = 0;
    RGB2 argb[kMaxColors];

    ColorSet() { memset(aulKey, 0, sizeof aulKey); }

    // The colour's index, adding it when new; -1 once a 257th colour turns up.
    int IndexOf(ULONG ulColor) {
        ULONG slot = (ulColor * 2654435761u) >> 22;
        for (;; slot = (slot + 1) & (kSlots - 1)) {
            if (aulKey[slot] == ulColor + 1) return abIndex[slot];
            if (aulKey[slot] == 0) break;
        }
        if (cColors == kMaxColors) return -1;
        aulKey[slot] = ulColor + 1;
        abIndex[slot] = (BYTE)cColors;
        argb[cColors] = RGB2{(BYTE)ulColor, (BYTE)(ulColor >> 8), (BYTE)(ulColor >> 16), 0};
        return (int)cColors++;
    }
};

// Maps every pixel to an exact palette; false when the picture has more than 256 colours.
bool MapExactly(const BYTE* pbRgb, ULONG cbRow, ULONG cx, ULONG cy, PBITMAPDATAHEADER pbmd) {
    auto set = std::make_unique<ColorSet>();
    PBYTE pbOut = BlockPixels(pbmd);
    const ULONG cbOutRow = Stride(cx);
    for (ULONG y = 0; y < cy; ++y) {
        const BYTE* p = pbRgb + (size_t)y * cbRow;
        PBYTE pbRow = pbOut + (size_t)y * cbOutRow;
        for (ULONG x = 0; x < cx; ++x, p += 3) {
            int i = set->IndexOf(Packed(p));
            if (i < 0) return false;
            pbRow[x] = (BYTE)i;
        }
    }
    memcpy(pbmd->argbColor, set->argb, set->cColors * sizeof(RGB2));
    pbmd->bmp2.cclrUsed = set->cColors;
    return true;
}

// ---- Median cut over the histogram ---------------------------------------------------------

struct Entry {          // one occupied histogram cell
    float c[3];         // mean colour: red, green, blue
    ULONG cPixels;
    ULONG idCell;
};

struct Stats {
    double n = 0, s[3] = {0, 0, 0}, sq = 0;
    void Add(const Entry& e) {
        double w = e.cPixels;
        n += w;
        for (int k = 0; k < 3; ++k) {
            s[k] += w * e.c[k];
            sq += w * e.c[k] * e.c[k];
        }
    }
    double Error() const {
        if (n == 0) return 0;
        return sq - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / n;
    }
};

struct Box {
    ULONG first, last;   // entries [first, last)
    double dError;
};

Stats StatsOf(const Entry* pe, ULONG first, ULONG last) {
    Stats st;
    for (ULONG i = first; i < last; ++i) st.Add(pe[i]);
    return st;
}

int WidestAxis(const Entry* pe, ULONG first, ULONG last) {
    float lo[3] = {256, 256, 256}, hi[3] = {-1, -1, -1};
    for (ULONG i = first; i < last; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], pe[i].c[k]);
            hi[k] = std::max(hi[k], pe[i].c[k]);
        }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[axis] - lo[axis]) axis = k;
    return axis;
}

// Sorts the box along its widest axis and returns the cut that minimises the summed error of
// the two halves (prefix sums give the left half, the total minus them the right).
ULONG BestCut(Entry* pe, const Box& box, const Stats& total) {
    int axis = WidestAxis(pe, box.first, box.last);
    std::sort(pe + box.first, pe + box.last, [axis](const Entry& a, const Entry& b) { return a.c[axis] < b.c[axis]; });
    Stats left;
    double dBest = -1;
    ULONG cut = box.first + 1;
    for (ULONG i = box.first; i + 1 < box.last; ++i) {
        left.Add(pe[i]);
        Stats right;
        right.n = total.n - left.n;
        right.sq = total.sq - left.sq;
        for (int k = 0; k < 3; ++k) right.s[k] = total.s[k] - left.s[k];
        double d = left.Error() + right.Error();
        if (dBest < 0 || d < dBest) {
            dBest = d;
            cut = i + 1;
        }
    }
    return cut;
}

ULONG MedianCut(Entry* pe, ULONG cEntries, Box* pBoxes) {
    ULONG cBoxes = 1;
    pBoxes[0] = Box{0, cEntries, StatsOf(pe, 0, cEntries).Error()};
    while (cBoxes < kMaxColors) {
        ULONG iSplit = cBoxes;
        for (ULONG b = 0; b < cBoxes; ++b)
            if (pBoxes[b].last - pBoxes[b].first > 1 && (iSplit == cBoxes || pBoxes[b].dError > pBoxes[iSplit].dError)) iSplit = b;
        if (iSplit == cBoxes) break;   // every box is a single cell
        Box box = pBoxes[iSplit];
        ULONG cut = BestCut(pe, box, StatsOf(pe, box.first, box.last));
        pBoxes[iSplit] = Box{box.first, cut, StatsOf(pe, box.first, cut).Error()};
        pBoxes[cBoxes++] = Box{cut, box.last, StatsOf(pe, cut, box.last).Error()};
    }
    return cBoxes;
}

ULONG Nearest(const float* c, const float (*pal)[3], ULONG cColors) {
    ULONG best = 0;
    float dBest = 1e30f;
    for (ULONG i = 0; i < cColors; ++i) {
        float dr = c[0] - pal[i][0], dg = c[1] - pal[i][1], db = c[2] - pal[i][2];
        float d = dr * dr + dg * dg + db * db;
        if (d < dBest) {
            dBest = d;
            best = i;
        }
    }
    return best;
}

// Assigns every entry its nearest palette colour; with fMove, then moves each colour to the
// mean of its entries.
void Assign(const Entry* pe, ULONG cEntries, float (*pal)[3], ULONG cColors, BYTE* pbNearest, bool fMove) {
    Stats st[kMaxColors];
    for (ULONG i = 0; i < cEntries; ++i) {
        pbNearest[i] = (BYTE)Nearest(pe[i].c, pal, cColors);
        st[pbNearest[i]].Add(pe[i]);
    }
    if (!fMove) return;
    for (ULONG j = 0; j < cColors; ++j)
        if (st[j].n > 0)
            for (int k = 0; k < 3; ++k) pal[j][k] = (float)(st[j].s[k] / st[j].n);
}

inline BYTE Channel(float f) { return (BYTE)std::clamp(f + 0.5f, 0.0f, 255.0f); }

// Builds the histogram entries: occupied cells with their mean colours.
ULONG Gather(const BYTE* pbRgb, ULONG cbRow, ULONG cx, ULONG cy, ULONG* pulCount, uint64_t (*pSum)[3], Entry* pe) {
    for (ULONG y = 0; y < cy; ++y) {
        const BYTE* p = pbRgb + (size_t)y * cbRow;
        for (ULONG x = 0; x < cx; ++x, p += 3) {
            ULONG cell = CellOf(p);
            ++pulCount[cell];
            pSum[cell][0] += p[2];
            pSum[cell][1] += p[1];
            pSum[cell][2] += p[0];
        }
    }
    ULONG cEntries = 0;
    for (ULONG cell = 0; cell < kCells; ++cell) {
        if (pulCount[cell] == 0) continue;
        Entry& e = pe[cEntries++];
        for (int k = 0; k < 3; ++k) e.c[k] = (float)pSum[cell][k] / (float)pulCount[cell];
        e.cPixels = pulCount[cell];
        e.idCell = cell;
    }
    return cEntries;
}

LONG MapByMedianCut(const BYTE* pbRgb, ULONG cbRow, ULONG cx, ULONG cy, PBITMAPDATAHEADER pbmd) {
    auto pulCount = Allocate<ULONG>(kCells);
    auto pSum = std::unique_ptr<uint64_t[][3]>(new (std::nothrow) uint64_t[kCells][3]());
    auto pe = Allocate<Entry>(kCells);
    auto pBoxes = Allocate<Box>(kMaxColors);
    auto pbNearest = Allocate<BYTE>(kCells);
    auto pbCellIndex = Allocate<BYTE>(kCells);
    if (!pulCount || !pSum || !pe || !pBoxes || !pbNearest || !pbCellIndex) return ERROR_NOT_ENOUGH_MEMORY;

    ULONG cEntries = Gather(pbRgb, cbRow, cx, cy, pulCount.get(), pSum.get(), pe.get());
    ULONG cColors = MedianCut(pe.get(), cEntries, pBoxes.get());
    float pal[kMaxColors][3];
    for (ULONG b = 0; b < cColors; ++b) {
        Stats st = StatsOf(pe.get(), pBoxes[b].first, pBoxes[b].last);
        for (int k = 0; k < 3; ++k) pal[b][k] = (float)(st.s[k] / st.n);
    }
    for (int pass = 0; pass < kRefinePasses; ++pass) Assign(pe.get(), cEntries, pal, cColors, pbNearest.get(), true);
    Assign(pe.get(), cEntries, pal, cColors, pbNearest.get(), false);

    for (ULONG i = 0; i < cEntries; ++i) pbCellIndex[pe[i].idCell] = pbNearest[i];
    for (ULONG j = 0; j < cColors; ++j) pbmd->argbColor[j] = RGB2{Channel(pal[j][2]), Channel(pal[j][1]), Channel(pal[j][0]), 0};
    pbmd->bmp2.cclrUsed = cColors;

    PBYTE pbOut = BlockPixels(pbmd);
    for (ULONG y = 0; y < cy; ++y) {
        const BYTE* p = pbRgb + (size_t)y * cbRow;
        PBYTE pbRow = pbOut + (size_t)y * Stride(cx);
        for (ULONG x = 0; x < cx; ++x, p += 3) pbRow[x] = pbCellIndex[CellOf(p)];
    }
    return 0;
}

}  // namespace

LONG QuantizeRGB(const BYTE* pbRgb, ULONG cbRow, ULONG cx, ULONG cy, PBITMAPDATAHEADER pbmd) {
    if (MapExactly(pbRgb, cbRow, cx, cy, pbmd)) return 0;
    return MapByMedianCut(pbRgb, cbRow, cx, cy, pbmd);
}
