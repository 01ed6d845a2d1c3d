// One libFuzzer harness for every picture reader; FUZZ_READER names the reader at build time.
// The input is handed over as the file importer hands a file over: in a zero-filled buffer of
// whole pages, at least 4096 bytes, with zeros after the end of the data.
#include <cstdlib>
#include <cstring>
#include "imagelib/formats/formats.h"
#include "platform/cp/cp.h"

namespace {

// Both byte orders of TIFF are driven from one target, chosen as the importer chooses them.
[[maybe_unused]] LONG ReadTIFF(PBYTE pbFile, ULONG cbFile, PBITMAPDATAHEADER* ppbmd, PULONG pidFormat) {
    if (pbFile[0] == 'M')
        return ReadTIFFMotorola(pbFile, cbFile, ppbmd, pidFormat);
    return ReadTIFFIntel(pbFile, cbFile, ppbmd, pidFormat);
}

size_t BufferSize(size_t cbData) {
    size_t cb = cbData < 4096 ? 4096 : cbData;
    return (cb + 4095) & ~size_t(4095);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData) {
    if (cbData > 0xFFFFFFFFu)
        return 0;
    size_t cbBuffer = BufferSize(cbData);
    PBYTE pbFile = static_cast<PBYTE>(std::calloc(cbBuffer, 1));
    if (!pbFile)
        return 0;
    if (cbData)
        std::memcpy(pbFile, pbData, cbData);

    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    LONG rc = FUZZ_READER(pbFile, static_cast<ULONG>(cbData), &pbmd, &idFormat);
    if (rc == 0) {
        // A reader that succeeds hands over a complete block: touch its last pixel row.
        if (!pbmd || pbmd->cbSize != BITMAPDATA_HEADER_SIZE + pbmd->bmp2.cbImage || idFormat < 1 || idFormat > 9)
            std::abort();
        volatile BYTE bLast = BlockPixels(pbmd)[pbmd->bmp2.cbImage - 1];
        (void)bLast;
        DosFreeMem(pbmd);
    } else if (pbmd || idFormat) {
        std::abort();   // a failing reader must not write its out-parameters
    }
    std::free(pbFile);
    return 0;
}
