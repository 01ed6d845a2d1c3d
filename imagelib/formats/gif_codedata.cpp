// Finding a GIF code stream's data bytes, copied into full sub-blocks where the encoder wrote
// others.
#include "imagelib/formats/gif_subblocks.h"
#include <algorithm>
#include "platform/cp/cp.h"

namespace {

const ULONG cbFullBlock = 255;

// Walks the sub-blocks as SubBlockReader reads them: the number of data bytes, and whether every
// block but the last is cbBlock bytes long.
uint64_t CountDataBytes(const BYTE* pbBlocks, const BYTE* pbEnd, ULONG cbBlock, bool* pfEven) {
    // Even blocks first: their length bytes are a fixed step apart, so that their loads do not
    // wait for each other.
    const size_t cEvenAtMost = (size_t)(pbEnd - pbBlocks) / (cbBlock + 1);
    size_t cEven = 0;
    while (cEven < cEvenAtMost && pbBlocks[cEven * (cbBlock + 1)] == cbBlock) ++cEven;
    uint64_t cbData = (uint64_t)cEven * cbBlock;
    bool fEven = true, fOdd = false;
    for (const BYTE* pb = pbBlocks + cEven * (cbBlock + 1); pb < pbEnd;) {
        size_t cb = *pb++;
        const size_t cbLeft = (size_t)(pbEnd - pb);
        if (cb == 0 || cbLeft == 0) break;
        if (cb > cbLeft) cb = cbLeft;
        if (fOdd) fEven = false;
        fOdd = cb != cbBlock;
        cbData += cb;
        pb += cb;
    }
    *pfEven = fEven;
    return cbData;
}

// Copies the data into full sub-blocks, the last one shorter, and the terminator.
bool CopyIntoFullBlocks(const BYTE* pbBlocks, const BYTE* pbEnd, uint64_t cbData, CODEDATA* pdata) {
    const uint64_t cbCopy = cbData + (cbData + cbFullBlock - 1) / cbFullBlock + 1;
    PVOID pv = nullptr;
    if (cbCopy > 0xFFFFFFFFu || DosAllocMem(&pv, (ULONG)cbCopy, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR) return false;
    PBYTE pbOut = static_cast<PBYTE>(pv);
    uint64_t ibData = 0;
    for (const BYTE* pb = pbBlocks; ibData < cbData;) {
        const size_t cbBlock = *pb++;
        const BYTE* pbBlockEnd = pb + std::min<size_t>(cbBlock, (size_t)(pbEnd - pb));
        while (pb < pbBlockEnd) {
            const uint64_t iBlock = ibData / cbFullBlock, ibInBlock = ibData % cbFullBlock;
            if (ibInBlock == 0) pbOut[ibData + iBlock] = (BYTE)std::min<uint64_t>(cbFullBlock, cbData - ibData);
            const size_t cb = std::min<size_t>((size_t)(pbBlockEnd - pb), cbFullBlock - ibInBlock);
            std::memcpy(pbOut + ibData + iBlock + 1, pb, cb);
            pb += cb;
            ibData += cb;
        }
    }
    pbOut[cbCopy - 1] = 0;
    pdata->pbBlocks = pbOut;
    pdata->pbEnd = pbOut + cbCopy;
    pdata->pbCopy = pbOut;
    pdata->cbBlock = cbFullBlock;
    return true;
}

}  // namespace

bool PrepareCodeData(const BYTE* pbBlocks, const BYTE* pbEnd, CODEDATA* pdata) {
    const ULONG cbBlock = pbBlocks < pbEnd ? *pbBlocks : 0;
    bool fEven;
    const uint64_t cbData = CountDataBytes(pbBlocks, pbEnd, std::max<ULONG>(cbBlock, 1), &fEven);
    pdata->cBits = cbData * 8;
    pdata->pbCopy = nullptr;
    if (fEven && cbBlock != 0) {
        pdata->pbBlocks = pbBlocks;
        pdata->pbEnd = pbEnd;
        pdata->cbBlock = cbBlock;
        return true;
    }
    return CopyIntoFullBlocks(pbBlocks, pbEnd, cbData, pdata);
}

void FreeCodeData(CODEDATA* pdata) {
    if (pdata->pbCopy) DosFreeMem(pdata->pbCopy);
    pdata->pbCopy = nullptr;
}
