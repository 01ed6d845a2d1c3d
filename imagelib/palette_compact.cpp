// Keeps a palette lean: every colour once, only colours that occur, the most frequent first.
#include <algorithm>
#include <cstring>
#include "imagelib/imagelib.h"

// Maps every old index to the index of its value among the distinct values in ascending
// order; returns the number of distinct values and writes them to prgbDistinct.
static ULONG MergeDuplicates(const RGB2* prgb, ULONG cEntries, PBYTE pbMap, RGB2* prgbDistinct) {
    BYTE abOrder[256];
    for (ULONG i = 0; i < cEntries; ++i) abOrder[i] = (BYTE)i;
    std::sort(abOrder, abOrder + cEntries, [prgb](BYTE a, BYTE b) {
        return PaletteValue(prgb[a]) < PaletteValue(prgb[b]);
    });
    ULONG cDistinct = 0;
    for (ULONG k = 0; k < cEntries; ++k) {
        BYTE i = abOrder[k];
        if (k == 0 || PaletteValue(prgb[i]) != PaletteValue(prgb[abOrder[k - 1]])) prgbDistinct[cDistinct++] = prgb[i];
        pbMap[i] = (BYTE)(cDistinct - 1);
    }
    return cDistinct;
}

// Orders the n indices by count, descending, and gives the used ones new indices 0, 1, ...
// in that order; returns the number kept.
static ULONG RankByUsage(const ULONG* paulCounts, ULONG cEntries, PBYTE pbRank, PBYTE pbByRank) {
    BYTE abOrder[256];
    for (ULONG i = 0; i < cEntries; ++i) abOrder[i] = (BYTE)i;
    std::sort(abOrder, abOrder + cEntries, [paulCounts](BYTE a, BYTE b) {
        return paulCounts[a] != paulCounts[b] ? paulCounts[a] > paulCounts[b] : a < b;
    });
    ULONG cKept = 0;
    while (cKept < cEntries && paulCounts[abOrder[cKept]] != 0) {
        pbRank[abOrder[cKept]] = (BYTE)cKept;
        pbByRank[cKept] = abOrder[cKept];
        ++cKept;
    }
    return cKept;
}

void CompactPalette(PBITMAPDATAHEADER pbmd) {
    if (pbmd->bmp2.cclrUsed < 2) return;
    // Count once under the old indices; a merged colour's count is the sum of its duplicates.
    // This gives the same palette and pixels as translating the duplicates away first.
    ULONG aulOld[256] = {};
    CountPixels(BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, aulOld);
    CompactPaletteCounted(pbmd, aulOld);
}

void CompactPaletteCounted(PBITMAPDATAHEADER pbmd, const ULONG* paulCounts) {
    ULONG cEntries = std::min<ULONG>(pbmd->bmp2.cclrUsed, 256);
    if (cEntries < 2) return;

    BYTE abMerge[256];
    RGB2 argbDistinct[256];
    ULONG cDistinct = MergeDuplicates(pbmd->argbColor, cEntries, abMerge, argbDistinct);
    const RGB2* prgbFrom = argbDistinct;
    if (cDistinct == cEntries) {  // no duplicates: the palette keeps its order for now
        prgbFrom = pbmd->argbColor;
        for (ULONG i = 0; i < cEntries; ++i) abMerge[i] = (BYTE)i;
    }
    ULONG aulCounts[256] = {};
    for (ULONG i = 0; i < cEntries; ++i) aulCounts[abMerge[i]] += paulCounts[i];

    BYTE abRank[256] = {}, abByRank[256];
    ULONG cKept = RankByUsage(aulCounts, cDistinct, abRank, abByRank);
    if (cKept == 0) return;  // no pixel uses the palette: nothing sound to keep

    RGB2 argbNew[256];
    for (ULONG k = 0; k < cKept; ++k) argbNew[k] = prgbFrom[abByRank[k]];
    BYTE abTable[256];
    bool fIdentity = cKept == cEntries;
    for (ULONG i = 0; i < 256; ++i) {
        // Indices beyond the palette occur in no valid block; they keep their value.
        abTable[i] = i < cEntries ? abRank[abMerge[i]] : (BYTE)i;
        fIdentity = fIdentity && abTable[i] == i;
    }
    memcpy(pbmd->argbColor, argbNew, cKept * sizeof(RGB2));
    pbmd->bmp2.cclrUsed = cKept;
    if (!fIdentity) TranslatePixels(BlockPixels(pbmd), BlockPixels(pbmd), pbmd->bmp2.cx, pbmd->bmp2.cy, abTable);
}
