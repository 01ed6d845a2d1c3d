#include "tools/convert/ppm.h"
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int WritePpmStream(const BITMAPDATAHEADER* pbmd, std::FILE* pf) {
    const ULONG cx = pbmd->bmp2.cx, cy = pbmd->bmp2.cy;
    BYTE abRgb[256][3] = {};
    for (ULONG i = 0; i < pbmd->bmp2.cclrUsed && i < 256; i++) {
        abRgb[i][0] = pbmd->argbColor[i].bRed;
        abRgb[i][1] = pbmd->argbColor[i].bGreen;
        abRgb[i][2] = pbmd->argbColor[i].bBlue;
    }
    if (std::fprintf(pf, "P6\n%u %u\n255\n", (unsigned)cx, (unsigned)cy) < 0) return errno ? errno : EIO;
    std::vector<BYTE> row((size_t)cx * 3);
    for (ULONG y = cy; y-- > 0;) {   // the block is bottom-up, PPM top-down
        const BYTE* pbPixel = BlockPixels(pbmd) + (size_t)y * Stride(cx);
        BYTE* pbOut = row.data();
        for (ULONG x = 0; x < cx; x++, pbOut += 3) {
            const BYTE* pbColor = abRgb[pbPixel[x]];
            pbOut[0] = pbColor[0];
            pbOut[1] = pbColor[1];
            pbOut[2] = pbColor[2];
        }
        if (std::fwrite(row.data(), 1, row.size(), pf) != row.size()) return errno ? errno : EIO;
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
