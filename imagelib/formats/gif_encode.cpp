// The GIF code-stream encoder: LZW with an open-addressed code table, codes packed into
// sub-blocks of 254 or 255 bytes. Whether a pixel extends the current string or ends it cannot
// be foreseen, so the per-pixel step decides it without a branch.
#include <cstring>
#include "imagelib/formats/gif.h"

namespace {

const ULONG cMaxBits = 12;

// a where ulMask is all ones, b where it is 0: a choice the compiler does not turn into a branch.
inline ULONG Select(ULONG ulMask, ULONG a, ULONG b) { return b ^ ((a ^ b) & ulMask); }
inline ULONG MaskOf(bool f) { return 0u - (ULONG)f; }

// Packs codes least significant bit first. A sub-block holding 254 or more complete bytes is
// closed before the next code; its partly filled byte opens the next one. Complete bytes wait in
// the accumulator and go out four at a time.
class SubBlockWriter {
public:
    explicit SubBlockWriter(PBYTE pbOut) : pbLength_(pbOut), pbData_(pbOut + 1) {}

    // Packs the code when ulMask is all ones, and nothing when it is 0. Closing a full sub-block ahead of a
    // pixel that packs nothing changes no byte: no bit comes in between.
    void PutIf(ULONG ulMask, ULONG ulCode, ULONG cBits) {
        if (cbData_ + (cHeld_ >> 3) >= 254) {
            FlushBytes();
            CloseBlock();
        }
        ullBits_ |= (uint64_t)(ulCode & ulMask) << cHeld_;
        cHeld_ += cBits & ulMask;
        // The four bytes are stored whether complete or not; only complete ones are kept.
        const uint32_t ulWord = (uint32_t)ullBits_;
        std::memcpy(pbData_ + cbData_, &ulWord, 4);
        const ULONG fFull = cHeld_ >> 5;
        cbData_ += 4 * fFull;
        ullBits_ >>= 32 * fFull;
        cHeld_ -= 32 * fFull;
    }
    void Put(ULONG ulCode, ULONG cBits) { PutIf(~0u, ulCode, cBits); }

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

// The encoder dictionary: GIF_HASH_SLOTS slots, each the key (prefix code and pixel) above the
// 12-bit code; a code of 0 marks an empty slot, since codes start at clear + 2. A multiplicative
// first probe spreads the keys evenly (a shift-and-xor probe clusters them), and the steps 1, 2,
// 3, ... visit every slot of a power-of-two table, so an insertion always finds room. One slot
// past the end takes the stores that are not wanted.
class CodeTable {
public:
    explicit CodeTable(ULONG* pulSlots) : pulSlots_(pulSlots) { Clear(); }

    void Clear() { std::memset(pulSlots_, 0, GIF_HASH_SLOTS * sizeof(ULONG)); }

    // The slot holding the key, or the empty slot where it belongs.
    ULONG Probe(ULONG ulKey) const {
        ULONG i = (ulKey * 2654435761u) >> (32 - GIF_HASH_BITS);
        for (ULONG ulStep = 1;; ++ulStep) {
            // Empty or holding the key, in one test: which of the two is unforeseeable.
            const ULONG ulSlot = pulSlots_[i];
            const ULONG ulOccupied = 0u - (ULONG)(ulSlot != 0);
            if (((ulSlot >> 12 ^ ulKey) & ulOccupied) == 0) return i;
            i = (i + ulStep) & (GIF_HASH_SLOTS - 1);
        }
    }
    ULONG At(ULONG i) const { return pulSlots_[i]; }
    // Stores in slot i when ulMask is all ones, in the spare slot when it is 0.
    void StoreIf(ULONG ulMask, ULONG i, ULONG ulKey, ULONG ulCode) {
        pulSlots_[Select(ulMask, i, GIF_HASH_SLOTS)] = ulKey << 12 | ulCode;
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

// After code ulLimit is assigned the codes grow by a bit; at 12 bits a clear code follows and
// the dictionary starts again.
void Grow(CODER* pcoder, CodeTable* ptable, SubBlockWriter* pout, ULONG cbMinCode) {
    if (pcoder->cBits == cMaxBits) {
        pout->Put(pcoder->ulClear, cMaxBits);
        ptable->Clear();
        pcoder->Reset(cbMinCode);
    } else {
        ++pcoder->cBits;
        pcoder->ulLimit <<= 1;
    }
}

}  // namespace

uint64_t GIFStreamBound(ULONG cx, ULONG cy) {
    // At most one 12-bit code per pixel (the narrower codes after each clear pay for it), one
    // length byte per 254 data bytes, a few bytes for the code size, end code and terminator,
    // and room for the encoder's four-byte stores.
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
            const ULONG ulKey = ulPrefix << 8 | ulPixel;
            const ULONG iSlot = table.Probe(ulKey);
            const ULONG ulSlot = table.At(iSlot);
            // A pixel not in the dictionary ends the string: its code goes out, the new string
            // gets the next code, and the pixel starts the next string.
            // ulAssigned is the code given to the new string (4096 when the dictionary is full),
            // or 0 when the string goes on.
            const ULONG ulEnd = MaskOf(ulSlot == 0);
            out.PutIf(ulEnd, ulPrefix, coder.cBits);
            const ULONG ulAssign = ulEnd & MaskOf(coder.ulNext < GIF_MAX_CODES);
            table.StoreIf(ulAssign, iSlot, ulKey, coder.ulNext);
            const ULONG ulAssigned = Select(ulAssign, coder.ulNext, GIF_MAX_CODES) & ulEnd;
            coder.ulNext += ulAssign & 1;
            if (ulAssigned == coder.ulLimit) Grow(&coder, &table, &out, cbMinCode);
            ulPrefix = Select(ulEnd, ulPixel, ulSlot & 0xFFF);
        }
    }
    out.Put(ulPrefix, coder.cBits);
    // A decoder adds the entry that this last code completes before it reads the end code, and
    // widens its codes when that entry is the last of the current width: the end code follows.
    if (coder.ulNext == coder.ulLimit && coder.cBits < cMaxBits) ++coder.cBits;
    out.Put(coder.ulClear + 1, coder.cBits);
    pb = out.Finish();
    *pb++ = 0;
    return (ULONG)(pb - pbOut);
}
