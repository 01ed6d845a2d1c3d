// EXPORTBITMAP: builds the file image with the format's writer and saves it through the file
// layer's safe save, so a failed save never destroys the file that was there.
#include <cstring>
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

}  // namespace

extern "C" LONG EXPORTBITMAP(PBITMAPDATAHEADER pbmd, ULONG idFormat, PCSZ pszFileName) {
    PVOID pvFile = nullptr;
    ULONG cbFile = 0;
    LONG lResult = BuildFileImage(pbmd, idFormat, &pvFile, &cbFile);
    if (lResult != NO_ERROR) return lResult;
    PFEA2LIST pfea = BuildTypeAttribute();
    EAOP2 eaop{nullptr, pfea, 0};
    lResult = (LONG)CpSaveFile(pszFileName, pvFile, cbFile, &eaop);
    RTFREE(pfea);
    DosFreeMem(pvFile);
    return lResult;
}
