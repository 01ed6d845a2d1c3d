// One zlib stream made of bands compressed on several threads: each band is a run of raw
// deflate blocks that ends on a byte boundary (a sync flush) and refers to nothing before it,
// so that the bands join into one stream that any inflater reads; the checksum (zlib's) is
// combined from the bands' own. The deflating is ISA-L's: on a 256-colour picture it is 3.5
// times as fast as zlib's fastest level for 4 % more bytes, and a print job's page is big.
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/pm/printer_pdf.h"

namespace pm {

namespace {
// Uncompressed bytes per band: enough bands for every thread, but none so small that its
// start-up costs much beside its own bytes.
constexpr size_t kMinBandBytes = size_t{1} << 16, kMaxBandBytes = size_t{1} << 18;
constexpr unsigned kMaxThreads = 8;
constexpr int kLevel = 2;   // as fast as level 1 and 3 % smaller on dithered pictures
constexpr uint32_t kLevelBufferBytes = ISAL_DEF_LVL2_DEFAULT;

struct Band {
    size_t firstRow = 0, cRows = 0;
    std::unique_ptr<uint8_t[]> out;
    size_t cbOut = 0;
    uLong adler = 1;
    bool done = false, ok = false;
};

struct Bands {
    size_t cRows, cbRow;
    const RowFiller& fillRow;
    std::vector<Band> bands;
    std::atomic<size_t> next{0};
    std::atomic<bool> abandoned{false};
    std::mutex lock;
    std::condition_variable ready;
};

// Raw deflate of the band's rows. Neither buffer needs clearing: every byte is written before
// it is read.
bool CompressBand(const Bands& all, Band& band, bool last) {
    const size_t cbBand = band.cRows * all.cbRow;
    const auto in = std::make_unique_for_overwrite<uint8_t[]>(cbBand);
    for (size_t i = 0; i < band.cRows; ++i) all.fillRow(band.firstRow + i, in.get() + i * all.cbRow);
    band.adler = adler32_z(1, in.get(), cbBand);

    const auto z = std::make_unique<isal_zstream>();
    const auto levelBuffer = std::make_unique_for_overwrite<uint8_t[]>(kLevelBufferBytes);
    isal_deflate_init(z.get());
    z->level = kLevel;
    z->level_buf = levelBuffer.get();
    z->level_buf_size = kLevelBufferBytes;
    z->gzip_flag = IGZIP_DEFLATE;
    z->flush = SYNC_FLUSH;
    z->end_of_stream = last ? 1 : 0;
    // Stored blocks bound what incompressible rows can grow to.
    const size_t cbBound = cbBand + cbBand / 8 + 1024;
    band.out = std::make_unique_for_overwrite<uint8_t[]>(cbBound);
    z->next_in = in.get();
    z->avail_in = static_cast<uint32_t>(cbBand);
    z->next_out = band.out.get();
    z->avail_out = static_cast<uint32_t>(cbBound);
    const bool ok = isal_deflate(z.get()) == COMP_OK && z->avail_in == 0 && (!last || z->internal_state.state == ZSTATE_END);
    band.cbOut = z->total_out;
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
        if (!band.ok || !out.Write(band.out.get(), band.cbOut)) return false;
        *pAdler = adler32_combine(*pAdler, band.adler, static_cast<z_off_t>(band.cRows * all.cbRow));
        band.out.reset();
    }
    return true;
}
}  // namespace

bool DeflateRows(size_t cRows, size_t cbRow, const RowFiller& fillRow, DocumentSink& out) {
    static const uint8_t kHeader[2] = {0x78, 0x01};   // deflate, 32 KiB window, fastest level
    if (!out.Write(kHeader, sizeof kHeader)) return false;
    Bands all{cRows, cbRow, fillRow, {}, {}, {}, {}, {}};
    const unsigned cThreads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxThreads);
    const size_t cbBand = std::clamp(cRows * cbRow / cThreads, kMinBandBytes, kMaxBandBytes);
    // The first band is a small one, so that the first bytes go out soon.
    const auto rowsIn = [cbRow](size_t cb) { return std::max<size_t>(1, cb / std::max<size_t>(1, cbRow)); };
    for (size_t row = 0; row < cRows || all.bands.empty();) {
        Band band;
        band.firstRow = row;
        band.cRows = std::min(rowsIn(row == 0 ? kMinBandBytes : cbBand), cRows - row);
        row += band.cRows;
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
