// One zlib stream made of bands compressed on several threads: each band is a run of raw
// deflate blocks that ends on a byte boundary (a sync flush), primed with the 32 KiB before it
// as dictionary, so that the bands join into one stream that any inflater reads; the checksum
// is combined from the bands' own.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/pm/printer_pdf.h"

namespace pm {

namespace {
// Uncompressed bytes per band: enough bands for every thread, but none so small that priming
// it with its dictionary costs much beside its own bytes.
constexpr size_t kMinBandBytes = size_t{1} << 16, kMaxBandBytes = size_t{1} << 18;
constexpr size_t kWindow = 32768;                 // the deflate window: the dictionary's size
constexpr unsigned kMaxThreads = 8;
constexpr int kLevel = 1;                         // the fastest level: pictures are big

struct Band {
    size_t firstRow = 0, cRows = 0;
    std::vector<uint8_t> out;
    uLong adler = 1;
    bool done = false, ok = false;
};

struct Bands {
    size_t cRows, cbRow;
    const RowFiller& fillRow;
    int strategy;
    std::vector<Band> bands;
    std::atomic<size_t> next{0};
    std::atomic<bool> abandoned{false};
    std::mutex lock;
    std::condition_variable ready;
};

// Raw deflate of the band's rows, with the rows just before it as dictionary.
bool CompressBand(const Bands& all, Band& band, bool last) {
    const size_t cbRow = all.cbRow;
    const size_t cDictRows = std::min(band.firstRow, (kWindow + cbRow - 1) / cbRow);
    std::vector<uint8_t> in((cDictRows + band.cRows) * cbRow);
    for (size_t i = 0; i < cDictRows + band.cRows; ++i) all.fillRow(band.firstRow - cDictRows + i, in.data() + i * cbRow);
    const size_t cbDict = std::min(kWindow, cDictRows * cbRow);
    uint8_t* pbBand = in.data() + cDictRows * cbRow;
    const size_t cbBand = band.cRows * cbRow;
    band.adler = adler32_z(1, pbBand, cbBand);

    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, all.strategy) != Z_OK) return false;
    bool ok = cbDict == 0 || deflateSetDictionary(&z, pbBand - cbDict, static_cast<uInt>(cbDict)) == Z_OK;
    band.out.resize(deflateBound(&z, cbBand) + 64);
    z.next_in = pbBand;
    z.avail_in = static_cast<uInt>(cbBand);
    z.next_out = band.out.data();
    z.avail_out = static_cast<uInt>(band.out.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    ok = ok && deflate(&z, flush) == (last ? Z_STREAM_END : Z_OK) && z.avail_in == 0;
    band.out.resize(z.total_out);
    deflateEnd(&z);
    return ok;
}

void CompressBands(Bands* all) {
    for (;;) {
        const size_t i = all->next++;
        if (i >= all->bands.size() || all->abandoned) return;
        Band& band = all->bands[i];
        const bool ok = CompressBand(*all, band, i + 1 == all->bands.size());
        std::lock_guard<std::mutex> guard(all->lock);
        band.ok = ok;
        band.done = true;
        all->ready.notify_all();
    }
}

// Hands the bands to out in order as they are done; false at the first failure.
bool SendBands(Bands& all, DocumentSink& out, uLong* pAdler) {
    for (Band& band : all.bands) {
        std::unique_lock<std::mutex> guard(all.lock);
        all.ready.wait(guard, [&] { return band.done; });
        guard.unlock();
        if (!band.ok || !out.Write(band.out.data(), band.out.size())) return false;
        *pAdler = adler32_combine(*pAdler, band.adler, static_cast<z_off_t>(band.cRows * all.cbRow));
        std::vector<uint8_t>().swap(band.out);
    }
    return true;
}
}  // namespace

bool DeflateRows(size_t cRows, size_t cbRow, const RowFiller& fillRow, Matching matching, DocumentSink& out) {
    static const uint8_t kHeader[2] = {0x78, 0x01};   // deflate, 32 KiB window, fastest level
    if (!out.Write(kHeader, sizeof kHeader)) return false;
    Bands all{cRows, cbRow, fillRow, matching == Matching::kRuns ? Z_RLE : Z_DEFAULT_STRATEGY, {}, {}, {}, {}, {}};
    const unsigned cThreads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    const size_t cbBand = std::clamp(cRows * cbRow / cThreads, kMinBandBytes, kMaxBandBytes);
    const size_t cRowsPerBand = std::max<size_t>(1, cbBand / std::max<size_t>(1, cbRow));
    for (size_t row = 0; row < cRows || all.bands.empty(); row += cRowsPerBand) {
        Band band;
        band.firstRow = row;
        band.cRows = std::min(cRowsPerBand, cRows - row);
        all.bands.push_back(std::move(band));
    }
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::min<size_t>(cThreads, all.bands.size()); ++i) threads.emplace_back(CompressBands, &all);
    uLong adler = 1;
    const bool ok = SendBands(all, out, &adler);
    all.abandoned = !ok;
    for (std::thread& t : threads) t.join();
    const uint8_t trailer[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                                static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
    return ok && out.Write(trailer, sizeof trailer);
}

}  // namespace pm
