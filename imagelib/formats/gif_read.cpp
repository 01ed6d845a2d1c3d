// The GIF reader: every image of the file drawn in file order into one picture of the logical
// screen's size, all colours sharing one palette.
#include <cstring>
#include "imagelib/formats/gif.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

const ULONG cbScreenDescriptor = 13;
const ULONG cbImageDescriptor = 10;  // with its introducer
const BYTE bExtension = 0x21;
const BYTE bImage = 0x2C;
const ULONG cbMaxMinCode = 11;

struct GIFREADER {
    const BYTE* pbFile;
    ULONG cbFile;
    PBITMAPDATAHEADER pbmd;
    ULONG cColors;            // palette entries filled so far
    GIFDICTIONARY* pdict;     // allocated with the first image
    bool fUniform;            // no image drawn yet: every pixel holds bFill
    BYTE bFill;
};


ULONG TableEntries(BYTE bPacked) { return 2u << (bPacked & 7); }

// Offset after the sub-blocks at off and their zero-length terminator, or cbFile when the file
// ends first.
ULONG SkipSubBlocks(const BYTE* pbFile, ULONG cbFile, ULONG off) {
    while (off < cbFile) {
        ULONG cb = pbFile[off++];
        if (cb == 0) return off;
        if (cbFile - off <= cb) return cbFile;
        off += cb;
    }
    return cbFile;
}

bool SameColor(const RGB2& rgb, const BYTE* pbRGB) {
    return rgb.bRed == pbRGB[0] && rgb.bGreen == pbRGB[1] && rgb.bBlue == pbRGB[2];
}

// The palette entry for one colour of a local table: an equal entry (the lowest), a new one, or,
// once the palette is full, the nearest.
BYTE PaletteIndex(GIFREADER* pgr, const BYTE* pbRGB) {
    RGB2* prgb = pgr->pbmd->argbColor;
    for (ULONG i = 0; i < pgr->cColors; ++i)
        if (SameColor(prgb[i], pbRGB)) return (BYTE)i;
    if (pgr->cColors == 256) return (BYTE)FindNearestColor(pbRGB[0], pbRGB[1], pbRGB[2], prgb, 256);
    prgb[pgr->cColors] = RGB2{pbRGB[2], pbRGB[1], pbRGB[0], 0};
    return (BYTE)pgr->cColors++;
}

// Root codes of an image without a local table index the palette as it stands; a file without
// any colour table draws in black and white.
ULONG GlobalColors(GIFREADER* pgr, PBYTE pbColors) {
    if (pgr->cColors == 0) {
        std::memcpy(pgr->pbmd->argbColor, argbBlackWhite, sizeof argbBlackWhite);
        pgr->cColors = 2;
    }
    for (ULONG i = 0; i < 256; ++i) pbColors[i] = (BYTE)i;
    return pgr->cColors;
}

// The palette index of each root code of the image whose descriptor is at pb, and their number;
// a local colour table is merged into the palette and *poff moved past it. 0 when the file ends
// inside the table.
ULONG ImageColors(GIFREADER* pgr, const BYTE* pb, ULONG cbLeft, PULONG poff, PBYTE pbColors) {
    const BYTE bPacked = pb[9];
    if (!(bPacked & 0x80)) return GlobalColors(pgr, pbColors);
    const ULONG cColors = TableEntries(bPacked);
    if (cbLeft - *poff < 3 * cColors) return 0;
    for (ULONG i = 0; i < cColors; ++i) pbColors[i] = PaletteIndex(pgr, pb + *poff + 3 * i);
    *poff += 3 * cColors;
    return cColors;
}

// Reads the image whose descriptor is at *poff and leaves *poff after it (at cbFile when the
// file ends inside it: what was decoded stays).
LONG ReadImage(GIFREADER* pgr, ULONG* poff) {
    const BYTE* pb = pgr->pbFile + *poff;
    const ULONG cbLeft = pgr->cbFile - *poff;
    *poff = pgr->cbFile;
    if (cbLeft < cbImageDescriptor) return 0;
    const BYTE bPacked = pb[9];
    GIFTARGET target = {BlockPixels(pgr->pbmd), pgr->pbmd->bmp2.cx, pgr->pbmd->bmp2.cy,
                        GetLE16(pb + 1), GetLE16(pb + 3), GetLE16(pb + 5), GetLE16(pb + 7), (bPacked & 0x40) != 0,
                        pgr->fUniform, pgr->bFill};
    if (target.cx == 0) return ERR_INTEGRITY;

    ULONG off = cbImageDescriptor;
    BYTE abColors[256];
    const ULONG cColors = ImageColors(pgr, pb, cbLeft, &off, abColors);
    if (cColors == 0 || off >= cbLeft) return 0;
    const ULONG cbMinCode = pb[off++];
    if (cbMinCode == 0 || cbMinCode > cbMaxMinCode) return ERR_INTEGRITY;

    if (!pgr->pdict) pgr->pdict = static_cast<GIFDICTIONARY*>(RTALLOC(sizeof(GIFDICTIONARY)));
    const BYTE* pbEnd = pgr->pbFile + pgr->cbFile;
    pgr->fUniform = false;
    LONG rc = DecodeGIFStream(pb + off, pbEnd, cbMinCode, abColors, cColors, &target, pgr->pdict);
    if (rc != 0) return rc;
    *poff = SkipSubBlocks(pgr->pbFile, pgr->cbFile, (ULONG)(pb + off - pgr->pbFile));
    return 0;
}

// Walks the blocks after the global colour table up to the trailer, a byte that introduces no
// known block, or the end of the file.
LONG ReadBlocks(GIFREADER* pgr, ULONG off) {
    while (off < pgr->cbFile) {
        BYTE bIntroducer = pgr->pbFile[off];
        if (bIntroducer == bExtension) {
            off = pgr->cbFile - off > 2 ? SkipSubBlocks(pgr->pbFile, pgr->cbFile, off + 2) : pgr->cbFile;
        } else if (bIntroducer == bImage) {
            LONG rc = ReadImage(pgr, &off);
            if (rc != 0) return rc;
        } else {
            break;  // the trailer, or stray bytes after the last block
        }
    }
    return 0;
}

// The global colour table, and the background index filling the picture. A background index
// outside the table would leave pixels without a colour; it fills with entry 0 instead.
void ReadGlobalTable(GIFREADER* pgr, ULONG cEntries) {
    const BYTE* pbTable = pgr->pbFile + cbScreenDescriptor;
    RGB2* prgb = pgr->pbmd->argbColor;
    for (ULONG i = 0; i < cEntries; ++i)
        prgb[i] = RGB2{pbTable[3 * i + 2], pbTable[3 * i + 1], pbTable[3 * i], 0};
    pgr->cColors = cEntries;
    BYTE bBackground = pgr->pbFile[11];
    if (bBackground < cEntries && bBackground != 0) {
        std::memset(BlockPixels(pgr->pbmd), bBackground, pgr->pbmd->bmp2.cbImage);
        pgr->bFill = bBackground;
    }
}

}  // namespace

LONG ReadGIF(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    if (cbFile < cbScreenDescriptor) return ERR_INTEGRITY;
    const ULONG cx = GetLE16(pbFile + 6), cy = GetLE16(pbFile + 8);
    if (cx == 0 || cy == 0) return ERR_INTEGRITY;
    const bool fGlobalTable = (pbFile[10] & 0x80) != 0;
    const ULONG cGlobal = fGlobalTable ? TableEntries(pbFile[10]) : 0;
    if (cbFile - cbScreenDescriptor < 3 * cGlobal) return ERR_INTEGRITY;

    GIFREADER gr = {pbFile, cbFile, nullptr, 0, nullptr, true, 0};
    LONG rc = AllocateBlock(cx, cy, &gr.pbmd);
    if (rc != 0) return rc;
    if (fGlobalTable) ReadGlobalTable(&gr, cGlobal);
    rc = ReadBlocks(&gr, cbScreenDescriptor + 3 * cGlobal);
    if (gr.pdict) RTFREE(gr.pdict);
    if (rc != 0) {
        DosFreeMem(gr.pbmd);
        return rc;
    }
    if (gr.cColors == 0) {
        std::memcpy(gr.pbmd->argbColor, argbBlackWhite, sizeof argbBlackWhite);
        gr.cColors = 2;
    }
    gr.pbmd->bmp2.cclrUsed = gr.cColors;
    *ppbmd = gr.pbmd;
    *pidFormat = FMT_GIF;
    return 0;
}
