// Painting through the window-system layer next to plain Qt in the same process: a 4000 x 3000
// device bitmap stretched to 1280 x 960 and blitted 1:1 into 1280 x 960, into a memory bitmap
// and into a window's repaint; and the pels that ten scroll steps of 8 pels repaint.
// Runs on Qt's offscreen platform unless DISPLAY names an X server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/pm/pm.h"

namespace {
constexpr LONG kSrcW = 4000, kSrcH = 3000, kDstW = 1280, kDstH = 960;

// Set by main before the benchmarks run; the presentation spaces and the window class are created
// with it.
HAB hab = 0;

QImage SourceImage() {
    QImage img(kSrcW, kSrcH, QImage::Format_RGB32);
    for (int y = 0; y < kSrcH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The low bytes of x, y and x ^ y give neighbouring pels different colours: the pel at
        // (300, 5) becomes (44, 5, 41).
        for (int x = 0; x < kSrcW; ++x) line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    return img;
}

// A memory presentation space with a bitmap of cx x cy selected, filled from pixels when given.
struct MemoryPs {
    HDC dc = 0;
    HPS ps = 0;
    HBITMAP hbm = 0;
    // With pixels the bitmap is 32-bit and initialised from them; without, it is an empty 24-bit
    // target.
    MemoryPs(LONG cx, LONG cy, const QImage* pixels) {
        dc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, 0);
        SIZEL size{0, 0};
        ps = GpiCreatePS(hab, dc, &size, PU_PELS | GPIA_ASSOC | GPIT_MICRO);
        BITMAPINFOHEADER2 h{};
        // 16 bytes reach just to the end of cBitCount, so the header is complete with the four
        // fields set below.
        h.cbFix = 16;
        h.cx = static_cast<ULONG>(cx);
        h.cy = static_cast<ULONG>(cy);
        h.cPlanes = 1;
        h.cBitCount = 32;
        if (pixels) {
            // 32-bit rows bottom-up, as the bitmap bits come.
            QImage flipped = pixels->mirrored(false, true);
            // A 32-bit bitmap has no colour table, so the short header also serves as the bitmap
            // info. The flipped copy lives only to the end of this block, so the bitmap must take
            // over its bits during this call.
            hbm = GpiCreateBitmap(ps, &h, CBM_INIT, flipped.constBits(), reinterpret_cast<const BITMAPINFO2*>(&h));
        } else {
            h.cBitCount = 24;
            hbm = GpiCreateBitmap(ps, &h, 0, nullptr, nullptr);
        }
        GpiSetBitmap(ps, hbm);
    }
    // Undoes the constructor in reverse: a bitmap still selected into a presentation space cannot
    // be deleted, and the space has to go before the device context it is associated with.
    ~MemoryPs() {
        GpiSetBitmap(ps, 0);
        GpiDeleteBitmap(hbm);
        GpiDestroyPS(ps);
        DevCloseDC(dc);
    }
};

// Built on the first call, which must come after main has set hab, and then shared by the memory
// and window benchmarks.
MemoryPs& Source() {
    static MemoryPs src(kSrcW, kSrcH, new QImage(SourceImage()));
    return src;
}

const QImage& QtSource() {
    static QImage img = SourceImage();
    return img;
}

// Target corners come first, then source corners, with y counted upwards from the bottom. Four
// points give both rectangles, here a reduction by 3.125 each way.
const POINTL kStretch[4] = {{0, 0}, {kDstW, kDstH}, {0, 0}, {kSrcW, kSrcH}};
// Three points leave out the source's far corner, so the copy keeps its size: the source part runs
// from (1000, 1000) to (2280, 1960).
const POINTL kOneToOne[3] = {{0, 0}, {kDstW, kDstH}, {1000, 1000}};

void BM_StretchLayer(benchmark::State& state) {
    MemoryPs dst(kDstW, kDstH, nullptr);
    for (auto _ : state) GpiBitBlt(dst.ps, Source().ps, 4, kStretch, ROP_SRCCOPY, BBO_IGNORE);
}
BENCHMARK(BM_StretchLayer)->Unit(benchmark::kMillisecond);

void BM_StretchQt(benchmark::State& state) {
    QImage dst(kDstW, kDstH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&dst);
        // Source mode replaces the target pels without blending, the counterpart of ROP_SRCCOPY.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(0, 0, kDstW, kDstH), QtSource(), QRectF(0, 0, kSrcW, kSrcH));
    }
}
BENCHMARK(BM_StretchQt)->Unit(benchmark::kMillisecond);

void BM_OneToOneLayer(benchmark::State& state) {
    MemoryPs dst(kDstW, kDstH, nullptr);
    for (auto _ : state) GpiBitBlt(dst.ps, Source().ps, 3, kOneToOne, ROP_SRCCOPY, BBO_IGNORE);
}
BENCHMARK(BM_OneToOneLayer)->Unit(benchmark::kMillisecond);

void BM_OneToOneQt(benchmark::State& state) {
    QImage dst(kDstW, kDstH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&dst);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Qt counts rows from the top, so the layer's source rows 1000 to 1960 from the bottom
        // start here at 3000 - 1000 - 960 = 1040. Both sides thus copy the same part of the
        // picture.
        p.drawImage(QPointF(0, 0), QtSource(), QRectF(1000, kSrcH - 1000 - kDstH, kDstW, kDstH));
    }
}
BENCHMARK(BM_OneToOneQt)->Unit(benchmark::kMillisecond);

// ---- Windows: a client that blits in WM_PAINT, next to a QWidget drawing the same ----------
bool stretchInClient = true;
// Sum of the update rectangles' areas since the last reset; BM_TenScrollSteps clears it and reads
// it back.
long paintedPels = 0;

MRESULT BlitClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL rcl;
    HPS hps = WinBeginPaint(hwnd, 0, &rcl);
    // The top is the larger y in a RECTL. A strip 1280 wide and 8 high adds 10240 pels.
    paintedPels += (rcl.xRight - rcl.xLeft) * (rcl.yTop - rcl.yBottom);
    // The blit names the whole picture whatever the update rectangle is; the presentation space
    // from WinBeginPaint clips it to the part that needs painting.
    if (stretchInClient) GpiBitBlt(hps, Source().ps, 4, kStretch, ROP_SRCCOPY, BBO_IGNORE);
    else GpiBitBlt(hps, Source().ps, 3, kOneToOne, ROP_SRCCOPY, BBO_IGNORE);
    WinEndPaint(hps);
    return nullptr;
}

// Draws the same two pictures as BlitClientProc. The default blending mode gives the same pels
// here, since an RGB32 source is opaque.
class QtClient : public QWidget {
public:
    bool stretch = true;
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (stretch) p.drawImage(QRectF(0, 0, kDstW, kDstH), QtSource(), QRectF(0, 0, kSrcW, kSrcH));
        else p.drawImage(QPointF(0, 0), QtSource(), QRectF(1000, kSrcH - 1000 - kDstH, kDstW, kDstH));
    }
};

// Creates the window on the first call and returns the same client afterwards, so creation is not
// repeated by later benchmarks.
HWND LayerClient() {
    static HWND client = 0;
    if (client == 0) {
        WinRegisterClass(hab, "BENCH_BLIT", BlitClientProc, 0, 0);
        ULONG fcf = 0;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "BENCH_BLIT", "Bench", 0, 0, 0, &client);
        RECTL r{0, 0, kDstW, kDstH};
        // FALSE turns a client rectangle into the frame rectangle around it, so that the client
        // itself ends up 1280 x 960 whatever the borders take.
        WinCalcFrameRect(frame, &r, FALSE);
        WinSetWindowPos(frame, HWND_TOP, 0, 0, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        // Lets the events of showing the window be handled before a caller starts its timed loop.
        QCoreApplication::processEvents();
    }
    return client;
}

QtClient* PlainClient() {
    static QtClient* w = nullptr;
    if (w == nullptr) {
        w = new QtClient;
        // Keeps Qt from filling the background before paintEvent, which covers the whole widget
        // anyway.
        w->setAttribute(Qt::WA_OpaquePaintEvent);
        w->resize(kDstW, kDstH);
        w->show();
        QCoreApplication::processEvents();
    }
    return w;
}

void RepaintLayer(benchmark::State& state, bool stretch) {
    HWND client = LayerClient();
    stretchInClient = stretch;
    for (auto _ : state) {
        // Without a fresh invalid area WinUpdateWindow would have nothing to paint. With one, it
        // sends WM_PAINT and returns after the painting is done.
        WinInvalidateRect(client, nullptr, FALSE);
        WinUpdateWindow(client);
    }
}

void RepaintQt(benchmark::State& state, bool stretch) {
    QtClient* w = PlainClient();
    w->stretch = stretch;
    // repaint() calls paintEvent before it returns; update() would only queue the painting and
    // leave it outside the measured time.
    for (auto _ : state) w->repaint();
}

void BM_WindowStretchLayer(benchmark::State& state) { RepaintLayer(state, true); }
void BM_WindowStretchQt(benchmark::State& state) { RepaintQt(state, true); }
void BM_WindowOneToOneLayer(benchmark::State& state) { RepaintLayer(state, false); }
void BM_WindowOneToOneQt(benchmark::State& state) { RepaintQt(state, false); }
BENCHMARK(BM_WindowStretchLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStretchQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOneToOneLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOneToOneQt)->Unit(benchmark::kMillisecond);

// Ten scroll steps of 8 pels: the pels repainted, also as a share of one client.
void BM_TenScrollSteps(benchmark::State& state) {
    HWND client = LayerClient();
    stretchInClient = false;
    RECTL all{0, 0, kDstW, kDstH};
    long pels = 0;
    for (auto _ : state) {
        // Paints what is still invalid from before, so that it does not enter the count cleared on
        // the next line.
        WinUpdateWindow(client);
        paintedPels = 0;
        for (int i = 0; i < 10; ++i) {
            // Moves the contents by 8 pels and marks the uncovered area invalid, which the update
            // then paints. Repainting just the strip gives 10 x 1280 x 8 = 102400 pels over ten
            // steps, or 0.083 clients; repainting everything would give 10 clients.
            WinScrollWindow(client, 0, 8, &all, nullptr, 0, nullptr, SW_INVALIDATERGN);
            WinUpdateWindow(client);
        }
        // Holds the count of one iteration, the last, not a sum over all of them.
        pels = paintedPels;
    }
    state.counters["pels"] = static_cast<double>(pels);
    state.counters["clients"] = static_cast<double>(pels) / (kDstW * kDstH);
}
BENCHMARK(BM_TenScrollSteps)->Unit(benchmark::kMillisecond);
// A 2000 x 1500 true-colour bitmap read back as 8 bits, on a worker thread as the program does:
// arg 0 a picture of 200 colours, arg 1 one of many colours (smooth gradients).
void BM_QueryBitsTo8(benchmark::State& state) {
    constexpr int kW = 2000, kH = 1500;
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        // For arg 0, x / 10 runs from 0 to 199 over the 2000 columns, which makes exactly 200
        // colours, few enough for a table of 256. The gradients of arg 1 have far more colours
        // than the table has entries.
        for (int x = 0; x < kW; ++x)
            line[x] = state.range(0) == 0 ? qRgb((x / 10) % 200, 40, 90) : qRgb(x * 255 / kW, y * 255 / kH, (x + y) & 0xFF);
    }
    MemoryPs src(kW, kH, &img);
    // The info structure ends in a colour table of variable length, so a byte buffer gives it room
    // for the 256 entries of an 8-bit bitmap.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER2) + 256 * sizeof(RGB2));
    auto* pbmi = reinterpret_cast<PBITMAPINFO2>(info.data());
    pbmi->hdr.cbFix = sizeof(BITMAPINFOHEADER2);
    pbmi->hdr.cx = kW;
    pbmi->hdr.cy = kH;
    pbmi->hdr.cPlanes = 1;
    pbmi->hdr.cBitCount = 8;
    // Bitmap rows are padded to multiples of 4 bytes; 2000 already is one, so width times height
    // is enough. Another width might need rounding up.
    std::vector<BYTE> bits(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        // Joining inside the loop keeps one worker at a time on bits and pbmi, and puts the start
        // of the thread into the measured time.
        std::thread worker([&] { benchmark::DoNotOptimize(GpiQueryBitmapBits(src.ps, 0, kH, bits.data(), pbmi)); });
        worker.join();
    }
}
BENCHMARK(BM_QueryBitsTo8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform when it is constructed. A platform
    // already named in the environment is kept.
    if (getenv("DISPLAY") == nullptr && getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
