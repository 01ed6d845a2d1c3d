// The page of a print job as a one-page PDF document: the paper as media box, the printable
// area as clip, and each picture as an image of its own pixels (indexed colours, one bit per
// pel, or RGB), deflated without loss and drawn without interpolation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pm/printer_pdf.h"

namespace pm {

namespace {
// A point is 1/72 inch and an inch is 2540 hundredths of a millimetre, so A4's 21000 becomes
// 595.2756 points.
constexpr double kPointsPerHmm = 72.0 / 2540.0;

// PDF numbers have no exponent form, hence the fixed four decimals.
std::string Number(double v) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.4f", v);
    return sz;
}

// The pixels of a picture as PDF image rows, each with the byte of its row filter in front:
// a row like the one above it is sent as its difference to it (all zeros), any other as it is.
struct ImageRows {
    // Held by reference, so the picture must outlive this object; it is declared first because the
    // constructor's helpers read it.
    const QImage& image;
    size_t cbPixels;   // bytes of one row's pixels
    int cBits, cColors;
    std::string colorSpace;

    explicit ImageRows(const QImage& img) : image(img) {
        const size_t cx = static_cast<size_t>(img.width());
        switch (img.format()) {
        case QImage::Format_Mono:
            // Rounded up to whole bytes, so 10 pels take 2; the scan line's alignment padding
            // stays out.
            cbPixels = (cx + 7) / 8;
            cBits = 1;
            cColors = 1;
            // In DeviceGray at one bit, 0 is black and 1 is white, which is exactly this table, so
            // no palette need be written.
            colorSpace = IsBlackWhite() ? "/DeviceGray" : Indexed();
            break;
        case QImage::Format_Indexed8:
            cbPixels = cx;
            cBits = 8;
            cColors = 1;
            colorSpace = Indexed();
            break;
        default:
            cbPixels = 3 * cx;
            cBits = 8;
            cColors = 3;
            colorSpace = "/DeviceRGB";
            break;
        }
    }

    size_t RowBytes() const { return 1 + cbPixels; }

    // Predictor 15 announces PNG filters, chosen by each row's leading byte. The reader derives
    // the row length from these values, so they must agree with cbPixels.
    std::string DecodeParms() const {
        return "<< /Predictor 15 /Colors " + std::to_string(cColors) + " /BitsPerComponent " + std::to_string(cBits) +
               " /Columns " + std::to_string(image.width()) + " >>";
    }

    bool IsBlackWhite() const {
        // The masks drop the alpha byte, so only the colours decide.
        return image.colorCount() == 2 && (image.color(0) & 0xFFFFFF) == 0 && (image.color(1) & 0xFFFFFF) == 0xFFFFFF;
    }

    std::string Indexed() const {
        std::string hex;
        char sz[8];
        for (QRgb c : image.colorTable()) {
            std::snprintf(sz, sizeof sz, "%02X%02X%02X", qRed(c), qGreen(c), qBlue(c));
            hex += sz;
        }
        // The number is the highest valid index, not the count: a table of 256 colours gives 255.
        return "[/Indexed /DeviceRGB " + std::to_string(std::max(0, image.colorCount() - 1)) + " <" + hex + ">]";
    }

    // Runs on several compression threads at once, in no fixed row order, so it only reads the
    // image and compares with the source row above instead of anything produced earlier. The
    // reader undoes the filter after inflating, so a row may refer to one in the previous band.
    void Fill(size_t row, uint8_t* pb) const {
        enum : uint8_t { kNone = 0, kUp = 2 };
        const uchar* line = image.constScanLine(static_cast<int>(row));
        // RGB32 holds 4 bytes per pel in memory but 3 in the output, so the comparison length
        // differs from cbPixels here.
        const size_t cbLine = image.format() == QImage::Format_RGB32 ? 4 * static_cast<size_t>(image.width()) : cbPixels;
        if (row > 0 && std::memcmp(line, image.constScanLine(static_cast<int>(row) - 1), cbLine) == 0) {
            pb[0] = kUp;
            std::memset(pb + 1, 0, cbPixels);
            return;
        }
        pb[0] = kNone;
        ++pb;
        if (image.format() != QImage::Format_RGB32) {
            std::memcpy(pb, line, cbPixels);
            return;
        }
        const QRgb* px = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < image.width(); ++x, pb += 3) {
            pb[0] = static_cast<uint8_t>(qRed(px[x]));
            pb[1] = static_cast<uint8_t>(qGreen(px[x]));
            pb[2] = static_cast<uint8_t>(qBlue(px[x]));
        }
    }
};

// Counts the bytes it passes on, for the cross-reference table.
struct CountingSink : DocumentSink {
    DocumentSink& next;
    uint64_t offset = 0;
    explicit CountingSink(DocumentSink& n) : next(n) {}
    bool Write(const void* pb, size_t cb) override {
        offset += cb;
        return next.Write(pb, cb);
    }
};

// Numbers the objects and remembers where each begins. Everything goes through out_, as the
// cross-reference table is only right if every byte is counted.
class PdfWriter {
public:
    explicit PdfWriter(DocumentSink& sink) : out_(sink) {}

    // The first failure sticks: later calls write nothing and return false.
    bool Put(const std::string& s) { return ok_ = ok_ && out_.Write(s.data(), s.size()); }

    bool BeginObject(int n) {
        if (offsets_.size() <= static_cast<size_t>(n)) offsets_.resize(static_cast<size_t>(n) + 1, 0);
        // Taken before the object's header is written, because the table must point at its number.
        offsets_[static_cast<size_t>(n)] = out_.offset;
        return Put(std::to_string(n) + " 0 obj\n");
    }

    bool Object(int n, const std::string& body) { return BeginObject(n) && Put(body + "\nendobj\n"); }

    bool Stream(int n, const std::string& data) {
        // The length covers the data alone, without the line break before endstream.
        return BeginObject(n) && Put("<< /Length " + std::to_string(data.size()) + " >>\nstream\n") && Put(data) &&
               Put("\nendstream\nendobj\n");
    }

    // An image whose compressed length follows as object n + 1.
    bool Image(int n, const QImage& image) {
        ImageRows rows(image);
        // The length is a reference because the bands go out while others are still being
        // compressed, before the total is known.
        const std::string dict = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width()) +
                                 " /Height " + std::to_string(image.height()) + " /ColorSpace " + rows.colorSpace +
                                 " /BitsPerComponent " + std::to_string(rows.cBits) +
                                 " /Interpolate false /Filter /FlateDecode /DecodeParms " + rows.DecodeParms() +
                                 " /Length " + std::to_string(n + 1) + " 0 R >>";
        if (!BeginObject(n) || !Put(dict + "\nstream\n")) return false;
        const uint64_t start = out_.offset;
        // DeflateRows writes to out_ directly, bypassing Put, so its result is stored in ok_ by
        // hand. It joins its threads before returning, which keeps the captured rows valid.
        ok_ = DeflateRows(static_cast<size_t>(image.height()), rows.RowBytes(),
                          [&rows](size_t row, uint8_t* pb) { rows.Fill(row, pb); }, out_);
        const uint64_t cb = out_.offset - start;
        return ok_ && Put("\nendstream\nendobj\n") && Object(n + 1, std::to_string(cb));
    }

    // Must come last. Size is the highest object number plus one: one picture ends at object 6 and
    // gives 7.
    bool Finish(int root) {
        const uint64_t xref = out_.offset;
        std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
        char sz[24];
        for (size_t i = 1; i < offsets_.size(); ++i) {
            // A table entry must be exactly 20 bytes, line end included, since readers seek by
            // entry number; hence the blank before the line break.
            std::snprintf(sz, sizeof sz, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[i]));
            table += sz;
        }
        return Put(table + "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(root) +
                   " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    }

private:
    CountingSink out_;
    std::vector<uint64_t> offsets_;
    bool ok_ = true;
};

// Draws every picture into its rectangle, clipped to the printable area.
std::string PageContent(const PageGeometry& page, const std::vector<PagePicture>& pictures) {
    // At 300 dpi a pel is 0.24 points, so 600 pels span 144.
    const double ptPerPel = 72.0 / page.dpi;
    const double x0 = page.left * kPointsPerHmm, y0 = page.bottom * kPointsPerHmm;
    // "W n" makes the rectangle the clip without painting it; the outer q and Q enclose all
    // pictures so that it holds for each.
    std::string s = "q " + Number(x0) + " " + Number(y0) + " " + Number(page.cxPels() * ptPerPel) + " " +
                    Number(page.cyPels() * ptPerPel) + " re W n\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const RECTL& r = pictures[i].rcl;
        // An image fills the unit square, which cm scales and moves to the rectangle. Both origins
        // are lower left, so nothing is flipped. The inner q and Q stop the matrices from
        // accumulating, and later pictures cover earlier ones.
        s += "q " + Number((r.xRight - r.xLeft) * ptPerPel) + " 0 0 " + Number((r.yTop - r.yBottom) * ptPerPel) + " " +
             Number(x0 + r.xLeft * ptPerPel) + " " + Number(y0 + r.yBottom * ptPerPel) + " cm /Im" +
             std::to_string(i) + " Do Q\n";
    }
    return s + "Q\n";
}

// Objects: 1 catalog, 2 page tree, 3 page, 4 content, then each picture and its length.
constexpr int kFirstImage = 5;
// Picture 0 gets objects 5 and 6, picture 1 gets 7 and 8.
int ImageObject(size_t i) { return kFirstImage + 2 * static_cast<int>(i); }
}  // namespace

bool WritePdfPage(const PageGeometry& page, const std::vector<PagePicture>& pictures, DocumentSink& sink) {
    PdfWriter pdf(sink);
    std::string images;
    // These names must match the ones PageContent draws by.
    for (size_t i = 0; i < pictures.size(); ++i)
        images += " /Im" + std::to_string(i) + " " + std::to_string(ImageObject(i)) + " 0 R";
    const std::string mediaBox =
        "[0 0 " + Number(page.cxPaper * kPointsPerHmm) + " " + Number(page.cyPaper * kPointsPerHmm) + "]";
    // The bytes above 127 in the second line mark the file as binary for transfer programs.
    bool ok = pdf.Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") && pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>") &&
              pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>") &&
              pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Resources << /XObject <<" +
                                images + " >> >> /Contents 4 0 R >>") &&
              pdf.Stream(4, PageContent(page, pictures));
    for (size_t i = 0; ok && i < pictures.size(); ++i) ok = pdf.Image(ImageObject(i), pictures[i].image);
    return ok && pdf.Finish(1);
}

}  // namespace pm
