// Whole print jobs on the run's print server: what its cups-pdf queue prints, rasterised with
// pdftoppm, against the placement and pixels the job asked for; and the failures a user meets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>

#include "imagelib/print.h"
#include "platform/pm/printer.h"
#include "platform/pm/spool.h"
#include "runtime/runtime.h"
#include "tests/print/pictures.h"
#include "tests/print/raster.h"
#include "tests/print/server.h"
#include "utility/morlane1.h"

namespace {
constexpr char kTitle[] = "Lumivane - Print";

struct PrintOptions {
    BYTE bResolution = 2;
    LONG lBorder = 5, lArea = 50, lRed = 30, lGreen = 59, lBlue = 11, lBrightness = 50;
    BOOL fSharpen = TRUE, fColor = TRUE;
};

LONG Print(PBITMAPDATAHEADER pbmd, const char* pszQueue, const std::string& title, const PrintOptions& o) {
    return PRINTBITMAP(WinQueryAnchorBlock(HWND_DESKTOP), pbmd, pszQueue, title.c_str(), o.bResolution, o.lBorder,
                       o.lArea, o.lRed, o.lGreen, o.lBlue, o.lBrightness, o.fSharpen, o.fColor);
}

ERRORID ErrorAfterFailure() {
    PERRINFO pei = WinGetErrorInfo(WinQueryAnchorBlock(HWND_DESKTOP));
    const ERRORID id = pei ? ERRORIDERROR(pei->idError) : 0;
    WinFreeErrorInfo(pei);
    return id;
}

pm::PageGeometry PdfQueuePage() {
    pm::PageGeometry page;
    EXPECT_EQ(pm::QueryQueuePage(kPdfQueue, &page), 0u);
    return page;
}

// Device pels (origin lower left of the printable area) on the page raster at scale raster
// pixels a pel; the raster may be a part of the page, beginning at origin.
struct PageRaster {
    pm::PageGeometry page;
    double scale;
    QPoint origin;
    QImage image;

    QPointF OnPage(double x, double y) const {
        const double pxPerHmm = page.dpi * scale / 2540.0;
        return QPointF(page.left * pxPerHmm + x * scale, (page.cyPaper - page.bottom) * pxPerHmm - y * scale);
    }
    // The part of the page raster around the rectangle, with a margin of pels.
    QRect Around(const RECTL& r, LONG margin) const {
        const QPointF a = OnPage(r.xLeft - margin, r.yTop + margin), b = OnPage(r.xRight + margin, r.yBottom - margin);
        return QRect(QPoint(int(a.x()), int(a.y())), QPoint(int(b.x()), int(b.y())));
    }
    bool Has(double x, double y) const {
        const QPointF p = OnPage(x, y) - origin;
        return p.x() >= 0 && p.y() >= 0 && p.x() < image.width() && p.y() < image.height();
    }
    QRgb Pixel(double x, double y) const {
        const QPointF p = OnPage(x, y) - origin;
        return image.pixel(int(p.x()), int(p.y())) | 0xFF000000;
    }
};

// Prints, waits for the queue's PDF and rasterises the part of the page around the rectangle;
// the job title is unique to the test.
PageRaster PrintAndRasterise(PBITMAPDATAHEADER pbmd, const std::string& title, const PrintOptions& o, double scale,
                             const RECTL& around, std::string* pTitleSeen = nullptr) {
    PageRaster raster{PdfQueuePage(), scale, {}, {}};
    const int before = NewestJob(title).id;
    EXPECT_EQ(Print(pbmd, kPdfQueue, title, o), 0);
    const JobInfo job = NewestJob(title);
    EXPECT_GT(job.id, before) << "the job reached the queue";
    if (pTitleSeen) *pTitleSeen = job.title;
    EXPECT_EQ(WaitForJob(title, job.id), IPP_JSTATE_COMPLETED);
    const std::string pdf = PdfOfJob(job.id);
    EXPECT_FALSE(pdf.empty()) << "no PDF in " << PdfFolder() << " for job " << job.id;
    const QRect crop = raster.Around(around, 8);
    raster.origin = crop.topLeft();
    if (!pdf.empty()) raster.image = RasterisePdf(pdf, int(raster.page.dpi * scale), crop);
    std::remove(pdf.c_str());
    return raster;
}

// Paper white all round the rectangle beyond a tolerance of two pels at its edges.
int NonWhiteAround(const PageRaster& raster, const RECTL& r) {
    int c = 0;
    for (LONG y = r.yBottom - 8; y < r.yTop + 8; ++y)
        for (LONG x = r.xLeft - 8; x < r.xRight + 8; ++x) {
            const bool near = x >= r.xLeft - 2 && x < r.xRight + 2 && y >= r.yBottom - 2 && y < r.yTop + 2;
            if (!near && raster.Has(x + 0.5, y + 0.5) && raster.Pixel(x + 0.5, y + 0.5) != 0xFFFFFFFF) ++c;
        }
    return c;
}

TEST(PrintJob, ColourPictureIsPlacedWithItsOwnColours) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    PBITMAPDATAHEADER pbmd = MakeColourfulPicture(60, 40);
    const PrintOptions o;   // area 50, border 5
    const pm::PageGeometry page = PdfQueuePage();
    // The printer scales the picture onto the placement, whose upper right pel is inside.
    RECTL r = PlacePicture(page.cxPels(), page.cyPels(), 60, 40, o.lBorder, o.lArea);
    r.xRight += 1;
    r.yTop += 1;
    // The comment is the job's title; the process number keeps other runs' jobs apart.
    const std::string title = std::string(kTitle) + " " + std::to_string(getpid());
    std::string titleSeen;
    const PageRaster raster = PrintAndRasterise(pbmd, title, o, 1.0, r, &titleSeen);
    ASSERT_FALSE(raster.image.isNull());
    EXPECT_EQ(titleSeen, title);
    const double w = double(r.xRight - r.xLeft) / 60, h = double(r.yTop - r.yBottom) / 40;
    int cWrong = 0;
    for (ULONG y = 0; y < 40; ++y)
        for (ULONG x = 0; x < 60; ++x) {
            const RGB2 rgb = pbmd->argbColor[BlockPixels(pbmd)[y * Stride(60) + x]];
            const QRgb want = qRgb(rgb.bRed, rgb.bGreen, rgb.bBlue);
            const QRgb seen = raster.Pixel(r.xLeft + (x + 0.5) * w, r.yBottom + (y + 0.5) * h);
            if (seen != want && ++cWrong <= 5) ADD_FAILURE() << x << "," << y << std::hex << ": " << seen << " not " << want;
        }
    EXPECT_EQ(cWrong, 0);
    EXPECT_EQ(NonWhiteAround(raster, r), 0);
    DosFreeMem(pbmd);
}

// A black-and-white job prints what the dithered conversion makes for the same options.
TEST(PrintJob, BlackAndWhitePictureIsTheDitheredConversion) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    const pm::PageGeometry page = PdfQueuePage();
    for (BYTE bResolution : {BYTE(2), BYTE(0)}) {
        PBITMAPDATAHEADER pbmd = MakeColourfulPicture(50, 40);
        PrintOptions o;
        o.fColor = FALSE;
        o.bResolution = bResolution;
        o.lArea = 15;
        o.lBorder = 0;
        const RECTL r = PlacePicture(page.cxPels(), page.cyPels(), 50, 40, o.lBorder, o.lArea);
        const std::string title = "Lumivane mono " + std::to_string(bResolution) + " " + std::to_string(getpid());
        // Four raster pixels a pel: pdftoppm smooths pictures it enlarges less than four times.
        const PageRaster raster = PrintAndRasterise(pbmd, title, o, 4.0, r);
        ASSERT_FALSE(raster.image.isNull());
        const SIZEL mono = MonoPictureSize(POINTL{r.xLeft, r.yBottom}, POINTL{r.xRight, r.yTop}, bResolution);
        PBITMAPDATAHEADER pbmdExpected = nullptr;
        ASSERT_EQ(RESIZEBITMAP(pbmd, &pbmdExpected, mono.cx, mono.cy), 0);
        CONVERTBITMAP(pbmdExpected, CONV_MONO_DITHER, nullptr);
        const double w = double(r.xRight - r.xLeft) / mono.cx, h = double(r.yTop - r.yBottom) / mono.cy;
        int cWrong = 0;
        for (LONG y = 0; y < mono.cy; ++y)
            for (LONG x = 0; x < mono.cx; ++x) {
                const BYTE light = BlockPixels(pbmdExpected)[y * Stride(mono.cx) + x];
                const QRgb want = light ? 0xFFFFFFFF : 0xFF000000;
                if (raster.Pixel(r.xLeft + (x + 0.5) * w, r.yBottom + (y + 0.5) * h) != want && ++cWrong <= 5)
                    ADD_FAILURE() << "resolution " << int(bResolution) << " pel " << x << "," << y;
            }
        EXPECT_EQ(cWrong, 0) << "resolution " << int(bResolution) << ", " << mono.cx << " x " << mono.cy;
        EXPECT_EQ(NonWhiteAround(raster, r), 0);
        DosFreeMem(pbmdExpected);
        DosFreeMem(pbmd);
    }
}

struct Failure {
    LONG rc;
    ERRORID err;
    double seconds;
};

Failure PrintAndFail(const char* pszQueue) {
    PBITMAPDATAHEADER pbmd = MakeColourfulPicture(16, 16);
    const auto start = std::chrono::steady_clock::now();
    Failure f;
    f.rc = Print(pbmd, pszQueue, kTitle, PrintOptions());
    f.err = ErrorAfterFailure();
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DosFreeMem(pbmd);
    return f;
}

TEST(PrintJob, UnknownQueueFailsWithItsReason) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    const Failure f = PrintAndFail("NOSUCHQ");
    EXPECT_EQ(f.rc, ERR_PMCALL);
    EXPECT_EQ(f.err, PMERR_SPL_QUEUE_NOT_FOUND);
    EXPECT_LT(f.seconds, 5.0);
}

TEST(PrintJob, QueueRemovedAfterTheDialogFailsWithItsReason) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    if (!ServerIsTheRunsOwn()) GTEST_SKIP() << "queues are added only on the run's own print server, not the machine's";
    const std::string name = "GONE" + std::to_string(getpid() % 100000);
    ScratchQueue queue(name);
    ASSERT_TRUE(queue.Made());
    // The dialog listed the queue: the system profile knows it and has its driver data.
    PrfRefreshPrintQueues();
    PDRIVDATA pdd = nullptr;
    ASSERT_TRUE(GETPRINTQUEUEDETAILS(name.c_str(), nullptr, nullptr, &pdd));
    RTFREE(pdd);
    queue.Remove();
    const Failure f = PrintAndFail(name.c_str());
    EXPECT_EQ(f.rc, ERR_PMCALL);
    EXPECT_EQ(f.err, PMERR_SPL_QUEUE_NOT_FOUND);
    EXPECT_LT(f.seconds, 5.0);
}

// The print server as this thread sees it until the object goes: one that stopped leaves a
// socket that nobody answers; one that is stuck takes the connection and never answers.
class BrokenServer {
public:
    enum Kind { kStopped, kStuck };
    explicit BrokenServer(Kind kind) : path_(testing::TempDir() + "broken-cups.sock") {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
        unlink(path_.c_str());
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        if (kind == kStuck) {
            listen(fd_, 16);
        } else {
            close(fd_);
            fd_ = -1;
        }
        cupsSetServer(path_.c_str());
    }
    ~BrokenServer() {
        cupsSetServer(nullptr);
        if (fd_ >= 0) close(fd_);
        unlink(path_.c_str());
        PrfRefreshPrintQueues();
    }

private:
    std::string path_;
    int fd_;
};

TEST(PrintJob, StoppedServerFailsWithItsReason) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    for (bool fProfileRebuilt : {false, true}) {
        PrfRefreshPrintQueues();   // the dialog listed the queues while the server ran
        BrokenServer stopped(BrokenServer::kStopped);
        if (fProfileRebuilt) PrfRefreshPrintQueues();
        const Failure f = PrintAndFail(kPdfQueue);
        EXPECT_EQ(f.rc, ERR_PMCALL) << fProfileRebuilt;
        EXPECT_EQ(f.err, PMERR_SPL_SERVER_NOT_AVAILABLE) << fProfileRebuilt;
        EXPECT_LT(f.seconds, 5.0) << fProfileRebuilt;
    }
}

TEST(PrintJob, StuckServerFailsInTime) {
    ASSERT_TRUE(ServerAnswers()) << "the test command starts a print server (CUPS_SERVER)";
    PrfRefreshPrintQueues();
    BrokenServer stuck(BrokenServer::kStuck);
    const Failure f = PrintAndFail(kPdfQueue);
    EXPECT_EQ(f.rc, ERR_PMCALL);
    EXPECT_EQ(f.err, PMERR_SPL_SERVER_NOT_AVAILABLE);
    EXPECT_LT(f.seconds, 2 * pm::kServerQuerySeconds + 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PrfRefreshPrintQueues(), TRUE) << "listing the queues gives up too";
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), pm::kServerQuerySeconds + 2);
}
}  // namespace
