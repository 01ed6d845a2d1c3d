// The worker's clipboard read for Paste, Merge and Peek: the program's private format when it
// is there and sound, otherwise the system bitmap through UNLOADBITMAP (true-colour pictures
// are reduced to a palette there). Reading on the worker keeps the window answering while
// another program takes its time to hand its picture over, or a big picture is reduced.
#include "app/workers_internal.h"
#include "platform/cp/cp.h"

namespace {

constexpr ULONG kMaxSide = 32767;

// The private format comes from any process: its sizes are checked against each other and
// against the bytes really there before anything reads the pixels.
bool IsSoundBlock(const BYTE* pb, ULONG cb) {
    if (pb == nullptr || cb < BITMAPDATA_HEADER_SIZE) return false;
    const auto* pbmd = reinterpret_cast<const BITMAPDATAHEADER*>(pb);
    const BITMAPINFOHEADER2& h = pbmd->bmp2;
    if (h.cx == 0 || h.cy == 0 || h.cx > kMaxSide || h.cy > kMaxSide) return false;
    if (h.cBitCount != 8 || h.cPlanes != 1 || h.cclrUsed < 1 || h.cclrUsed > 256) return false;
    const uint64_t cbImage = (((uint64_t)h.cx + 3) & ~uint64_t{3}) * h.cy;
    return h.cbImage == cbImage && pbmd->cbSize == BITMAPDATA_HEADER_SIZE + cbImage && cb >= pbmd->cbSize;
}

// The clipboard's picture as a new block; -1 when it holds none.
LONG ReadOpenClipboard(HAB hab, ULONG ulPrivateFormat, PBITMAPDATAHEADER* ppbmd) {
    ULONG cb = 0;
    auto* pb = reinterpret_cast<const BYTE*>(WinQueryClipbrdData(hab, ulPrivateFormat));
    if (pb && PmQueryClipbrdDataLength(hab, ulPrivateFormat, &cb) && IsSoundBlock(pb, cb)) {
        LONG rc = DUPLICATEBITMAP(const_cast<PBITMAPDATAHEADER>(reinterpret_cast<const BITMAPDATAHEADER*>(pb)), ppbmd);
        if (rc == 0) (*ppbmd)->ulColorMode = DETERMINEPALETTE(*ppbmd);   // not taken on trust either
        return rc;
    }
    HBITMAP hbm = static_cast<HBITMAP>(WinQueryClipbrdData(hab, CF_BITMAP));
    return hbm ? UNLOADBITMAP(hab, hbm, ppbmd) : ERR_PMCALL;
}

}  // namespace

void ReadClipboard(HAB hab, PREQUEST preq) {
    if (!WinOpenClipbrd(hab)) {
        preq->rc = ERR_PMCALL;
    } else {
        preq->rc = ReadOpenClipboard(hab, preq->ulClipFormat, &preq->pbmd);
        WinCloseClipbrd(hab);
    }
    FillErrorInfo(hab, preq->rc, &preq->perrinfo);
}
