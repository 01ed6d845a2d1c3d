// Where the time of a print job goes, stage by stage, for the big picture that print_bench
// prints: the queue list, the queue's page, the black-and-white picture, the page document of
// each job (compressed into memory), and the print server taking a ready document. Medians of
// the rounds, with the spread (lowest and highest).
//   print_stages <picture> [queue] [rounds]
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/print/session.h"
#include "imagelib/morlane2.h"
#include "imagelib/print.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"
#include "platform/pm/printer_pdf.h"
#include "platform/pm/spool.h"

namespace {
using Clock = std::chrono::steady_clock;

// One line of the report: run is timed once a round, and ms collects one time for each round.
struct Stage {
    std::string name;
    std::function<int()> run;   // a job it left on the queue, or 0
    std::vector<double> ms;
};

// Waits (untimed) until the print server is done with the job, so that every stage meets an
// idle server.
void WaitUntilDone(const std::string& queue, int job) {
    const auto end = Clock::now() + std::chrono::seconds(120);
    // A job of 0 means that the stage left nothing on the queue, and the function returns at once.
    // Otherwise it polls until the job is gone or 120 seconds have passed.
    while (job != 0 && Clock::now() < end) {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        // The server was asked for active jobs only, so a job missing from the list is finished. A
        // negative count, which reports a failed query, becomes an empty range and ends the wait
        // too.
        const bool active = std::any_of(jobs, jobs + std::max(n, 0), [&](const cups_job_t& j) { return j.id == job; });
        cupsFreeJobs(n, jobs);
        if (!active) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void Report(const Stage& s) {
    // Sorts a copy, so the stage keeps its times in the order of the rounds. The median is the
    // middle element, v[4] of 9; for an even count it is the upper of the two middle ones.
    std::vector<double> v = s.ms;
    std::sort(v.begin(), v.end());
    std::printf("%-36s %8.1f ms  (%.1f .. %.1f)\n", s.name.c_str(), v[v.size() / 2], v.front(), v.back());
}

// The picture as the colour job hands it to the page: its indices with its palette.
QImage IndexedImage(const BITMAPDATAHEADER* pbmd) {
    const int cx = static_cast<int>(pbmd->bmp2.cx), cy = static_cast<int>(pbmd->bmp2.cy);
    QImage image(cx, cy, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (ULONG i = 0; i < 256; ++i)
        table.append(qRgb(pbmd->argbColor[i].bRed, pbmd->argbColor[i].bGreen, pbmd->argbColor[i].bBlue));
    image.setColorTable(table);
    // Rows in the block are padded to multiples of 4 bytes: a width of 5 takes 8 bytes, a width of
    // 4000 stays at 4000.
    const size_t cbRow = (static_cast<size_t>(cx) + 3) & ~size_t{3};
    const BYTE* pb = reinterpret_cast<const BYTE*>(pbmd) + BITMAPDATA_HEADER_SIZE;
    // The block starts with the bottom row and QImage with the top one, so row 0 goes to line cy -
    // 1. Just cx bytes are copied, since the padding is no part of the picture.
    for (int y = 0; y < cy; ++y) std::copy_n(pb + cbRow * static_cast<size_t>(y), cx, image.scanLine(cy - 1 - y));
    return image;
}

// The black-and-white picture as the page keeps it: 1 bits white, with the table black, white.
QImage MonoImage(const BITMAPDATAHEADER* pbmdMono) {
    const int cx = static_cast<int>(pbmdMono->bmp2.cx), cy = static_cast<int>(pbmdMono->bmp2.cy);
    QImage image(cx, cy, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // One bit a pel, rounded up to whole 32-bit words: 33 pels take 8 bytes. QImage aligns its own
    // lines the same way, so bytesPerLine() below equals cbRow and whole rows can be copied.
    const size_t cbRow = (static_cast<size_t>(cx) + 31) / 32 * 4;
    const BYTE* pb = reinterpret_cast<const BYTE*>(pbmdMono) + BITMAPDATA_HEADER_SIZE;
    for (int y = 0; y < cy; ++y)
        std::copy_n(pb + cbRow * static_cast<size_t>(y), image.bytesPerLine(), image.scanLine(cy - 1 - y));
    return image;
}

// Takes everything and reports success, so that the writer runs to its end and the document stages
// measure no storing of the result.
struct NullSink : pm::DocumentSink {
    bool Write(const void*, size_t) override { return true; }
};

// Builds the page in memory with the picture stretched over its full area. The submit stages send
// these bytes, so making the document is not part of their time.
std::vector<uint8_t> Document(const pm::PageGeometry& page, const QImage& image) {
    pm::MemorySink sink;
    pm::WritePdfPage(page, {pm::PagePicture{image, RECTL{0, 0, page.cxPels(), page.cyPels()}}}, sink);
    return sink.bytes;
}

// Returns the job's number for WaitUntilDone. It starts at 0, so if no number is filled in there
// is nothing to wait for.
int Submit(const std::string& queue, const std::vector<uint8_t>& document, bool color) {
    int job = 0;
    const auto write = [&](pm::DocumentSink& sink) { return sink.Write(document.data(), document.size()); };
    if (pm::SubmitDocument(queue, "bench stages", color, write, &job) != 0) std::fprintf(stderr, "job not taken\n");
    return job;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: print_stages <picture> [queue] [rounds]\n");
        return 2;
    }
    const std::string queue = argc > 2 ? argv[2] : "PDF";
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
    BenchSession session(argv[1]);
    if (session.pbmd == nullptr) return 1;
    const HAB hab = session.hab;
    const PBITMAPDATAHEADER pbmd = session.pbmd;
    pm::PageGeometry page;
    // The page's size in pels fixes both the black-and-white picture and the documents below, so
    // nothing can be prepared without the queue.
    if (pm::QueryQueuePage(queue, &page) != 0) {
        std::fprintf(stderr, "no queue %s\n", queue.c_str());
        return 1;
    }
    // The black-and-white job of print_bench: area 100, border 0, full resolution.
    const RECTL rcl = PlacePicture(page.cxPels(), page.cyPels(), pbmd->bmp2.cx, pbmd->bmp2.cy, 0, 100);
    const SIZEL sizl = MonoPictureSize({rcl.xLeft, rcl.yBottom}, {rcl.xRight, rcl.yTop}, 2);
    PBITMAPDATAHEADER pbmdMono = nullptr;
    MakeMonoPicture(pbmd, sizl.cx, sizl.cy, 30, 59, 11, 50, TRUE, &pbmdMono);
    // Converted once, outside the timing. The stages hold these images and documents by reference,
    // so they must stay alive until the last round.
    const QImage colour = IndexedImage(pbmd), mono = MonoImage(pbmdMono);
    const std::vector<uint8_t> colourPdf = Document(page, colour), monoPdf = Document(page, mono);
    std::printf("page %ld x %ld pels at %ld dpi; black and white %ld x %ld; documents: colour %zu KiB, "
                "black and white %zu KiB\n",
                (long)page.cxPels(), (long)page.cyPels(), (long)page.dpi, (long)sizl.cx, (long)sizl.cy,
                colourPdf.size() / 1024, monoPdf.size() / 1024);
    NullSink null;
    // The stages run in this order in every round. Those written as "call, 0" drop the call's
    // result and return 0, as they leave no job behind.
    std::vector<Stage> stages = {
        {"queue list (rebuilt)", [] { return PrfRefreshPrintQueues(), 0; }, {}},
        {"queue page (attributes)", [&] {
             pm::PageGeometry p;
             return pm::QueryQueuePage(queue, &p), 0;
         }, {}},
        {"colour bitmap (memory device)", [&] {
             // The device, the space and the bitmap are made anew each round, so their release
             // counts as well as their creation.
             HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
             SIZEL sizlPs{0, 0};
             HPS hps = GpiCreatePS(hab, hdc, &sizlPs, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
             // The palette follows the header in the block, so the header's address also serves as
             // that of the bitmap info with its colour table.
             const auto* pbmi = reinterpret_cast<const BITMAPINFO2*>(&pbmd->bmp2);
             HBITMAP hbm = GpiCreateBitmap(hps, &pbmd->bmp2, CBM_INIT,
                                           reinterpret_cast<const BYTE*>(pbmd) + BITMAPDATA_HEADER_SIZE, pbmi);
             // The bitmap was never selected into the space, so it can be deleted without
             // deselecting it first.
             GpiDeleteBitmap(hbm);
             GpiDestroyPS(hps);
             DevCloseDC(hdc);
             return 0;
         }, {}},
        {"black-and-white picture", [&] {
             PBITMAPDATAHEADER p = nullptr;
             // The picture is freed inside the stage, or every round would leave one behind; its
             // release is thus part of the time.
             if (MakeMonoPicture(pbmd, sizl.cx, sizl.cy, 30, 59, 11, 50, TRUE, &p) == 0) DosFreeMem(p);
             return 0;
         }, {}},
        {"colour document (compressed)", [&] {
             return pm::WritePdfPage(page, {pm::PagePicture{colour, RECTL{0, 0, 1, 1}}}, null), 0;
         }, {}},
        {"black-and-white document", [&] {
             return pm::WritePdfPage(page, {pm::PagePicture{mono, RECTL{0, 0, 1, 1}}}, null), 0;
         }, {}},
        {"server takes the colour document", [&] { return Submit(queue, colourPdf, true); }, {}},
        {"server takes the b/w document", [&] { return Submit(queue, monoPdf, false); }, {}},
    };
    // Going through all stages in each round, rather than repeating one stage, spreads a slow
    // spell of the machine over them instead of charging it to one.
    for (int i = 0; i < rounds; ++i)
        for (Stage& s : stages) {
            const auto start = Clock::now();
            const int job = s.run();
            // The clock is read before the wait, so a submit stage counts the hand-over of the
            // document and not the server's work on it.
            s.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            WaitUntilDone(queue, job);
        }
    for (const Stage& s : stages) Report(s);
    // The colour picture is not freed here, as it came with the session.
    DosFreeMem(pbmdMono);
    return 0;
}
