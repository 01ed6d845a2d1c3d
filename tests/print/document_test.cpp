// The page document of a print job, read back by other programs: pictures at their places with
// their own pixels, and the compressed bands joined into one stream.
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/pm/printer_pdf.h"
#include "tests/print/raster.h"

using namespace pm;

namespace {
// Rows come in pairs of equal ones, which the document sends as differences.
QImage IndexedPicture(int cx, int cy) {
    QImage image(cx, cy, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < cx * cy; ++i) table.append(qRgb((i * 53) % 256, (i * 101 + 40) % 256, (255 - i * 7) % 256));
    image.setColorTable(table);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) image.scanLine(y)[x] = static_cast<uchar>(y / 2 * cx + x);
    return image;
}

QImage MonoPicture(int cx, int cy) {
    QImage image(cx, cy, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) image.setPixel(x, y, (x * x + 3 * y) % 5 < 2 ? 1 : 0);
    return image;
}

QImage RgbPicture(int cx, int cy) {
    QImage image(cx, cy, QImage::Format_RGB32);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) image.setPixel(x, y, qRgb(x * 50, y / 2 * 50, 200));
    return image;
}

// The colour the page should show at device pel (x, y), counted from the lower left of the
// printable area: the last picture covering it, else paper white.
QRgb Expected(const std::vector<PagePicture>& pictures, LONG x, LONG y) {
    QRgb c = qRgb(255, 255, 255);
    for (const PagePicture& p : pictures) {
        const RECTL& r = p.rcl;
        if (x < r.xLeft || x >= r.xRight || y < r.yBottom || y >= r.yTop) continue;
        const int sx = static_cast<int>((x - r.xLeft) * p.image.width() / (r.xRight - r.xLeft));
        const int sy = static_cast<int>((y - r.yBottom) * p.image.height() / (r.yTop - r.yBottom));
        c = p.image.pixel(sx, p.image.height() - 1 - sy) | 0xFF000000;
    }
    return c;
}

TEST(PageDocument, PicturesArePlacedWithTheirOwnPixels) {
    PageGeometry page;
    page.cxPaper = 2 * 2540;                // 2 x 1.5 inches, 100 dpi
    page.cyPaper = 3 * 2540 / 2;
    page.dpi = 100;
    page.left = 254;                        // 10 pels
    page.bottom = 508;                      // 20 pels
    ASSERT_EQ(page.cxPels(), 190);
    ASSERT_EQ(page.cyPels(), 130);
    const std::vector<PagePicture> pictures = {
        {IndexedPicture(8, 6), RECTL{5, 7, 29, 25}},        // three pels a pixel
        {MonoPicture(40, 20), RECTL{100, 50, 140, 70}},     // one pel a pixel
        {RgbPicture(5, 5), RECTL{150, 100, 160, 110}},      // two pels a pixel
        {IndexedPicture(2, 2), RECTL{-5, -5, 5, 5}},        // partly outside: clipped
    };
    MemorySink sink;
    ASSERT_TRUE(WritePdfPage(page, pictures, sink));
    const std::string path = testing::TempDir() + "page_document.pdf";
    ASSERT_TRUE(WriteFile(path, sink.bytes.data(), sink.bytes.size()));
    // Four raster pixels a pel: pdftoppm smooths pictures it enlarges less than four times.
    const QImage raster = RasterisePdf(path, 4 * page.dpi);
    std::remove(path.c_str());
    ASSERT_EQ(raster.size(), QSize(800, 600));
    int cWrong = 0;
    for (LONG y = -20; y < 130; ++y)
        for (LONG x = -10; x < 190; ++x) {
            const int col = static_cast<int>(4 * (x + 10) + 2), row = static_cast<int>(raster.height() - 1 - (4 * (y + 20) + 2));
            const bool printable = x >= 0 && y >= 0 && x < page.cxPels() && y < page.cyPels();
            const QRgb want = printable ? Expected(pictures, x, y) : qRgb(255, 255, 255);
            if ((raster.pixel(col, row) | 0xFF000000) != want && ++cWrong <= 5)
                ADD_FAILURE() << "pel " << x << "," << y << ": " << std::hex << raster.pixel(col, row) << " not " << want;
        }
    EXPECT_EQ(cWrong, 0);
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, size_t cbExpected) {
    std::vector<uint8_t> out(cbExpected + 1);
    uLongf cb = out.size();
    if (uncompress(out.data(), &cb, in.data(), in.size()) != Z_OK) return {};
    out.resize(cb);
    return out;
}

TEST(PageDocument, CompressedBandsJoinIntoOneStream) {
    struct {
        size_t cRows, cbRow;
    } const kCases[] = {{0, 5}, {1, 3}, {3000, 1001}, {70, 40000}};
    for (const auto& c : kCases) {
        std::vector<uint8_t> data(c.cRows * c.cbRow);
        uint32_t seed = 12345;
        for (size_t i = 0; i < data.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            data[i] = (i / 97) % 3 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(i / 300);
        }
        MemorySink sink;
        ASSERT_TRUE(DeflateRows(c.cRows, c.cbRow,
                                [&](size_t row, uint8_t* pb) { memcpy(pb, &data[row * c.cbRow], c.cbRow); }, sink));
        EXPECT_EQ(Inflate(sink.bytes, data.size()), data) << c.cRows << " rows of " << c.cbRow;
    }
}

struct FailingSink : DocumentSink {
    size_t cbLeft;
    explicit FailingSink(size_t cb) : cbLeft(cb) {}
    bool Write(const void*, size_t cb) override {
        if (cb > cbLeft) return false;
        cbLeft -= cb;
        return true;
    }
};

TEST(PageDocument, AFailingSinkEndsTheDocument) {
    std::vector<PagePicture> pictures = {{RgbPicture(2000, 1500), RECTL{0, 0, 100, 100}}};
    PageGeometry page;
    for (size_t cb : {size_t{10}, size_t{400}, size_t{200000}}) {
        FailingSink sink(cb);
        EXPECT_FALSE(WritePdfPage(page, pictures, sink)) << cb;
    }
}
}  // namespace
