// Printed pages as other programs see them: a PDF rasterised with pdftoppm.
#pragma once
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

// The first page of the PDF at dpi pixels per inch, without anti-aliasing, or only the part
// crop of it (in pixels of the whole page, from its upper left corner); null when pdftoppm fails.
inline QImage RasterisePdf(const std::string& pdf, int dpi, const QRect& crop = QRect()) {
    const std::string out = pdf + ".raster";
    std::string area;
    if (!crop.isNull())
        area = " -x " + std::to_string(crop.x()) + " -y " + std::to_string(crop.y()) + " -W " +
               std::to_string(crop.width()) + " -H " + std::to_string(crop.height());
    const std::string command = "pdftoppm -r " + std::to_string(dpi) + area + " -aa no -aaVector no -png -singlefile '" +
                                pdf + "' '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return QImage();
    QImage image(QString::fromStdString(out + ".png"));
    std::remove((out + ".png").c_str());
    return image.convertToFormat(QImage::Format_RGB32);
}

inline bool WriteFile(const std::string& path, const void* pb, size_t cb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(pb, 1, cb, f) == cb;
    return std::fclose(f) == 0 && ok;
}
