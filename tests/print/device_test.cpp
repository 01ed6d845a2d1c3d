// The queued printer device context on the run's print server: the queue's page and
// capabilities, the checks of the open data, and the document brackets.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pm/printer.h"
#include "platform/pm/printer_pdf.h"
#include "platform/pm/spool.h"
#include "tests/print/server.h"

namespace {
// Opens queued device contexts on a print server and follows documents from DevOpenDC through
// drawing and the STARTDOC and ENDDOC escapes to the finished job. OpenData supplies the open
// parameters, PagePs attaches a presentation space to the context, and DrawSmallPicture gives the
// page some content. Job titles carry the process id, so that a lookup by title finds this run's
// jobs. The last test goes below the device context and submits a document through a writer that
// fails.
HAB Hab() { return WinQueryAnchorBlock(HWND_DESKTOP); }

ERRORID LastError() { return ERRORIDERROR(WinGetLastError(Hab())); }

// dop points into the buffers of this same object, so a copy would still refer to the original's.
// It also means that changing a buffer after construction changes what Open passes.
struct OpenData {
    char szQueue[32], szDriver[12] = "CUPS", szType[16] = "PM_Q_RAW", szComment[64], szParams[8] = "COL=C";
    DEVOPENSTRUC dop;
    OpenData(const char* queue, const std::string& comment) {
        // Longer input is cut, to 31 characters for the queue and 63 for the comment. A job is
        // looked up by the cut comment, so that has to stay distinctive.
        std::snprintf(szQueue, sizeof szQueue, "%s", queue);
        std::snprintf(szComment, sizeof szComment, "%s", comment.c_str());
        dop = DEVOPENSTRUC{szQueue, szDriver, nullptr, szType, szComment, nullptr, szParams, nullptr, nullptr};
    }
    // The default of 9 is the number of fields in DEVOPENSTRUC; a smaller count tells the driver
    // that the later ones are not supplied.
    HDC Open(LONG lCount = 9) { return DevOpenDC(Hab(), OD_QUEUED, "*", lCount, reinterpret_cast<PDEVOPENDATA>(&dop), 0); }
};

// The zero size asks for the device's default page, and GPIA_ASSOC ties the space to hdc at once.
// The tests destroy the space before they close the context.
HPS PagePs(HDC hdc) {
    SIZEL sizl{0, 0};
    return GpiCreatePS(Hab(), hdc, &sizl, PU_ARBITRARY | GPIT_MICRO | GPIA_ASSOC);
}

// A 2 x 2 one-bit picture drawn at the lower left of the page.
LONG DrawSmallPicture(HPS hps) {
    // The colour table has to follow the header directly, and a one-bit picture needs two entries.
    // Entry 0 stays black from the zero initialisation.
    struct {
        BITMAPINFOHEADER2 hdr;
        RGB2 argb[2];
    } info{};
    info.hdr.cbFix = sizeof info.hdr;
    info.hdr.cx = info.hdr.cy = 2;
    info.hdr.cPlanes = info.hdr.cBitCount = 1;
    info.argb[1] = RGB2{255, 255, 255, 0};
    // Rows are padded to 4 bytes and the bottom one comes first. The top two bits are the pixels:
    // 0x40 gives 0, 1 and 0x80 gives 1, 0, a checkerboard.
    const BYTE abBits[8] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    // The target corners are inclusive and the source corners exclusive, so (0,0)-(1,1) and
    // (0,0)-(2,2) both mean 2 x 2 and nothing is scaled.
    const POINTL aptl[4] = {{0, 0}, {1, 1}, {0, 0}, {2, 2}};
    return GpiDrawBits(hps, abBits, reinterpret_cast<BITMAPINFO2*>(&info), 4, aptl, ROP_NOTSRCCOPY, BBO_IGNORE);
}

TEST(QueuedDevice, PageAndCapabilitiesAreTheQueues) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    pm::PageGeometry page;
    ASSERT_EQ(pm::QueryQueuePage(kPdfQueue, &page), 0u);
    OpenData data(kPdfQueue, "capabilities");
    HDC hdc = data.Open();
    ASSERT_NE(hdc, 0u);
    LONG alCaps[CAPS_COUNT] = {};
    ASSERT_TRUE(DevQueryCaps(hdc, 0, CAPS_COUNT, alCaps));
    EXPECT_EQ(alCaps[CAPS_WIDTH], page.cxPels());
    EXPECT_EQ(alCaps[CAPS_HEIGHT], page.cyPels());
    // The capability is in pels per metre, rounded to the nearest: 300 dpi, for example, gives 300
    // / 0.0254 = 11811.02, so 11811.
    EXPECT_EQ(alCaps[CAPS_HORIZONTAL_RESOLUTION], static_cast<LONG>(page.dpi / 0.0254 + 0.5));
    EXPECT_EQ(alCaps[CAPS_TECHNOLOGY], CAPS_TECH_RASTER_PRINTER);
    HPS hps = PagePs(hdc);
    SIZEL sizl{};
    GpiQueryPS(hps, &sizl);
    EXPECT_EQ(sizl.cx, page.cxPels()) << "the default page is the device's pels";
    EXPECT_EQ(sizl.cy, page.cyPels());
    POINTL ptl{123, 456};
    ASSERT_TRUE(GpiConvert(hps, CVTC_PAGE, CVTC_DEVICE, 1, &ptl));
    EXPECT_EQ(ptl.x, 123);
    EXPECT_EQ(ptl.y, 456);
    GpiDestroyPS(hps);
    EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
}

TEST(QueuedDevice, OpenDataIsChecked) {
    OpenData noQueue("", "x"), badType(kPdfQueue, "x");
    // Takes effect although dop is already filled in, because dop holds a pointer to this buffer.
    std::strcpy(badType.szType, "PM_Q_FOO");
    EXPECT_EQ(noQueue.Open(), 0u);
    EXPECT_EQ(LastError(), PMERR_SPL_INV_DEVOPENDATA);
    EXPECT_EQ(badType.Open(), 0u);
    EXPECT_EQ(LastError(), PMERR_SPL_INV_DEVOPENDATA);
    EXPECT_EQ(badType.Open(0), 0u) << "no fields at all";
    EXPECT_EQ(LastError(), PMERR_SPL_INV_DEVOPENDATA);
}

TEST(QueuedDevice, OnlyAnEndedDocumentBecomesAJob) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    const std::string tag = std::to_string(getpid());
    OpenData data(kPdfQueue, "device comment " + tag);
    // Drawing and ending need a started document.
    HDC hdc = data.Open();
    HPS hps = PagePs(hdc);
    EXPECT_EQ(DrawSmallPicture(hps), GPI_ERROR);
    EXPECT_EQ(LastError(), PMERR_SPL_NO_DOCUMENT);
    EXPECT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);
    EXPECT_EQ(LastError(), PMERR_SPL_NO_DOCUMENT);
    // A document that is not ended is dropped with the device context.
    ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
    EXPECT_EQ(DrawSmallPicture(hps), GPI_OK);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
    // An id of 0 means that no job with this title was found.
    EXPECT_EQ(NewestJob(data.szComment).id, 0);
    // An ended one is a job with the comment as title, or the document name STARTDOC gives.
    for (const std::string& name : {std::string(), "device document " + tag}) {
        hdc = data.Open();
        hps = PagePs(hdc);
        ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, LONG(name.size()), reinterpret_cast<PBYTE>(const_cast<char*>(name.data())),
                            nullptr, nullptr),
                  DEV_OK);
        EXPECT_EQ(DrawSmallPicture(hps), GPI_OK);
        USHORT usJob = 0;
        // Tells ENDDOC how much room there is for the job id it returns.
        LONG lOut = sizeof usJob;
        ASSERT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, &lOut, reinterpret_cast<PBYTE>(&usJob)), DEV_OK);
        GpiDestroyPS(hps);
        DevCloseDC(hdc);
        const JobInfo job = NewestJob(name.empty() ? data.szComment : name);
        EXPECT_EQ(job.id, usJob) << name;
        EXPECT_EQ(WaitForJob(job.title, job.id), IPP_JSTATE_COMPLETED) << name;
        // The output is removed only after the wait above, when the job has finished writing it.
        std::remove(PdfOfJob(job.id).c_str());
    }
}

// A document whose making fails part way prints nothing, whether it failed before the job was
// made or while it was being sent; the caller learns that the job was not taken.
TEST(QueuedDevice, ADocumentThatFailsPartWayPrintsNothing) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    // The first size fits in a single write; the second takes 74, namely 73 of 4096 bytes and a
    // last one of 992.
    for (size_t cbBeforeFailing : {size_t{100}, size_t{300000}}) {
        SCOPED_TRACE(cbBeforeFailing);
        const std::string title = "failing document " + std::to_string(getpid()) + " " + std::to_string(cbBeforeFailing);
        const std::vector<uint8_t> bytes(cbBeforeFailing, '%');
        const auto write = [&](pm::DocumentSink& sink) {
            for (size_t i = 0; i < bytes.size(); i += 4096)
                if (!sink.Write(bytes.data() + i, std::min<size_t>(4096, bytes.size() - i))) return false;
            // Reports failure even after the sink has taken every byte, so the document fails at
            // its very end.
            return false;
        };
        int job = 0;
        EXPECT_EQ(pm::SubmitDocument(kPdfQueue, title, true, write, &job), PMERR_SPL_JOB_NOT_ACCEPTED);
        EXPECT_EQ(job, 0);
        const JobInfo made = NewestJob(title);
        // The server may or may not have created a job by the time of the failure. Both are
        // accepted, as long as an existing job does not complete.
        if (made.id != 0) {
            EXPECT_NE(WaitForJob(title, made.id), IPP_JSTATE_COMPLETED);
        }
        EXPECT_TRUE(PdfOfJob(made.id).empty());
    }
}
}  // namespace
