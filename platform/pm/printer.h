// Internal: queued printer device contexts. A job collects the pictures drawn on its page
// between DEVESC_STARTDOC and DEVESC_ENDDOC; DEVESC_ENDDOC writes the page as a PDF document
// and hands it to the print server.
#pragma once
#include <QImage>
#include <string>
#include <vector>

#include "platform/pm/gpi.h"

namespace pm {

// Paper and printable area of a queue, as its print server describes them.
struct PageGeometry {
    LONG cxPaper = 21000, cyPaper = 29700;            // hundredths of a millimetre (A4)
    LONG left = 0, bottom = 0, right = 0, top = 0;    // unprintable margins, likewise
    LONG dpi = 300;                                   // device pels per inch
    bool color = true;                                // the device prints in colour

    // The printable area in device pels; the device origin is its lower left corner.
    LONG cxPels() const { return ToPels(cxPaper - left - right); }
    LONG cyPels() const { return ToPels(cyPaper - bottom - top); }
    LONG ToPels(LONG hmm) const { return hmm <= 0 ? 0 : static_cast<LONG>(int64_t{hmm} * dpi / 2540); }
};

// One picture on the page: its pixels (Indexed8, Mono with the table black and white, or
// RGB32) and the device-pel rectangle it covers (origin lower left, upper right exclusive).
struct PagePicture {
    QImage image;
    RECTL rcl;
};

struct PrinterDevice {
    std::string queue;          // the print server's name of the queue
    std::string title;          // job title: the comment of the open data or the document name
    bool colorJob = true;       // queue processor parameter COL=C (colour) or COL=M
    PageGeometry page;
    bool inDocument = false;
    std::vector<PagePicture> pictures;
};

// The device context calls for OD_QUEUED (printer_dc.cpp). Each sets the thread's error on
// failure.
HDC OpenQueuedDC(LONG lCount, PDEVOPENDATA pdopData);
void CloseQueuedDC(DeviceContext* dc);
LONG QueuedEscape(PrinterDevice* printer, LONG lCode, LONG lInCount, const BYTE* pbInData, PLONG plOutCount,
                  PBYTE pbOutData);
LONG QueuedCaps(const PrinterDevice& printer, LONG index);
SIZEL QueuedPageSize(const PrinterDevice& printer);
inline PrinterDevice* PrinterOf(const PresSpace* ps) { return ps && ps->dc ? ps->dc->printer : nullptr; }

// Drawing on a printer presentation space (printer_draw.cpp): a picture from a bitmap, or bits
// with their information table. The points are those of GpiBitBlt (target corners, then the
// source corners); inclusive says whether the target's upper right corner is inside.
LONG DrawImageOnPage(PresSpace* ps, const QImage& image, USHORT cBitCount, LONG lCount, const POINTL* aptl,
                     LONG lRop, bool inclusive);
LONG DrawBitsOnPage(PresSpace* ps, const void* pBits, const BITMAPINFO2* pbmi, LONG lCount, const POINTL* aptl,
                    LONG lRop);

}  // namespace pm
