// The worker's clipboard read for Paste, Merge and Peek: the program's private format when it
// is there and sound, otherwise the system bitmap through UNLOADBITMAP (true-colour pictures
// are reduced to a palette there). Reading on the worker keeps the window answering while
// another program takes its time to hand its picture over, or a big picture is reduced.
#include "app/clipboard.h"
#include "app/workers_internal.h"
#include "platform/cp/cp.h"

#ifndef BITMAP_MAX_PIXELS
#define BITMAP_MAX_PIXELS (1ull << 28)   // the library's picture limit
#endif

namespace {

// The clipboard's picture as a new block; -1 when it holds none.
LONG ReadOpenClipboard(HAB hab, ULONG ulPrivateFormat, PBITMAPDATAHEADER* ppbmd) {
    ULONG cb = 0;
    auto* pb = reinterpret_cast<const BYTE*>(WinQueryClipbrdData(hab, ulPrivateFormat));
    if (pb && PmQueryClipbrdDataLength(hab, ulPrivateFormat, &cb) && ClipboardBlockValid(pb, cb)) {
        LONG rc = DUPLICATEBITMAP(const_cast<PBITMAPDATAHEADER>(reinterpret_cast<const BITMAPDATAHEADER*>(pb)), ppbmd);
        if (rc == 0) (*ppbmd)->ulColorMode = DETERMINEPALETTE(*ppbmd);   // not taken on trust either
        return rc;
    }
    HBITMAP hbm = static_cast<HBITMAP>(WinQueryClipbrdData(hab, CF_BITMAP));
    return hbm ? UNLOADBITMAP(hab, hbm, ppbmd) : ERR_PMCALL;
}

}  // namespace

// The private format comes from any process: every header field the library and the master
// registry rely on is checked, and the sizes against each other and against the bytes really
// there, before anything reads the pixels.
BOOL ClipboardBlockValid(const BYTE* pb, ULONG cb) {
    if (pb == nullptr || cb < BITMAPDATA_HEADER_SIZE) return FALSE;
    const auto* pbmd = reinterpret_cast<const BITMAPDATAHEADER*>(pb);
    const BITMAPINFOHEADER2& h = pbmd->bmp2;
    if (h.cbFix != sizeof(BITMAPINFOHEADER2) || h.cx == 0 || h.cy == 0 || h.cPlanes != 1 || h.cBitCount != 8 ||
        h.ulCompression != BCA_UNCOMP || h.cclrUsed == 0 || h.cclrUsed > 256 || h.cclrImportant != 0 ||
        h.usRecording != BRA_BOTTOMUP || h.ulColorEncoding != BCE_RGB)
        return FALSE;
    const uint64_t cbImage = (((uint64_t)h.cx + 3) & ~uint64_t{3}) * h.cy;
    return uint64_t{h.cx} * h.cy <= BITMAP_MAX_PIXELS && h.cbImage == cbImage &&
           pbmd->cbSize == BITMAPDATA_HEADER_SIZE + cbImage && cb >= pbmd->cbSize;
}

void ReadClipboard(HAB hab, PREQUEST preq) {
    if (!WinOpenClipbrd(hab)) {
        preq->rc = ERR_PMCALL;
    } else {
        preq->rc = ReadOpenClipboard(hab, preq->ulClipFormat, &preq->pbmd);
        WinCloseClipbrd(hab);
    }
    FillErrorInfo(hab, preq->rc, &preq->perrinfo);
}
