// Internal: the page of a print job as a PDF document, and the compression of its pictures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pm/printer.h"

namespace pm {

// Where a document goes, piece by piece: the print server, or memory in the tests.
struct DocumentSink {
    virtual ~DocumentSink() = default;
    virtual bool Write(const void* pb, size_t cb) = 0;
};

struct MemorySink : DocumentSink {
    std::vector<uint8_t> bytes;
    bool Write(const void* pb, size_t cb) override {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(pb), static_cast<const uint8_t*>(pb) + cb);
        return true;
    }
};

// Writes one page of the paper size with the pictures at their places, each picture's pixels
// exact (no interpolation, lossless compression). False when the sink fails.
bool WritePdfPage(const PageGeometry& page, const std::vector<PagePicture>& pictures, DocumentSink& sink);

// One zlib stream of cRows rows of cbRow bytes each, which fillRow(row, buffer) produces on any
// of several threads. Bands of rows are compressed at the same time and handed to out in
// order as soon as each is ready, so that sending overlaps compressing. False when out fails.
using RowFiller = std::function<void(size_t row, uint8_t* pbRow)>;
bool DeflateRows(size_t cRows, size_t cbRow, const RowFiller& fillRow, DocumentSink& out);

}  // namespace pm
