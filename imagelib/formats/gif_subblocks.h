// Reading a GIF code stream: codes least significant bit first from the data bytes of its
// sub-blocks.
#pragma once
#include <bit>
#include <cstring>
#include "imagelib/formats/formats.h"

static_assert(std::endian::native == std::endian::little, "the code reader loads words little-endian");

// A code stream's sub-blocks where every one but the last has the same length, as encoders write
// them, so that a reader may start at any bit; any other stream is first copied into full
// sub-blocks.
struct CODEDATA {
    const BYTE* pbBlocks = nullptr;  // the first length byte
    const BYTE* pbEnd = nullptr;     // no byte at or after this is read
    uint64_t cBits = 0;              // data bits, up to the zero-length terminator or the end of the file
    ULONG cbBlock = 255;             // data bytes of each sub-block but the last
    PBYTE pbCopy = nullptr;          // the copy, when one was made
};

// Finds the data of the sub-blocks at pbBlocks (no byte at or after pbEnd is read); false when a
// copy is needed and the memory cannot be had.
bool PrepareCodeData(const BYTE* pbBlocks, const BYTE* pbEnd, CODEDATA* pdata);
void FreeCodeData(CODEDATA* pdata);

// Codes least significant bit first from the data bytes of consecutive sub-blocks; the length
// bytes are skipped, so a code may straddle two sub-blocks. Bits held above cHeld are either
// zero or the very bits that the next loads bring in.
class SubBlockReader {
public:
    SubBlockReader(const BYTE* pbBlocks, const BYTE* pbEnd)
        : pbNext_(pbBlocks), pbBlockEnd_(pbBlocks), pbEnd_(pbEnd) {}

    // Reads from bit iBit of the data on.
    SubBlockReader(const CODEDATA& data, uint64_t iBit) : SubBlockReader(data.pbBlocks, data.pbEnd) {
        const uint64_t ib = iBit >> 3;
        if (ib >= data.cBits / 8) {
            fEnded_ = true;
            return;
        }
        const uint64_t iBlock = ib / data.cbBlock;
        const BYTE* pbLength = data.pbBlocks + iBlock * (data.cbBlock + 1);
        const size_t cbLeft = (size_t)(pbEnd_ - pbLength - 1);
        pbNext_ = pbLength + 1 + (ib - iBlock * data.cbBlock);
        pbBlockEnd_ = pbLength + 1 + (*pbLength < cbLeft ? *pbLength : cbLeft);
        const ULONG cBitsIn = (ULONG)iBit & 7;
        if (cBitsIn != 0 && Fill(cBitsIn)) Take(cBitsIn);
    }

    // Makes cBits bits available; false when the data stops first.
    bool Fill(ULONG cBits) {
        while (cHeld_ < cBits)
            if (!Load()) return false;
        return true;
    }
    ULONG Take(ULONG cBits) {
        ULONG ulCode = (ULONG)ullBits_ & ((1u << cBits) - 1);
        ullBits_ >>= cBits;
        cHeld_ -= cBits;
        return ulCode;
    }

private:
    bool Load() {
        if (pbNext_ == pbBlockEnd_ && !NextBlock()) return false;
        if (pbBlockEnd_ - pbNext_ >= 8) {
            uint64_t ullWord;
            std::memcpy(&ullWord, pbNext_, 8);
            ullBits_ |= ullWord << cHeld_;
            ULONG cBytes = (63 - cHeld_) >> 3;
            pbNext_ += cBytes;
            cHeld_ += cBytes * 8;
        } else {
            ullBits_ |= (uint64_t)*pbNext_++ << cHeld_;
            cHeld_ += 8;
        }
        return true;
    }
    // Steps over the next length byte; false at the zero-length terminator or the end of the file.
    bool NextBlock() {
        if (fEnded_ || pbNext_ >= pbEnd_) return false;
        size_t cb = *pbNext_++;
        size_t cbLeft = (size_t)(pbEnd_ - pbNext_);
        if (cb == 0 || cbLeft == 0) {
            fEnded_ = true;
            return false;
        }
        pbBlockEnd_ = pbNext_ + (cb < cbLeft ? cb : cbLeft);
        return true;
    }

    const BYTE* pbNext_;
    const BYTE* pbBlockEnd_;
    const BYTE* pbEnd_;
    uint64_t ullBits_ = 0;
    ULONG cHeld_ = 0;
    bool fEnded_ = false;
};

