// Memory for large bitmaps: a picture of some megabytes is filled right after it is made
// (the display bitmap of a 4000 x 3000 picture is 12 MB), and on 4 KB pages each page's first
// touch is a fault of its own. Mapped whole and advised for 2 MB pages, such an image takes a
// fault and a clear per 2 MB instead, which halves the time to fill it.
#include <sys/mman.h>
#include <cstdint>

#include "platform/pm/gpi.h"

namespace pm {

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kLargeImage = 4 * kLargePage;   // smaller images come from Qt's own allocator

struct Mapping {
    void* p;
    size_t cb;
};

void Unmap(void* pv) {
    auto* m = static_cast<Mapping*>(pv);
    munmap(m->p, m->cb);
    delete m;
}
}  // namespace

QImage NewImage(LONG cx, LONG cy, QImage::Format format) {
    if (cx <= 0 || cy <= 0 || (format != QImage::Format_Indexed8 && format != QImage::Format_RGB32)) return QImage(cx, cy, format);
    const qsizetype cbRow = static_cast<qsizetype>(cx) * (format == QImage::Format_Indexed8 ? 1 : 4);
    const qsizetype cbAlignedRow = (cbRow + 3) & ~qsizetype{3};
    const size_t cb = static_cast<size_t>(cbAlignedRow) * static_cast<size_t>(cy);
    if (cb < kLargeImage) return QImage(cx, cy, format);
    auto* m = new Mapping{mmap(nullptr, cb + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), cb + kLargePage};
    if (m->p == MAP_FAILED) {
        delete m;
        return QImage(cx, cy, format);
    }
    auto* pb = reinterpret_cast<uchar*>((reinterpret_cast<uintptr_t>(m->p) + kLargePage - 1) & ~uintptr_t{kLargePage - 1});
    madvise(pb, cb, MADV_HUGEPAGE);   // only advice: the image works the same on small pages
    QImage img(pb, cx, cy, cbAlignedRow, format, Unmap, m);
    if (img.isNull()) Unmap(m);
    return img;
}

}  // namespace pm
