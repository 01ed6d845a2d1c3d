// EXPORTBITMAP: builds the file image with the format's writer and saves it through the file
// layer's safe save, so a failed save never destroys the file that was there. An 8-bit BMP is
// saved from the block itself: its headers, then the pixel area in one write.
#include <cstring>
#include "imagelib/formats/bmp.h"
#include "imagelib/formats/registry.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

const ULONG cbTypeList = 28;

// The 28-byte list of the .TYPE attribute: "Bitmap" as an EAT_ASCII value.
PFEA2LIST BuildTypeAttribute() {
    static const BYTE abList[cbTypeList] = {
        28, 0, 0, 0,                         // cbList
        0, 0, 0, 0,                          // oNextEntryOffset
        0,                                   // fEA
        5,                                   // cbName
        10, 0,                               // cbValue
        '.', 'T', 'Y', 'P', 'E', 0,          // szName
        0xFD, 0xFF,                          // EAT_ASCII
        6, 0,                                // value length
        'B', 'i', 't', 'm', 'a', 'p',
    };
    PFEA2LIST pfea = static_cast<PFEA2LIST>(RTALLOC(cbTypeList));
    std::memcpy(pfea, abList, cbTypeList);
    return pfea;
}

// Writes all the pieces to the save or gives it up, keeping the old file.
APIRET SavePieces(PCSZ pszFileName, const void* const* apv, const ULONG* acb, ULONG cPieces, ULONG cbFile) {
    PFEA2LIST pfea = BuildTypeAttribute();
    EAOP2 eaop{nullptr, pfea, 0};
    HFILE hf = 0;
    APIRET rc = CpOpenSave(pszFileName, cbFile, &eaop, &hf);
    RTFREE(pfea);
    if (rc != NO_ERROR) return rc;
    for (ULONG i = 0; i < cPieces && rc == NO_ERROR; i++) rc = CpWriteSave(hf, apv[i], acb[i]);
    if (rc != NO_ERROR) {
        CpAbandonSave(hf);
        return rc;
    }
    return CpCommitSave(hf);
}

bool IsBmpFormat(ULONG idFormat) { return idFormat == FMT_OS2BMP1 || idFormat == FMT_OS2BMP2 || idFormat == FMT_WINBMP; }

}  // namespace

extern "C" LONG EXPORTBITMAP(PBITMAPDATAHEADER pbmd, ULONG idFormat, PCSZ pszFileName) {
    BYTE abHeaders[BMP_MAX_HEADERS];
    ULONG cbHeaders = 0, cbFile = 0;
    if (IsBmpFormat(idFormat) && BmpHeadersOfBlockRows(pbmd, idFormat, abHeaders, &cbHeaders, &cbFile)) {
        const void* const apv[] = {abHeaders, BlockPixels(pbmd)};
        const ULONG acb[] = {cbHeaders, cbFile - cbHeaders};
        return (LONG)SavePieces(pszFileName, apv, acb, 2, cbFile);
    }
    PVOID pvFile = nullptr;
    LONG lResult = BuildFileImage(pbmd, idFormat, &pvFile, &cbFile);
    if (lResult != NO_ERROR) return lResult;
    const void* const apv[] = {pvFile};
    lResult = (LONG)SavePieces(pszFileName, apv, &cbFile, 1, cbFile);
    DosFreeMem(pvFile);
    return lResult;
}
