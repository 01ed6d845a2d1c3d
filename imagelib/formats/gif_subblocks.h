// Reading a GIF code stream: codes least significant bit first from the data bytes of its
// sub-blocks.
#pragma once
#include <bit>
#include <cstring>
#include "imagelib/formats/formats.h"

static_assert(std::endian::native == std::endian::little, "the code reader loads words little-endian");

// Codes least significant bit first from the data bytes of consecutive sub-blocks; the length
// bytes are skipped, so a code may straddle two sub-blocks. Bits held above cHeld are either
// zero or the very bits that the next loads bring in.
class SubBlockReader {
public:
    SubBlockReader(const BYTE* pbBlocks, const BYTE* pbEnd)
        : pbNext_(pbBlocks), pbBlockEnd_(pbBlocks), pbEnd_(pbEnd) {}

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
