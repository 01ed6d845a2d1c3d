// Queued printer device contexts: opening one on a print queue, the document brackets and the
// device's capabilities. The page is the queue's default paper at the queue's resolution,
// one device pel per page unit when the presentation space takes the default page size.
#include <cstring>

#include "platform/pm/printer_pdf.h"
#include "platform/pm/spool.h"

namespace pm {

namespace {
// The fields of the device open data, in order; a count below a field's position omits it.
enum OpenField { kLogAddress = 0, kDataType = 3, kComment = 4, kQueueProcParams = 6 };

PCSZ FieldOf(LONG lCount, PDEVOPENDATA pdop, OpenField field) { return field < lCount ? pdop[field] : nullptr; }

bool KnownDataType(PCSZ psz) { return psz == nullptr || !strcmp(psz, "PM_Q_RAW") || !strcmp(psz, "PM_Q_STD"); }

// Queue processor parameters are blank-separated; "COL=M" asks for a black-and-white job.
bool MonochromeRequested(PCSZ pszParams) {
    if (pszParams == nullptr) return false;
    const std::string params = std::string(" ") + pszParams + " ";
    return params.find(" COL=M ") != std::string::npos;
}

LONG EscapeFailed(ERRORID err) {
    SetError(err);
    return DEVESC_ERROR;
}

LONG StartDocument(PrinterDevice* printer, LONG lInCount, const BYTE* pbInData) {
    if (printer->inDocument) return EscapeFailed(PMERR_INVALID_PARAMETERS);
    if (lInCount > 0 && pbInData != nullptr) {
        std::string name(reinterpret_cast<const char*>(pbInData), static_cast<size_t>(lInCount));
        name.resize(strnlen(name.c_str(), name.size()));
        if (!name.empty()) printer->title = name;
    }
    printer->pictures.clear();
    printer->inDocument = true;
    return DEV_OK;
}

// Sends the page to the print server; the job number goes to the output data when it has
// room for it.
LONG EndDocument(PrinterDevice* printer, PLONG plOutCount, PBYTE pbOutData) {
    if (!printer->inDocument) return EscapeFailed(PMERR_SPL_NO_DOCUMENT);
    printer->inDocument = false;
    std::vector<PagePicture> pictures;
    pictures.swap(printer->pictures);
    int job = 0;
    const auto write = [&](DocumentSink& sink) { return WritePdfPage(printer->page, pictures, sink); };
    if (SubmitDocument(printer->queue, printer->title, printer->colorJob, write, &job) != 0) return DEVESC_ERROR;
    if (plOutCount && pbOutData && *plOutCount >= 2) {
        const USHORT usJob = static_cast<USHORT>(job);
        std::memcpy(pbOutData, &usJob, sizeof usJob);
        *plOutCount = 2;
    }
    return DEV_OK;
}
}  // namespace

HDC OpenQueuedDC(LONG lCount, PDEVOPENDATA pdopData) {
    PCSZ pszQueue = pdopData ? FieldOf(lCount, pdopData, kLogAddress) : nullptr;
    if (pszQueue == nullptr || *pszQueue == '\0' || !KnownDataType(FieldOf(lCount, pdopData, kDataType))) {
        SetError(PMERR_SPL_INV_DEVOPENDATA);
        return 0;
    }
    auto* printer = new PrinterDevice;
    printer->queue = HostQueueName(pszQueue);
    if (QueryQueuePage(printer->queue, &printer->page) != 0) {
        delete printer;
        return 0;
    }
    PCSZ pszComment = FieldOf(lCount, pdopData, kComment);
    printer->title = pszComment && *pszComment ? pszComment : pszQueue;
    printer->colorJob = !MonochromeRequested(FieldOf(lCount, pdopData, kQueueProcParams));
    auto* dc = new DeviceContext;
    dc->type = OD_QUEUED;
    dc->printer = printer;
    return DeviceContexts().Add(dc);
}

// A document that was started and not ended is dropped: nothing reaches the print server.
void CloseQueuedDC(DeviceContext* dc) {
    delete dc->printer;
    dc->printer = nullptr;
}

LONG QueuedEscape(PrinterDevice* printer, LONG lCode, LONG lInCount, const BYTE* pbInData, PLONG plOutCount,
                  PBYTE pbOutData) {
    switch (lCode) {
    case DEVESC_STARTDOC: return StartDocument(printer, lInCount, pbInData);
    case DEVESC_ENDDOC: return EndDocument(printer, plOutCount, pbOutData);
    case DEVESC_ABORTDOC:
        printer->pictures.clear();
        printer->inDocument = false;
        return DEV_OK;
    default: return DEVESC_NOTIMPLEMENTED;
    }
}

LONG QueuedCaps(const PrinterDevice& printer, LONG index) {
    const PageGeometry& page = printer.page;
    switch (index) {
    case CAPS_FAMILY: return OD_QUEUED;
    case CAPS_TECHNOLOGY: return CAPS_TECH_RASTER_PRINTER;
    case CAPS_WIDTH: return page.cxPels();
    case CAPS_HEIGHT: return page.cyPels();
    case CAPS_HORIZONTAL_RESOLUTION: case CAPS_VERTICAL_RESOLUTION:
        return static_cast<LONG>(page.dpi / 0.0254 + 0.5);   // pels per metre
    case CAPS_COLOR_PLANES: return 1;
    case CAPS_COLOR_BITCOUNT: return page.color ? 24 : 1;
    case CAPS_PHYS_COLORS: return page.color ? 1 << 24 : 2;
    case CAPS_BITMAP_FORMATS: return 4;
    default: return 0;
    }
}

SIZEL QueuedPageSize(const PrinterDevice& printer) { return SIZEL{printer.page.cxPels(), printer.page.cyPels()}; }

}  // namespace pm
