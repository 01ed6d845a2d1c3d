// Drawing on a printer's page: each picture is kept with its place until the document ends.
// A picture of one bit per pel draws its 1 bits in the image foreground colour (black) and its
// 0 bits in the image background colour (white), as monochrome bitmaps do on a device, and the
// page keeps it at one bit per pel.
#include <algorithm>
#include <cstring>

#include "platform/pm/printer.h"

namespace pm {

namespace {
const QRgb kBlack = qRgb(0, 0, 0), kWhite = qRgb(255, 255, 255);
constexpr LONG kMaxMonoSide = 100000;

RECTL Normalized(POINTL a, POINTL b, LONG inc) {
    return RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + inc, std::max(a.y, b.y) + inc};
}

// The target rectangle in device pels and the source rectangle in the picture, both with the
// origin lower left and the upper right corner outside.
bool PageRects(PresSpace* ps, LONG n, const POINTL* pts, LONG cxSource, LONG cySource, bool inclusive, RECTL* dst,
               RECTL* src) {
    if (pts == nullptr || n < 3) return false;
    *dst = Normalized(ToDevice(ps, pts[0]), ToDevice(ps, pts[1]), inclusive ? 1 : 0);
    RECTL s = n >= 4 ? Normalized(pts[2], pts[3], 0)
                     : RECTL{pts[2].x, pts[2].y, pts[2].x + (dst->xRight - dst->xLeft), pts[2].y + (dst->yTop - dst->yBottom)};
    s.xLeft = std::max<LONG>(s.xLeft, 0);
    s.yBottom = std::max<LONG>(s.yBottom, 0);
    s.xRight = std::min(s.xRight, cxSource);
    s.yTop = std::min(s.yTop, cySource);
    *src = s;
    return true;
}

bool IsEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

// Bit = palette index, for a bitmap of one bit per pel held with a palette of two.
QImage MonoFromIndexed(const QImage& image) {
    QImage mono(image.size(), QImage::Format_Mono);
    if (mono.isNull()) return mono;
    mono.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uchar* out = mono.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (in[x] & 1) out[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
    return mono;
}

QImage MonoFromBits(const BYTE* pbBits, LONG cx, LONG cy) {
    if (cx <= 0 || cy <= 0 || cx > kMaxMonoSide || cy > kMaxMonoSide) return QImage();
    QImage mono(cx, cy, QImage::Format_Mono);
    if (mono.isNull()) return mono;
    const size_t cbRow = ((static_cast<size_t>(cx) + 31) / 32) * 4;
    const size_t cbCopy = std::min(cbRow, static_cast<size_t>(mono.bytesPerLine()));
    for (LONG y = 0; y < cy; ++y) std::memcpy(mono.scanLine(cy - 1 - y), pbBits + cbRow * static_cast<size_t>(y), cbCopy);
    return mono;
}

// The picture as the page keeps it, with the raster operation applied: source copy or
// inverted source copy.
bool PagePixels(const QImage& image, USHORT cBitCount, LONG lRop, QImage* out) {
    const bool invert = lRop == ROP_NOTSRCCOPY;
    if (!invert && lRop != ROP_SRCCOPY) return false;
    QImage pixels;
    if (cBitCount == 1 || image.format() == QImage::Format_Mono) {
        pixels = image.format() == QImage::Format_Mono ? image : MonoFromIndexed(image);
        // 1 bits are black: the page's table is black, white, so its bits are the inverse.
        if (!invert) pixels.invertPixels();
        pixels.setColorTable({kBlack, kWhite});
    } else if (image.format() == QImage::Format_Indexed8) {
        pixels = image;
        if (invert) {
            QList<QRgb> table = pixels.colorTable();
            for (QRgb& c : table) c = qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
            pixels.setColorTable(table);
        }
    } else {
        pixels = image.convertToFormat(QImage::Format_RGB32);
        if (!invert) pixels.invertPixels();
    }
    *out = pixels;
    return true;
}

LONG Fail(ERRORID err) {
    SetError(err);
    return GPI_ERROR;
}
}  // namespace

LONG DrawImageOnPage(PresSpace* ps, const QImage& image, USHORT cBitCount, LONG lCount, const POINTL* aptl, LONG lRop,
                     bool inclusive) {
    PrinterDevice* printer = PrinterOf(ps);
    if (printer == nullptr || !printer->inDocument) return Fail(PMERR_SPL_NO_DOCUMENT);
    RECTL dst, src;
    if (!PageRects(ps, lCount, aptl, image.width(), image.height(), inclusive, &dst, &src))
        return Fail(PMERR_INV_LENGTH_OR_COUNT);
    if (IsEmpty(dst) || IsEmpty(src)) return GPI_OK;
    const bool whole = src.xLeft == 0 && src.yBottom == 0 && src.xRight == image.width() && src.yTop == image.height();
    const QImage part = whole ? image
                              : image.copy(QRect(src.xLeft, image.height() - src.yTop, src.xRight - src.xLeft,
                                                 src.yTop - src.yBottom));
    QImage pixels;
    if (!PagePixels(part, cBitCount, lRop, &pixels)) return Fail(PMERR_INVALID_PARAMETERS);
    if (pixels.isNull()) return Fail(PMERR_INSUFFICIENT_MEMORY);
    printer->pictures.push_back(PagePicture{pixels, dst});
    return GPI_OK;
}

LONG DrawBitsOnPage(PresSpace* ps, const void* pBits, const BITMAPINFO2* pbmi, LONG lCount, const POINTL* aptl,
                    LONG lRop) {
    if (pbmi == nullptr || pBits == nullptr || pbmi->hdr.cbFix < 16) return Fail(PMERR_INV_INFO_TABLE);
    const LONG cx = static_cast<LONG>(pbmi->hdr.cx), cy = static_cast<LONG>(pbmi->hdr.cy);
    const USHORT cBits = static_cast<USHORT>(pbmi->hdr.cBitCount * std::max<USHORT>(1, pbmi->hdr.cPlanes));
    QImage image;
    if (cBits == 1) {
        image = MonoFromBits(static_cast<const BYTE*>(pBits), cx, cy);
    } else {
        bool ok = false;
        image = ImageFromBits(pbmi, static_cast<const BYTE*>(pBits), cx, cy, true, &ok);
        if (!ok) return Fail(PMERR_INV_INFO_TABLE);
    }
    if (image.isNull()) return Fail(PMERR_INSUFFICIENT_MEMORY);
    return DrawImageOnPage(ps, image, cBits, lCount, aptl, lRop, true);
}

}  // namespace pm
