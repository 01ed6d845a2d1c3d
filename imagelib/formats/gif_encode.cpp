// The GIF code-stream encoder: LZW with an open-addressed code table, codes packed into
// sub-blocks of 254 or 255 bytes.
#include <cstring>
#include "imagelib/formats/gif.h"

namespace {

const ULONG cMaxBits = 12;

// Packs codes least significant bit first. A sub-block holding 254 or more complete bytes is
// closed before the next code; its partly filled byte opens the next one. Complete bytes wait in
// the accumulator and go out four at a time.
class SubBlockWriter {
public:
    explicit SubBlockWriter(PBYTE pbOut) : pbLength_(pbOut), pbData_(pbOut + 1) {}

    void Put(ULONG ulCode, ULONG cBits) {
        if (cbData_ + (cHeld_ >> 3) >= 254) {
            FlushBytes();
            CloseBlock();
        }
        ullBits_ |= (uint64_t)ulCode << cHeld_;
        cHeld_ += cBits;
        if (cHeld_ >= 32) {
            const uint32_t ulWord = (uint32_t)ullBits_;
            std::memcpy(pbData_ + cbData_, &ulWord, 4);
            cbData_ += 4;
            ullBits_ >>= 32;
            cHeld_ -= 32;
        }
    }

    // Closes the last sub-block with every byte that holds a bit (none is written when empty);
    // returns the address after it.
    PBYTE Finish() {
        FlushBytes();
        if (cHeld_ != 0) {
            if (cbData_ == 255) CloseBlock();  // a length byte cannot count 256
            pbData_[cbData_++] = (BYTE)ullBits_;
            cHeld_ = 0;
        }
        if (cbData_ == 0) return pbLength_;
        *pbLength_ = (BYTE)cbData_;
        return pbData_ + cbData_;
    }

private:
    void FlushBytes() {
        for (; cHeld_ >= 8; cHeld_ -= 8, ullBits_ >>= 8) pbData_[cbData_++] = (BYTE)ullBits_;
    }
    void CloseBlock() {
        *pbLength_ = (BYTE)cbData_;
        pbLength_ = pbData_ + cbData_;
        pbData_ = pbLength_ + 1;
        cbData_ = 0;
    }

    PBYTE pbLength_;
    PBYTE pbData_;
    ULONG cbData_ = 0;
    uint64_t ullBits_ = 0;
    ULONG cHeld_ = 0;
};

// The encoder dictionary: GIF_HASH_SLOTS slots, each the key (prefix and pixel) above the
// 12-bit code; a code of 0 marks an empty slot, since codes start at clear + 2. A multiplicative
// first probe spreads the keys evenly (a shift-and-xor probe clusters them), and the steps 1, 2,
// 3, ... visit every slot of a power-of-two table, so an insertion always finds room.
class CodeTable {
public:
    explicit CodeTable(ULONG* pulSlots) : pulSlots_(pulSlots) { Clear(); }

    void Clear() { std::memset(pulSlots_, 0, GIF_HASH_SLOTS * sizeof(ULONG)); }

    // Finds (prefix, pixel): returns its code, or 0 with *piSlot the empty slot to store it in.
    ULONG Find(ULONG ulPrefix, ULONG ulPixel, ULONG* piSlot) const {
        const ULONG ulKey = ulPrefix << 8 | ulPixel;
        ULONG i = (ulKey * 2654435761u) >> (32 - GIF_HASH_BITS);
        for (ULONG ulStep = 1;; ++ulStep) {
            ULONG ulSlot = pulSlots_[i];
            if (ulSlot == 0) {
                *piSlot = i;
                return 0;
            }
            if (ulSlot >> 12 == ulKey) return ulSlot & 0xFFF;
            i = (i + ulStep) & (GIF_HASH_SLOTS - 1);
        }
    }

    void Store(ULONG iSlot, ULONG ulPrefix, ULONG ulPixel, ULONG ulCode) {
        pulSlots_[iSlot] = (ulPrefix << 8 | ulPixel) << 12 | ulCode;
    }

private:
    ULONG* pulSlots_;
};

struct CODER {
    ULONG ulClear;
    ULONG ulNext;
    ULONG cBits;
    ULONG ulLimit;

    void Reset(ULONG cbMinCode) {
        ulClear = 1u << cbMinCode;
        ulNext = ulClear + 2;
        cBits = cbMinCode + 1;
        ulLimit = 1u << cBits;
    }
};

}  // namespace

uint64_t GIFStreamBound(ULONG cx, ULONG cy) {
    // At most one 12-bit code per pixel (the narrower codes after each clear pay for it), one
    // length byte per 254 data bytes, and a few bytes for the code size, end code and terminator.
    return (uint64_t)cx * cy * 3 / 2 * 255 / 254 + 16;
}

ULONG EncodeGIFStream(const BYTE* pbArea, ULONG cx, ULONG cy, ULONG cbMinCode, BYTE bMask, PBYTE pbOut,
                      ULONG* pulHash) {
    PBYTE pb = pbOut;
    *pb++ = (BYTE)cbMinCode;
    SubBlockWriter out(pb);
    CodeTable table(pulHash);
    CODER coder;
    coder.Reset(cbMinCode);
    out.Put(coder.ulClear, coder.cBits);

    const ULONG cbStride = Stride(cx);
    ULONG ulPrefix = pbArea[(size_t)(cy - 1) * cbStride] & bMask;
    ULONG xStart = 1;
    for (ULONG y = cy; y-- > 0; xStart = 0) {
        const BYTE* pbRow = pbArea + (size_t)y * cbStride;
        for (ULONG x = xStart; x < cx; ++x) {
            const ULONG ulPixel = pbRow[x] & bMask;
            ULONG iSlot = 0;
            ULONG ulCode = table.Find(ulPrefix, ulPixel, &iSlot);
            if (ulCode != 0) {
                ulPrefix = ulCode;
                continue;
            }
            out.Put(ulPrefix, coder.cBits);
            ULONG ulAssigned = GIF_MAX_CODES;
            if (coder.ulNext < GIF_MAX_CODES) {
                table.Store(iSlot, ulPrefix, ulPixel, coder.ulNext);
                ulAssigned = coder.ulNext++;
            }
            if (ulAssigned == coder.ulLimit) {
                if (coder.cBits == cMaxBits) {
                    out.Put(coder.ulClear, cMaxBits);
                    table.Clear();
                    coder.Reset(cbMinCode);
                } else {
                    ++coder.cBits;
                    coder.ulLimit <<= 1;
                }
            }
            ulPrefix = ulPixel;
        }
    }
    out.Put(ulPrefix, coder.cBits);
    out.Put(coder.ulClear + 1, coder.cBits);
    pb = out.Finish();
    *pb++ = 0;
    return (ULONG)(pb - pbOut);
}
