// The GIF code-stream decoder: variable-width LZW codes from length-prefixed sub-blocks,
// written straight into the picture's rows.
#include <algorithm>
#include <cstring>
#include "imagelib/formats/gif.h"
#include "imagelib/formats/gif_subblocks.h"

namespace {

const ULONG ulNoCode = GIF_MAX_CODES;
const ULONG cMaxBits = 12;

struct PASS {
    ULONG yFirst;
    ULONG cyStep;
};
const PASS apassInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
const PASS apassSequential[] = {{0, 1}};

// Places decoded pixels row by row into the image rectangle, in sequential or interlaced row
// order, discarding what falls outside the picture.
class RowWriter {
public:
    explicit RowWriter(const GIFTARGET* ptarget) : target_(*ptarget) {
        ppass_ = target_.fInterlaced ? apassInterlaced : apassSequential;
        cPasses_ = target_.fInterlaced ? 4 : 1;
        cxVisible_ = target_.xLeft < target_.cxPicture ? std::min(target_.cx, target_.cxPicture - target_.xLeft) : 0;
        if (target_.cy == 0)
            fComplete_ = true;
        else
            StartRow();
    }

    bool Complete() const { return fComplete_; }

    // When a string of cb pixels and 8 bytes after it fit the visible part of the current row,
    // reserves the string and returns the address just after it; otherwise nullptr. The 8 bytes
    // may be overwritten: later strings of the row cover them, and when the data stops first,
    // Finish puts the fill value back. That is why only a rectangle that holds nothing but the
    // fill value (the first image of a file) takes this way.
    PBYTE Reserve(ULONG cb) {
        if (x_ + cb + 8 > cxFast_) return nullptr;
        PBYTE pbEnd = pbRow_ + x_ + cb;
        x_ += cb;
        return pbEnd;
    }

    // The code stream ended before the image did: the bytes after the last string get the fill
    // value back.
    void Finish() {
        if (x_ < cxFast_) std::memset(pbRow_ + x_, target_.bFill, std::min<ULONG>(8, cxFast_ - x_));
    }

    // Any string: split at row ends, clipped to the picture.
    void Put(const BYTE* pb, ULONG cb) {
        while (cb != 0 && !fComplete_) {
            ULONG cbRow = std::min(cb, target_.cx - x_);
            if (x_ < cxRow_) std::memcpy(pbRow_ + x_, pb, std::min(cbRow, cxRow_ - x_));
            x_ += cbRow;
            pb += cbRow;
            cb -= cbRow;
            if (x_ == target_.cx) NextRow();
        }
    }

private:
    void StartRow() {
        x_ = 0;
        ULONG yPicture = target_.yTop + y_;
        if (cxVisible_ != 0 && yPicture < target_.cyPicture) {
            ULONG yMemory = target_.cyPicture - 1 - yPicture;
            pbRow_ = target_.pbArea + (size_t)yMemory * Stride(target_.cxPicture) + target_.xLeft;
            cxRow_ = cxVisible_;
        } else {
            pbRow_ = nullptr;
            cxRow_ = 0;
        }
        cxFast_ = target_.fUniform ? cxRow_ : 0;
    }
    void NextRow() {
        y_ += ppass_[iPass_].cyStep;
        while (y_ >= target_.cy) {
            if (++iPass_ == cPasses_) {
                fComplete_ = true;
                cxRow_ = cxFast_ = 0;
                return;
            }
            y_ = ppass_[iPass_].yFirst;
        }
        StartRow();
    }

    GIFTARGET target_;
    const PASS* ppass_;
    ULONG cPasses_;
    ULONG iPass_ = 0;
    ULONG y_ = 0;          // image row being filled
    ULONG x_ = 0;          // pixels of it done
    ULONG cxVisible_;      // pixels of each row inside the picture
    ULONG cxRow_ = 0;      // of the current row (0 when the row lies below the picture)
    ULONG cxFast_ = 0;     // of these, where strings may be stored 8 bytes at a time
    PBYTE pbRow_ = nullptr;
    bool fComplete_ = false;
};

// Writes code ulCode's string ending at pbEnd, last chunk first; each store may write up to 7
// bytes after the end of its chunk, which the caller allows for.
inline void ExpandString(ULONG ulCode, const GIFDICTIONARY* pdict, PBYTE pbEnd) {
    const ULONG cb = pdict->ausLength[ulCode];
    PBYTE pb = pbEnd - ((cb - 1) & 7) - 1;
    std::memcpy(pb, &pdict->aullChunk[ulCode], 8);
    for (ULONG cChunks = (cb - 1) >> 3; cChunks != 0; --cChunks) {
        ulCode = pdict->ausPrefix[ulCode];
        pb -= 8;
        std::memcpy(pb, &pdict->aullChunk[ulCode], 8);
    }
}

inline void PutString(ULONG ulCode, GIFDICTIONARY* pdict, RowWriter* pout) {
    const ULONG cb = pdict->ausLength[ulCode];
    if (PBYTE pbEnd = pout->Reserve(cb)) {
        ExpandString(ulCode, pdict, pbEnd);
    } else {
        ExpandString(ulCode, pdict, pdict->abStack + GIF_MAX_CODES);
        pout->Put(pdict->abStack + GIF_MAX_CODES - cb, cb);
    }
}

// Entry ulNext: the string of ulPrev followed by bPixel.
inline void AddString(GIFDICTIONARY* pdict, ULONG ulNext, ULONG ulPrev, BYTE bPixel) {
    const ULONG cbPrev = pdict->ausLength[ulPrev];
    const ULONG iInChunk = cbPrev & 7;
    if (iInChunk != 0) {
        pdict->aullChunk[ulNext] = pdict->aullChunk[ulPrev] | (uint64_t)bPixel << (8 * iInChunk);
        pdict->ausPrefix[ulNext] = pdict->ausPrefix[ulPrev];
    } else {
        pdict->aullChunk[ulNext] = bPixel;
        pdict->ausPrefix[ulNext] = (USHORT)ulPrev;
    }
    pdict->ausLength[ulNext] = (USHORT)(cbPrev + 1);
    pdict->abFirst[ulNext] = pdict->abFirst[ulPrev];
}

void SetRoots(GIFDICTIONARY* pdict, const BYTE* pbColors, ULONG cColors) {
    for (ULONG i = 0; i < cColors; ++i) {
        pdict->aullChunk[i] = pbColors[i];
        pdict->ausPrefix[i] = 0;
        pdict->ausLength[i] = 1;
        pdict->abFirst[i] = pbColors[i];
    }
}

}  // namespace

LONG DecodeGIFStream(const BYTE* pbBlocks, const BYTE* pbEnd, ULONG cbMinCode, const BYTE* pbColors,
                     ULONG cColors, const GIFTARGET* ptarget, GIFDICTIONARY* pdict) {
    if (DecodesInArea(ptarget))
        return DecodeGIFStreamInArea(pbBlocks, pbEnd, cbMinCode, pbColors, cColors, ptarget,
                                     DecodesInSegments(ptarget, pbBlocks, pbEnd));
    RowWriter out(ptarget);
    SubBlockReader in(pbBlocks, pbEnd);
    SetRoots(pdict, pbColors, cColors);
    const ULONG ulClear = 1u << cbMinCode, ulEnd = ulClear + 1;
    ULONG ulNext = ulClear + 2, cBits = cbMinCode + 1, ulLimit = 1u << cBits;
    ULONG ulPrev = ulNoCode;  // as after a clear code
    while (!out.Complete()) {
        if (!in.Fill(cBits)) break;
        ULONG ulCode = in.Take(cBits);
        if (ulCode == ulClear) {
            ulNext = ulClear + 2, cBits = cbMinCode + 1, ulLimit = 1u << cBits;
            ulPrev = ulNoCode;
            continue;
        }
        if (ulCode == ulEnd) break;
        if (ulCode < ulClear) {
            if (ulCode >= cColors) return ERR_INTEGRITY;
        } else if (ulPrev == ulNoCode || ulCode > ulNext) {
            return ERR_INTEGRITY;
        }
        if (ulPrev != ulNoCode && ulNext < GIF_MAX_CODES) {
            AddString(pdict, ulNext, ulPrev, pdict->abFirst[ulCode == ulNext ? ulPrev : ulCode]);
            if (++ulNext == ulLimit && cBits < cMaxBits) {
                ++cBits;
                ulLimit <<= 1;
            }
        }
        PutString(ulCode, pdict, &out);
        ulPrev = ulCode;
    }
    out.Finish();
    return 0;
}
