// Bitmaps as QImages (made on any thread): creation from bits and a colour table, selection
// into memory presentation spaces, reading and writing the bits, bit-block transfers with
// stretching and raster operations, drawing a bitmap, loading bitmap resources, palettes.
#include <QImage>
#include <algorithm>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp/cp.h"
#include "platform/pm/gpi.h"
#include "platform/pm/printer.h"

namespace pm {

namespace {
// The picture library's own limit: any picture it makes can become a bitmap. Sides are not
// limited further; the bitmaps live in client memory, and only rectangles of window size ever
// reach the X server.
constexpr size_t kMaxPixels = size_t{1} << 28;

// Keeps bitmaps as QImages behind checked handles and moves pixels between them, raw bit buffers,
// resource files and presentation spaces. Incoming bits pass through ImageFromBits or
// DecodeBitmapFile, outgoing ones through OutputTable and WriteRow, and drawing mostly goes
// through Rects and then Blit. Raw buffers run from the bottom row up and QImage from the top
// down, so rows are turned over at each crossing. A bitmap and the presentation space it is
// selected into point at each other, and both links must change together. Failures set an error
// code and return the call's error value.
bool ValidSize(LONG cx, LONG cy) {
    return cx > 0 && cy > 0 && static_cast<size_t>(cx) * static_cast<size_t>(cy) <= kMaxPixels;
}

// Rows are padded to a multiple of four bytes: 10 pels of 1 bit take 4 bytes, and 5 pels of 24
// bits are 120 bits and take 16 bytes. The sum is done in size_t so that wide rows do not
// overflow.
size_t RowBytes(LONG cx, ULONG bits) { return ((static_cast<size_t>(cx) * bits + 31) / 32) * 4; }

// A plane count of 0 is taken as 1, so a header that leaves it out still gives its bit count.
ULONG BitsOf(const BITMAPINFOHEADER2& h) { return static_cast<ULONG>(h.cBitCount) * std::max<USHORT>(1, h.cPlanes); }

// Calls fillRow(y) for rows 0 ... cy - 1; for a big image on several threads, as most of the
// time then goes into the first touch of the image's fresh memory, which they share out.
template <typename FillRow>
void ForEachRow(LONG cy, size_t cbImage, const FillRow& fillRow) {
    constexpr size_t kBigImage = size_t{4} << 20;
    constexpr unsigned kMaxThreads = 8;
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into one
    // thread.
    const unsigned cThreads = cbImage < kBigImage ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    const auto rows = [&](unsigned i) {
        // Neighbouring shares use the same formula for their common edge, so no row is missed or
        // done twice: 10 rows on 4 threads give 0-2, 2-5, 5-7 and 7-10, the end not included. As
        // shares run at the same time, fillRow must touch nothing but its own row.
        for (LONG y = cy * static_cast<LONG>(i) / static_cast<LONG>(cThreads),
                  yEnd = cy * static_cast<LONG>(i + 1) / static_cast<LONG>(cThreads);
             y < yEnd; ++y)
            fillRow(y);
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < cThreads; ++i) threads.emplace_back(rows, i);
    // The calling thread does the first share and then waits for the rest, so whatever fillRow
    // refers to stays alive until the work is done.
    rows(0);
    for (std::thread& t : threads) t.join();
}

// The colour table behind a header of cbFix bytes: RGB2 entries.
std::vector<QRgb> ColorTable(const BITMAPINFO2* pbmi, ULONG bits) {
    std::vector<QRgb> table;
    // Deeper pixels hold their colours themselves, so the table is empty.
    if (bits > 8) return table;
    ULONG count = 1u << bits;
    // The used count is read only from headers long enough to hold it, and it can only shorten the
    // table. A 4-bit bitmap with 10 used colours reads 10 entries and gets 6 black ones below, so
    // that no index from the pixels can fall outside the table.
    if (pbmi->hdr.cbFix >= 40 && pbmi->hdr.cclrUsed > 0 && pbmi->hdr.cclrUsed < count) count = pbmi->hdr.cclrUsed;
    auto* rgb = reinterpret_cast<const RGB2*>(reinterpret_cast<const BYTE*>(pbmi) + pbmi->hdr.cbFix);
    for (ULONG i = 0; i < count; ++i) table.push_back(qRgb(rgb[i].bRed, rgb[i].bGreen, rgb[i].bBlue));
    while (table.size() < (1u << bits)) table.push_back(qRgb(0, 0, 0));
    return table;
}

// The leftmost pel sits in the highest bits. With 1 bit, pel 10 is in byte 1, shifted down by 5;
// with 4 bits, pel 3 is the low half of byte 1 and pel 2 the high half.
int SampleIndex(const BYTE* row, LONG x, ULONG bits) {
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default: return row[x];
    }
}

// The lookup for API calls: unlike a bare Find, it also sets the error code.
Bitmap* BitmapOf(HBITMAP hbm) {
    Bitmap* b = Bitmaps().Find(hbm);
    if (b == nullptr) SetError(PMERR_INVALID_HBITMAP);
    return b;
}

// The registry holds the bitmap from here on, until GpiDeleteBitmap frees it. bits is the depth
// reported to callers and may differ from that of the image.
HBITMAP AddBitmap(QImage image, USHORT bits) {
    auto* b = new Bitmap;
    b->image = std::move(image);
    b->cBitCount = bits;
    return Bitmaps().Add(b);
}

// The default stands for ROP_SRCCOPY; Blit passes nothing else that is not listed here.
QPainter::CompositionMode ModeOf(LONG rop) {
    switch (rop) {
    case ROP_SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case ROP_SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case ROP_SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

// Draws the source rectangle of image into the target rectangle with the raster operation,
// straight from the image; returns false for operations the layer does not offer.
bool Blit(PresSpace* target, const QImage& image, const QRectF& src, const QRectF& dst, LONG rop) {
    Target t = BeginDraw(target);
    // No painter means there is nothing to draw on, which counts as success. False is kept for an
    // unknown operation, which the callers turn into an error.
    if (!t) return true;
    t.p->save();
    // Stretching repeats or drops pels and does not blend them, so no colours appear that the
    // bitmap does not have.
    t.p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    bool ok = true;
    switch (rop) {
    case ROP_SRCCOPY: case ROP_SRCAND: case ROP_SRCPAINT: case ROP_SRCINVERT:
        t.p->setCompositionMode(ModeOf(rop));
        t.p->drawImage(dst, image, src);
        break;
    case ROP_NOTSRCCOPY: {
        // Only the needed part is copied, which leaves the bitmap itself unchanged. The change to
        // RGB32 comes first so that colours are inverted and not palette indices.
        QImage inv = image.copy(src.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
        inv.invertPixels();
        t.p->setCompositionMode(QPainter::CompositionMode_Source);
        t.p->drawImage(dst, inv);
        break;
    }
    // This and the next three operations ignore the image and src, so GpiBitBlt may pass both
    // empty.
    case ROP_PATCOPY: t.p->fillRect(dst, AreaBrush(target)); break;
    case ROP_ZERO: t.p->fillRect(dst, Qt::black); break;
    case ROP_ONE: t.p->fillRect(dst, Qt::white); break;
    case ROP_DSTINVERT:
        // This mode looks at the destination alone; the colour of the fill has no effect.
        t.p->setCompositionMode(QPainter::RasterOp_NotDestination);
        t.p->fillRect(dst, Qt::black);
        break;
    default: ok = false; break;
    }
    t.p->restore();
    return ok;
}

// The part of the target that the source's part inside the bitmap maps to: where the source
// rectangle reaches beyond the bitmap, the target is cut by as much (scaled when stretching).
QRectF ClipTargetWithSource(const QRectF& dst, const QRectF& srcFull, const QRectF& srcClipped) {
    // Also keeps the divisions below from dividing by zero.
    if (srcFull.isEmpty()) return QRectF();
    double sx = dst.width() / srcFull.width(), sy = dst.height() / srcFull.height();
    // A source 100 wide of which only the first 50 lie in the bitmap, drawn to a target 200 wide
    // at x 10, has a scale of 2 and leaves a target at x 10 with width 100. What lies beyond the
    // bitmap is left undrawn.
    return QRectF(dst.x() + (srcClipped.x() - srcFull.x()) * sx, dst.y() + (srcClipped.y() - srcFull.y()) * sy,
                  srcClipped.width() * sx, srcClipped.height() * sy);
}

// Target and source rectangles from the point array; the target's upper right is exclusive
// (or inclusive for world-coordinate calls), the source's always exclusive. Both are cut to
// the source bitmap.
bool Rects(PresSpace* target, LONG n, const POINTL* pts, LONG srcW, LONG srcH, bool targetInclusive, QRectF* dst, QRectF* src) {
    if (pts == nullptr || n < 3) return false;
    LONG height = DeviceHeight(target);
    // Only the target points go through the page viewport; the source points are already pels of
    // the bitmap.
    POINTL a = ToDevice(target, pts[0]), b = ToDevice(target, pts[1]);
    LONG inc = targetInclusive ? 1 : 0;
    // The two corners may come in either order. An inclusive upper right adds one: corners 0 and 9
    // cover 10 pels.
    RECTL rt{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + inc, std::max(a.y, b.y) + inc};
    // With three points the source takes the target's size in device pels, so nothing is
    // stretched; a fourth point gives the source a size of its own.
    RECTL rs = n >= 4 ? RECTL{pts[2].x, pts[2].y, pts[3].x, pts[3].y}
                      : RECTL{pts[2].x, pts[2].y, pts[2].x + (rt.xRight - rt.xLeft), pts[2].y + (rt.yTop - rt.yBottom)};
    // QtRect turns y over, here with the bitmap's height and below with the target's.
    QRectF srcFull = QRectF(QtRect(srcH, rs));
    *src = srcFull.intersected(QRectF(0, 0, srcW, srcH));
    *dst = ClipTargetWithSource(QRectF(QtRect(height, rt)), srcFull, *src);
    return true;
}

// The common end of the calls that draw an image. Too few points and an unknown operation are
// errors; a source wholly outside the bitmap is not, it just draws nothing.
LONG BlitImage(PresSpace* target, const QImage& image, LONG n, const POINTL* pts, LONG rop, bool inclusive) {
    QRectF dst, src;
    if (!Rects(target, n, pts, image.width(), image.height(), inclusive, &dst, &src)) {
        SetError(PMERR_INV_LENGTH_OR_COUNT);
        return GPI_ERROR;
    }
    if (dst.isEmpty() || src.isEmpty()) return GPI_OK;
    if (!Blit(target, image, src, dst, rop)) {
        SetError(PMERR_INVALID_PARAMETERS);
        return GPI_ERROR;
    }
    return GPI_OK;
}

// Maps colours to the indices of an output colour table: exactly for the table's own colours,
// else the nearest entry, looked up on a grid of 6 bits per channel that is filled as needed.
class IndexMapper {
public:
    // Keeps a reference, so the table must outlive the mapper. Filling from the last entry down
    // lets the lowest index win among equal colours, which matters because tables are padded with
    // black.
    explicit IndexMapper(const std::vector<QRgb>& table) : table_(table) {
        for (size_t i = table.size(); i-- > 0;) exact_[table[i] & 0xFFFFFF] = static_cast<BYTE>(i);
    }
    BYTE Index(QRgb c) {
        c &= 0xFFFFFF;
        // Runs of one colour skip the lookup. The starting value has its top byte set, which no
        // masked colour can equal, so the first call never matches by accident.
        if (c == lastColour_) return lastIndex_;
        lastColour_ = c;
        auto it = exact_.find(c);
        return lastIndex_ = it != exact_.end() ? it->second : Nearest(c);
    }

private:
    BYTE Nearest(QRgb c) {
        // The grid is made at the first colour that the table lacks, so pictures with exact
        // colours never pay for it.
        if (grid_.empty()) grid_.assign(size_t{1} << 18, kUnset);
        // Six bits per channel make an 18-bit cell number: red 16, green 32, blue 48 give 4, 8 and
        // 12, and so cell 4 * 4096 + 8 * 64 + 12 = 16908.
        size_t cell = ((qRed(c) >> 2) << 12) | ((qGreen(c) >> 2) << 6) | (qBlue(c) >> 2);
        // The first colour to reach a cell settles the index for the whole cell. Setting bit 1
        // moves each channel into the upper half of its step of four, so 4 becomes 6.
        if (grid_[cell] == kUnset) grid_[cell] = NearestOf(qRgb(qRed(c) | 2, qGreen(c) | 2, qBlue(c) | 2));
        return static_cast<BYTE>(grid_[cell]);
    }
    // Compares by squared distance over the three channels; at equal distance the earlier entry
    // stays.
    USHORT NearestOf(QRgb c) const {
        long best = -1;
        USHORT index = 0;
        for (size_t i = 0; i < table_.size(); ++i) {
            long dr = qRed(c) - qRed(table_[i]), dg = qGreen(c) - qGreen(table_[i]), db = qBlue(c) - qBlue(table_[i]);
            long d = dr * dr + dg * dg + db * db;
            if (best < 0 || d < best) { best = d; index = static_cast<USHORT>(i); }
        }
        return index;
    }
    // Lies above any index, as the tables have at most 256 entries.
    static constexpr USHORT kUnset = 0xFFFF;
    const std::vector<QRgb>& table_;
    std::unordered_map<QRgb, BYTE> exact_;
    std::vector<USHORT> grid_;
    QRgb lastColour_ = 0xFFFFFFFF;
    BYTE lastIndex_ = 0;
};

// Below 8 bits the index is OR-ed in, because several pels share a byte; the row must be zero
// beforehand.
void PutIndex(BYTE* out, LONG x, ULONG bits, int index) {
    if (bits == 8) out[x] = static_cast<BYTE>(index);
    else if (bits == 4) out[x >> 1] |= static_cast<BYTE>((x & 1) ? index : index << 4);
    else out[x >> 3] |= static_cast<BYTE>((index & 1) << (7 - (x & 7)));
}

// Bits of one row in the requested format, from any image.
void WriteRow(const QImage& img, int qtRow, ULONG bits, IndexMapper* mapper, BYTE* out) {
    LONG cx = img.width();
    // PutIndex relies on this, and it also gives the padding bytes at the row's end a fixed value.
    memset(out, 0, RowBytes(cx, bits));
    bool indexed = img.format() == QImage::Format_Indexed8;
    // The same condition as in OutputTable, which then hands out the image's own table. The two
    // must agree, or the indices would point into a different table.
    bool keepIndices = indexed && static_cast<ULONG>(img.colorCount()) <= (1u << bits);
    const uchar* line = img.constScanLine(qtRow);
    for (LONG x = 0; x < cx; ++x) {
        // An image that is not Indexed8 is read as 32 bits per pel, so no other depth may be
        // passed in.
        QRgb c = indexed ? img.color(line[x]) : reinterpret_cast<const QRgb*>(line)[x];
        // True colour is written as blue, green, red, and the mapper is not used.
        if (bits >= 24) {
            BYTE* p = out + x * (bits / 8);
            p[0] = static_cast<BYTE>(qBlue(c));
            p[1] = static_cast<BYTE>(qGreen(c));
            p[2] = static_cast<BYTE>(qRed(c));
            continue;
        }
        PutIndex(out, x, bits, keepIndices ? line[x] : mapper->Index(c));
    }
}

// The output colour table: an indexed image's own, else the first colours met, row by row.
std::vector<QRgb> OutputTable(const QImage& img, ULONG bits) {
    std::vector<QRgb> table;
    if (bits > 8) return table;
    // The result has exactly this many entries, 16 for 4 bits, padded with black if need be.
    size_t max = size_t{1} << bits;
    if (img.format() == QImage::Format_Indexed8 && static_cast<size_t>(img.colorCount()) <= max) {
        for (QRgb c : img.colorTable()) table.push_back(c);
    } else {
        bool indexed = img.format() == QImage::Format_Indexed8;
        std::unordered_set<QRgb> seen;
        // Both loops stop once the table is full. Colours met later have no entry of their own,
        // and IndexMapper gives them the nearest one.
        for (int y = 0; y < img.height() && table.size() < max; ++y) {
            const uchar* line = img.constScanLine(y);
            for (int x = 0; x < img.width() && table.size() < max; ++x) {
                // A fixed top byte makes pels that differ only there count as one colour.
                QRgb c = (indexed ? img.color(line[x]) : reinterpret_cast<const QRgb*>(line)[x]) | 0xFF000000;
                if (seen.insert(c).second) table.push_back(c);
            }
        }
    }
    while (table.size() < max) table.push_back(qRgb(0, 0, 0));
    return table;
}

// Stops at the first fourth byte that is not 0. The caller must already have checked that the
// buffer holds cy rows of this length.
bool AlphaInFourthBytes(const BYTE* pbBits, size_t row, LONG cx, LONG cy) {
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x)
            if (pbBits[row * static_cast<size_t>(y) + static_cast<size_t>(x) * 4 + 3] != 0) return true;
    return false;
}

// A bitmap file in memory: OS/2 1.x (12-byte header), OS/2 2.x (16 to 64 bytes) or Windows
// (40 bytes) headers, uncompressed; bitmap arrays give their first bitmap. In 32-bit pixels
// the fourth byte is alpha, unless it is 0 throughout (then it is only padding).
bool DecodeOwn(const BYTE* pb, ULONG cb, QImage* out) {
    ULONG base = 0;
    // An array puts 14 bytes of its own before the first bitmap's file header.
    if (cb >= 14 && pb[0] == 'B' && pb[1] == 'A') base = 14;
    // There must be room for a file header of 14 bytes and the smallest info header of 12 before
    // anything behind them is read.
    if (cb < base + 14 + 12 || pb[base] != 'B' || pb[base + 1] != 'M') return false;
    // Little-endian reads without a bounds check; the length tests before each use have to cover
    // them.
    auto u16 = [&](ULONG o) { return static_cast<ULONG>(pb[o] | (pb[o + 1] << 8)); };
    auto u32 = [&](ULONG o) { return u16(o) | (u16(o + 2) << 16); };
    // offBits counts from the start of the whole buffer, not from base, in an array too.
    ULONG offBits = u32(base + 10), hdr = base + 14, cbFix = u32(hdr);
    if (cbFix < 12 || cbFix > 64 || hdr + cbFix > cb) return false;
    LONG cx, cy;
    ULONG bits, compression = 0, used = 0, entry = 4;
    // The oldest header has 16-bit sides and colour entries of 3 bytes; the later ones have 32-bit
    // sides and entries of 4 bytes.
    if (cbFix == 12) {
        cx = static_cast<LONG>(u16(hdr + 4)); cy = static_cast<LONG>(u16(hdr + 6)); bits = u16(hdr + 10); entry = 3;
    } else {
        cx = static_cast<LONG>(u32(hdr + 4)); cy = static_cast<LONG>(u32(hdr + 8)); bits = u16(hdr + 14);
        // Fields beyond the header's stated length are not read and keep 0, which means
        // uncompressed and a full colour table.
        if (cbFix >= 20) compression = u32(hdr + 16);
        if (cbFix >= 36) used = u32(hdr + 32);
    }
    // A negative height marks rows stored from the top down.
    bool topDown = cy < 0;
    if (topDown) cy = -cy;
    if (compression != 0 || !ValidSize(cx, cy) || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return false;
    ULONG colors = bits <= 8 ? ((used && used < (1u << bits)) ? used : (1u << bits)) : 0;
    ULONG table = hdr + cbFix;
    size_t row = RowBytes(cx, bits);
    // offBits is compared with cb before it is subtracted, so the difference cannot wrap around.
    // After this line the colour table and the pixel rows are known to lie inside the buffer.
    if (table + colors * entry > cb || offBits > cb || row * static_cast<size_t>(cy) > cb - offBits) return false;
    const bool alpha = bits == 32 && AlphaInFourthBytes(pb + offBits, row, cx, cy);
    QImage img(cx, cy, bits <= 8 ? QImage::Format_Indexed8 : alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (bits <= 8) {
        // Sized for the full depth and not for the used count, so an index beyond the stored
        // colours gives black.
        QVector<QRgb> ct(static_cast<int>(1u << bits), qRgb(0, 0, 0));
        for (ULONG i = 0; i < colors; ++i) ct[static_cast<int>(i)] = qRgb(pb[table + i * entry + 2], pb[table + i * entry + 1], pb[table + i * entry]);
        img.setColorTable(ct);
    }
    for (LONG y = 0; y < cy; ++y) {
        const BYTE* src = pb + offBits + row * static_cast<size_t>(y);
        // The first stored row is the bottom one unless the file is top-down: with 10 rows, stored
        // row 0 goes to image row 9.
        uchar* dst = img.scanLine(topDown ? y : cy - 1 - y);
        for (LONG x = 0; x < cx; ++x) {
            if (bits <= 8) {
                dst[x] = static_cast<uchar>(SampleIndex(src, x, bits));
            } else {
                const BYTE* p = src + x * static_cast<LONG>(bits / 8);
                reinterpret_cast<QRgb*>(dst)[x] = qRgba(p[2], p[1], p[0], alpha ? p[3] : 0xFF);
            }
        }
    }
    *out = img;
    return true;
}
}  // namespace

// QPainter cannot paint on an indexed image, so the pixels become RGB32 for good; two formats it
// can paint on stay as they are. The bitmap's cBitCount is left alone and still reports the old
// depth.
void PrepareImageForDrawing(Bitmap* b) {
    if (b->image.format() != QImage::Format_RGB32 && b->image.format() != QImage::Format_ARGB32_Premultiplied)
        b->image = b->image.convertToFormat(QImage::Format_RGB32);
}

// Size comes from the caller and not from the header, so that part of a bitmap can be converted.
// pbBits has no length to check against: the caller must supply cy rows of RowBytes(cx, bits)
// bytes. ok becomes true only at the very end.
QImage ImageFromBits(const BITMAPINFO2* pbmi, const BYTE* pbBits, LONG cx, LONG cy, bool keepIndexed, bool* ok) {
    *ok = false;
    if (pbmi == nullptr || pbBits == nullptr || pbmi->hdr.cbFix < 16 || pbmi->hdr.cbFix > 64 || !ValidSize(cx, cy)) return QImage();
    ULONG bits = BitsOf(pbmi->hdr);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return QImage();
    std::vector<QRgb> table = ColorTable(pbmi, bits);
    bool indexed = keepIndexed && bits <= 8;
    QImage img(cx, cy, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    // Qt returns a null image when it cannot get the memory; ok is still false then.
    if (img.isNull()) return img;
    if (indexed) img.setColorTable(QVector<QRgb>(table.begin(), table.end()));
    const size_t row = RowBytes(cx, bits), cbLine = static_cast<size_t>(img.bytesPerLine());
    uchar* const pbImage = img.bits();   // once: scanLine() would count a detach on every call
    ForEachRow(cy, cbLine * static_cast<size_t>(cy), [&](LONG y) {
        const BYTE* src = pbBits + row * static_cast<size_t>(y);
        // Turns the rows over: with 100 rows, buffer row 0 becomes image row 99. Every row has a
        // destination line of its own, which is what lets the threads share the work.
        uchar* dst = pbImage + cbLine * static_cast<size_t>(cy - 1 - y);
        if (indexed && bits == 8) {   // the indices as they come
            memcpy(dst, src, static_cast<size_t>(cx));
            return;
        }
        for (LONG x = 0; x < cx; ++x) {
            if (indexed) {
                dst[x] = static_cast<uchar>(SampleIndex(src, x, bits));
            } else if (bits <= 8) {
                // The table has an entry for every value these bits can hold, so the index needs
                // no check.
                reinterpret_cast<QRgb*>(dst)[x] = table[static_cast<size_t>(SampleIndex(src, x, bits))];
            } else {
                const BYTE* p = src + x * (bits / 8);
                // Bytes are stored blue, green, red. In 32-bit pixels the fourth byte is ignored
                // here, unlike in a bitmap file.
                reinterpret_cast<QRgb*>(dst)[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    });
    *ok = true;
    return img;
}

bool DecodeBitmapFile(const BYTE* pb, ULONG cb, QImage* image) {
    if (pb == nullptr || cb == 0) return false;
    // Our own decoder goes first; what it refuses, such as compressed bitmaps, is left to Qt's
    // loaders. The output is written only on success.
    if (DecodeOwn(pb, cb, image)) return true;
    QImage img;
    if (!img.loadFromData(pb, static_cast<int>(cb))) return false;
    *image = img;
    return true;
}

bool LoadResourceImage(HMODULE hmod, ULONG idType, ULONG id, QImage* image) {
    PVOID pb = nullptr;
    ULONG cb = 0;
    // The resource is fetched only when its size is known, so neither failure leaves anything to
    // free.
    if (DosQueryResourceSize(hmod, idType, id, &cb) != NO_ERROR || DosGetResource(hmod, idType, id, &pb) != NO_ERROR) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return false;
    }
    bool ok = DecodeBitmapFile(static_cast<const BYTE*>(pb), cb, image);
    // May be freed now, as decoding has made an image with pixels of its own.
    DosFreeResource(pb);
    if (!ok) SetError(PMERR_RESOURCE_NOT_FOUND);
    return ok;
}

// The returned QImage shares its pixels with the bitmap until one of the two is changed. An
// unknown handle gives a null image and sets no error.
QImage ImageOfBitmap(HBITMAP hbm) {
    Bitmap* b = Bitmaps().Find(hbm);
    return b ? b->image : QImage();
}

}  // namespace pm

using namespace pm;

extern "C" {

HBITMAP GpiCreateBitmap(HPS, const BITMAPINFOHEADER2* pbmp, ULONG flOptions, const BYTE* pbInit, const BITMAPINFO2* pbmi) {
    if (pbmp == nullptr || pbmp->cbFix < 16 || !ValidSize(static_cast<LONG>(pbmp->cx), static_cast<LONG>(pbmp->cy))) {
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    LONG cx = static_cast<LONG>(pbmp->cx), cy = static_cast<LONG>(pbmp->cy);
    ULONG bits = BitsOf(*pbmp);
    QImage img;
    // pbmi describes the layout and colours of the initial bits, while pbmp gives the bitmap's
    // size and the depth it will report.
    if ((flOptions & CBM_INIT) && pbInit) {
        bool ok = false;
        img = ImageFromBits(pbmi, pbInit, cx, cy, bits <= 8, &ok);
        if (!ok) {
            SetError(PMERR_INV_INFO_TABLE);
            return 0;
        }
    } else {
        // Without initial bits the image starts as black RGB32 whatever the depth asked for, ready
        // to be drawn on.
        img = QImage(cx, cy, QImage::Format_RGB32);
        if (!img.isNull()) img.fill(Qt::black);
    }
    if (img.isNull()) {
        SetError(PMERR_INSUFFICIENT_MEMORY);
        return 0;
    }
    // A header that gives no depth is recorded as 24 bits.
    return AddBitmap(std::move(img), static_cast<USHORT>(bits ? bits : 24));
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
    Bitmap* b = BitmapOf(hbm);
    if (b == nullptr) return FALSE;
    // The presentation space still points at the bitmap, so deleting it now would leave a dangling
    // pointer.
    if (b->selectedIn) {
        SetError(PMERR_BITMAP_IS_SELECTED);
        return FALSE;
    }
    // Taken out of the registry before the memory is freed, so the handle is no longer found once
    // the object is gone.
    Bitmaps().Remove(b);
    delete b;
    return TRUE;
}

// Selects the bitmap, or with a handle of 0 just takes the present one out. Returns the earlier
// handle, which is 0 if there was none.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
    PresSpace* ps = PsOf(hps);
    Bitmap* b = hbm ? BitmapOf(hbm) : nullptr;
    if (ps == nullptr || (hbm && b == nullptr)) return HBM_ERROR;
    // A bitmap can be in one presentation space at a time. Selecting it again into the same one is
    // allowed.
    if (b && b->selectedIn && b->selectedIn != ps) {
        SetError(PMERR_BITMAP_IS_SELECTED);
        return HBM_ERROR;
    }
    HBITMAP old = reinterpret_cast<HBITMAP>(ps->bitmap);
    // The old link is cleared before the new one is set. When both are the same bitmap, the other
    // order would leave it marked as not selected.
    if (ps->bitmap) ps->bitmap->selectedIn = nullptr;
    ps->bitmap = b;
    if (b) b->selectedIn = ps;
    return old;
}

HBITMAP GpiLoadBitmap(HPS, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight) {
    QImage img;
    if (!LoadResourceImage(hmod, RT_BITMAP, id, &img)) return 0;
    // Taken before scaling, which turns the image into RGB32 and would hide that it had a colour
    // table.
    USHORT bits = img.format() == QImage::Format_Indexed8 ? 8 : 24;
    // Both sides must be positive for scaling; otherwise the resource keeps its own size.
    if (lWidth > 0 && lHeight > 0 && ValidSize(lWidth, lHeight))
        img = img.convertToFormat(QImage::Format_RGB32).scaled(static_cast<int>(lWidth), static_cast<int>(lHeight));
    return AddBitmap(std::move(img), bits);
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmp) {
    Bitmap* b = BitmapOf(hbm);
    if (b == nullptr || pbmp == nullptr || pbmp->cbFix < 16) {
        if (b) SetError(PMERR_INV_INFO_TABLE);
        return FALSE;
    }
    BITMAPINFOHEADER2 h{};
    // Writes no more bytes than the caller's header says it has, and returns the length actually
    // filled.
    h.cbFix = std::min<ULONG>(pbmp->cbFix, sizeof h);
    h.cx = static_cast<ULONG>(b->image.width());
    h.cy = static_cast<ULONG>(b->image.height());
    h.cPlanes = 1;
    h.cBitCount = b->cBitCount;
    memcpy(pbmp, &h, h.cbFix);
    return TRUE;
}

LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return GPI_ALTERROR;
    if (ps->bitmap == nullptr) {
        SetError(PMERR_BITMAP_NOT_SELECTED);
        return GPI_ALTERROR;
    }
    ULONG bits = pbmi ? BitsOf(pbmi->hdr) : 0;
    // Reading offers up to 24 bits but not 32, although ImageFromBits accepts 32 when writing.
    if (pbmi == nullptr || pbmi->hdr.cbFix < 16 || pbmi->hdr.cbFix > 64 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        SetError(PMERR_INV_INFO_TABLE);
        return GPI_ALTERROR;
    }
    const QImage& img = ps->bitmap->image;
    if (lScanStart < 0 || lScanStart > img.height() || lScans < 0) {
        SetError(PMERR_INV_SCAN_START);
        return GPI_ALTERROR;
    }
    // Made from the whole image and not from the scans asked for, so reading a bitmap in several
    // pieces gives the same table each time.
    std::vector<QRgb> table = OutputTable(img, bits);
    // The table goes right behind the header, so for up to 8 bits the caller must leave room there
    // for 1 << bits entries. With 24 bits nothing is written.
    auto* rgb = reinterpret_cast<RGB2*>(reinterpret_cast<BYTE*>(pbmi) + pbmi->hdr.cbFix);
    for (size_t i = 0; i < table.size(); ++i)
        rgb[i] = RGB2{static_cast<BYTE>(qBlue(table[i])), static_cast<BYTE>(qGreen(table[i])), static_cast<BYTE>(qRed(table[i])), 0};
    // Cut to the rows that exist: 20 scans from 90 in a bitmap of height 100 give 10.
    LONG n = std::min<LONG>(lScans, img.height() - lScanStart);
    // Without a buffer the call still delivers the colour table and the number of scans.
    if (pbBuffer == nullptr) return n;
    size_t row = RowBytes(img.width(), bits);
    IndexMapper mapper(table);
    // Scan 0 is the bottom row, so with height 100 scan 90 is read from image row 9.
    for (LONG i = 0; i < n; ++i) WriteRow(img, img.height() - 1 - (lScanStart + i), bits, &mapper, pbBuffer + row * static_cast<size_t>(i));
    return n;
}

LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer, const BITMAPINFO2* pbmi) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr) return GPI_ALTERROR;
    if (ps->bitmap == nullptr) {
        SetError(PMERR_BITMAP_NOT_SELECTED);
        return GPI_ALTERROR;
    }
    QImage& img = ps->bitmap->image;
    if (lScanStart < 0 || lScanStart > img.height() || lScans < 0) {
        SetError(PMERR_INV_SCAN_START);
        return GPI_ALTERROR;
    }
    LONG n = std::min<LONG>(lScans, img.height() - lScanStart);
    // Must leave here, because ImageFromBits refuses a height of 0 and that would be reported as
    // an error.
    if (n == 0) return 0;
    bool ok = false;
    QImage rows = ImageFromBits(pbmi, pbBuffer, img.width(), n, false, &ok);
    if (!ok) {
        SetError(PMERR_INV_INFO_TABLE);
        return GPI_ALTERROR;
    }
    // Has to come before the painter is opened, as it may replace the image; img is a reference
    // and so sees the new one.
    PrepareImageForDrawing(ps->bitmap);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The converted rows are already upright, so they go in as one block: 10 scans from 0 in a
    // height of 100 start at image row 90.
    p.drawImage(0, img.height() - lScanStart - n, rows);
    return n;
}

BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray) {
    // Pairs of planes and bits per pel, with 24 bits first.
    static const LONG kFormats[] = {1, 24, 1, 1, 1, 4, 1, 8};
    if (PsOf(hps) == nullptr || alArray == nullptr || lCount < 2) return FALSE;
    // Copies at most the eight values there are; further elements of a larger array stay as they
    // were.
    for (LONG i = 0; i < std::min<LONG>(lCount, 8); ++i) alArray[i] = kFormats[i];
    return TRUE;
}

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptl, LONG lRop, ULONG) {
    PresSpace* t = PsOf(hpsTarget);
    if (t == nullptr) return GPI_ERROR;
    // These four work on the target alone, so for them the source handle is not looked at and may
    // be 0.
    bool needsSource = lRop != ROP_PATCOPY && lRop != ROP_ZERO && lRop != ROP_ONE && lRop != ROP_DSTINVERT;
    if (!needsSource) {
        if (aptl == nullptr || lCount < 2) {
            SetError(PMERR_INV_LENGTH_OR_COUNT);
            return GPI_ERROR;
        }
        POINTL a = ToDevice(t, aptl[0]), b = ToDevice(t, aptl[1]);
        // Corners may come in either order, and the upper right is exclusive, as it is for
        // GpiBitBlt with a source.
        RECTL rt{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        QRectF dst(QtRect(DeviceHeight(t), rt));
        return Blit(t, QImage(), QRectF(), dst, lRop) ? GPI_OK : GPI_ERROR;
    }
    PresSpace* s = PsOf(hpsSource);
    if (s == nullptr) return GPI_ERROR;
    if (s->bitmap == nullptr) {
        SetError(PMERR_BITMAP_NOT_SELECTED);
        return GPI_ERROR;
    }
    // Pages of a printer have their own drawing path, which also gets the bitmap's recorded depth.
    if (PrinterOf(t)) return DrawImageOnPage(t, s->bitmap->image, s->bitmap->cBitCount, lCount, aptl, lRop, false);
    return BlitImage(t, s->bitmap->image, lCount, aptl, lRop, false);
}

// Takes the bitmap by handle, so it need not be selected anywhere. The target's upper right is
// inclusive here, unlike in GpiBitBlt: corners 0 and 9 give 10 pels.
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptl, LONG lRop, ULONG) {
    PresSpace* t = PsOf(hpsTarget);
    Bitmap* b = BitmapOf(hbmSource);
    if (t == nullptr || b == nullptr) return GPI_ERROR;
    if (PrinterOf(t)) return DrawImageOnPage(t, b->image, b->cBitCount, lCount, aptl, lRop, true);
    return BlitImage(t, b->image, lCount, aptl, lRop, true);
}

LONG GpiDrawBits(HPS hps, const void* pBits, const BITMAPINFO2* pbmi, LONG lCount, const POINTL* aptl, LONG lRop, ULONG) {
    PresSpace* ps = PsOf(hps);
    if (ps == nullptr || pbmi == nullptr) return GPI_ERROR;
    // The printer path gets the raw bits, before anything is converted to an image.
    if (PrinterOf(ps)) return DrawBitsOnPage(ps, pBits, pbmi, lCount, aptl, lRop);
    bool ok = false;
    // Here the size does come from the header, so pBits must hold the full bitmap it describes.
    QImage img = ImageFromBits(pbmi, static_cast<const BYTE*>(pBits), static_cast<LONG>(pbmi->hdr.cx), static_cast<LONG>(pbmi->hdr.cy), false, &ok);
    if (!ok) {
        SetError(PMERR_INV_INFO_TABLE);
        return GPI_ERROR;
    }
    return BlitImage(ps, img, lCount, aptl, lRop, true);
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore, LONG clrBack, ULONG fl) {
    PresSpace* ps = PsOf(hpsDst);
    Bitmap* b = BitmapOf(hbm);
    if (ps == nullptr || b == nullptr || pptlDst == nullptr) return FALSE;
    LONG w = b->image.width(), h = b->image.height();
    RECTL src = pwrcSrc ? *pwrcSrc : RECTL{0, 0, w, h};
    RECTL dst;
    // With DBM_STRETCH the pointer is read as a whole rectangle and not as one point, so the
    // caller must really pass a RECTL.
    if (fl & DBM_STRETCH) dst = *reinterpret_cast<const RECTL*>(pptlDst);
    else dst = RECTL{pptlDst->x, pptlDst->y, pptlDst->x + (src.xRight - src.xLeft), pptlDst->y + (src.yTop - src.yBottom)};
    QRect srcRect = QtRect(h, src);
    // Only a one-bit picture that still has its colour table can take the two colours. Once it has
    // been drawn on it is RGB32 and is shown in its own colours.
    bool recolour = b->cBitCount == 1 && (fl & DBM_IMAGEATTRS) == 0 && b->image.format() == QImage::Format_Indexed8 &&
                    b->image.colorCount() >= 2;
    // Only a recoloured or inverted picture needs a copy; anything else is drawn from the bitmap.
    QImage altered;
    if (recolour || (fl & DBM_INVERT)) {
        altered = b->image.copy(srcRect);
        // The copy holds just the source part, so from here on the source is the copy's full area.
        srcRect = altered.rect();
    }
    if (recolour) {
        // Index 0 takes the background colour and index 1 the foreground colour.
        altered.setColor(0, ColorOf(ps, clrBack, true).rgb());
        altered.setColor(1, ColorOf(ps, clrFore, false).rgb());
    }
    // Comes after recolouring, so it is the new colours that are inverted.
    if (fl & DBM_INVERT) {
        altered = altered.convertToFormat(QImage::Format_RGB32);
        altered.invertPixels();
    }
    Target t = BeginDraw(ps);
    if (!t) return TRUE;
    t.p->save();
    t.p->setCompositionMode(QPainter::CompositionMode_Source);
    t.p->drawImage(QtRect(t.height, dst), altered.isNull() ? b->image : altered, srcRect);
    t.p->restore();
    return TRUE;
}

// ---- Palettes ------------------------------------------------------------------------------
HPAL GpiCreatePalette(HAB, ULONG, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable) {
    // Only consecutive RGB entries are accepted, and between 1 and 256 of them.
    if (ulFormat != LCOLF_CONSECRGB || ulCount == 0 || ulCount > 256 || aulTable == nullptr) {
        SetError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    auto* p = new Palette;
    // The top byte is dropped, so what is stored and later returned is plain RGB.
    for (ULONG i = 0; i < ulCount; ++i) p->colors.push_back(aulTable[i] & 0xFFFFFF);
    return Palettes().Add(p);
}

BOOL GpiDeletePalette(HPAL hpal) {
    Palette* p = Palettes().Find(hpal);
    if (p == nullptr) {
        SetError(PMERR_INVALID_HPAL);
        return FALSE;
    }
    {
        // Several presentation spaces may use one palette, so all the live ones are searched and
        // unlinked before it is freed; otherwise they would keep a pointer to freed memory. The
        // registry lock keeps the set from changing meanwhile.
        std::lock_guard<std::mutex> g(PresSpaces().lock);
        for (PresSpace* ps : PresSpaces().live)
            if (ps->palette == p) ps->palette = nullptr;
    }
    Palettes().Remove(p);
    delete p;
    return TRUE;
}

HPAL GpiSelectPalette(HPS hps, HPAL hpal) {
    PresSpace* ps = PsOf(hps);
    Palette* p = hpal ? Palettes().Find(hpal) : nullptr;
    // A handle of 0 takes the palette out; an unknown one is an error and leaves the selection as
    // it was.
    if (ps == nullptr || (hpal && p == nullptr)) return PAL_ERROR;
    HPAL old = reinterpret_cast<HPAL>(ps->palette);
    ps->palette = p;
    return old;
}

LONG GpiQueryPaletteInfo(HPAL hpal, HPS, ULONG, ULONG ulStart, ULONG ulCount, PULONG aulArray) {
    Palette* p = Palettes().Find(hpal);
    if (p == nullptr) return -1;
    // Asking without an array or with a count of 0 returns the number of colours, so a caller can
    // size its array first.
    if (aulArray == nullptr || ulCount == 0) return static_cast<LONG>(p->colors.size());
    ULONG n = 0;
    // Ends at whichever comes first, the count or the table's end: 10 entries from 10 in a palette
    // of 16 give 6, and a start beyond the end gives 0.
    for (; n < ulCount && ulStart + n < p->colors.size(); ++n) aulArray[n] = p->colors[ulStart + n];
    return static_cast<LONG>(n);
}

LONG WinRealizePalette(HWND, HPS, PULONG pcclr) {
    if (pcclr) *pcclr = 0;   // the display is not a palette device: no colours change
    return 0;
}

}  // extern "C"
