#include "tools/convert/ppm.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Rows are converted and written in chunks of about this many bytes.
const size_t cbChunk = 1 << 18;

// Each index's colour as red, green, blue and a spare byte, so that a pixel is one 4-byte
// store; the next pixel's store overwrites the spare byte.
void BuildColorTable(const BITMAPDATAHEADER* pbmd, uint32_t* paul) {
    for (ULONG i = 0; i < 256; i++) {
        const RGB2 c = i < pbmd->bmp2.cclrUsed ? pbmd->argbColor[i] : RGB2{};
        const BYTE ab[4] = {c.bRed, c.bGreen, c.bBlue, 0};
        std::memcpy(&paul[i], ab, 4);
    }
}

void ConvertRow(const BYTE* pbPixel, ULONG cx, const uint32_t* paulColor, BYTE* pbOut) {
    for (ULONG x = 0; x < cx; x++) std::memcpy(pbOut + 3 * (size_t)x, &paulColor[pbPixel[x]], 4);
}

}  // namespace

int WritePpmStream(const BITMAPDATAHEADER* pbmd, std::FILE* pf) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    uint32_t aulColor[256];
    BuildColorTable(pbmd, aulColor);
    if (std::fprintf(pf, "P6\n%u %u\n255\n", (unsigned)cx, (unsigned)cy) < 0) return errno ? errno : EIO;
    const size_t cbRow = (size_t)cx * 3;
    const size_t cRowsPerChunk = cbRow >= cbChunk ? 1 : cbChunk / cbRow;
    std::vector<BYTE> chunk(cbRow * cRowsPerChunk + 1);   // one spare byte for the last 4-byte store
    ULONG y = cy;   // the block is bottom-up, PPM top-down
    while (y > 0) {
        size_t cRows = 0;
        for (; cRows < cRowsPerChunk && y > 0; cRows++) {
            y--;
            ConvertRow(BlockPixels(pbmd) + (size_t)y * Stride(cx), cx, aulColor, chunk.data() + cRows * cbRow);
        }
        const size_t cb = cRows * cbRow;
        if (std::fwrite(chunk.data(), 1, cb, pf) != cb) return errno ? errno : EIO;
    }
    return std::fflush(pf) == 0 ? 0 : (errno ? errno : EIO);
}

int WritePpmFile(const BITMAPDATAHEADER* pbmd, const char* pszPath) {
    const std::string strTemp = std::string(pszPath) + "." + std::to_string(getpid()) + ".lvtmp";
    std::FILE* pf = std::fopen(strTemp.c_str(), "wbx");
    if (!pf) return errno;
    int iError = WritePpmStream(pbmd, pf);
    if (iError == 0 && fsync(fileno(pf)) != 0) iError = errno;
    if (std::fclose(pf) != 0 && iError == 0) iError = errno ? errno : EIO;
    if (iError == 0 && std::rename(strTemp.c_str(), pszPath) != 0) iError = errno;
    if (iError != 0) std::remove(strTemp.c_str());
    return iError;
}
