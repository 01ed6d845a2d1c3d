// EXPORTBITMAP: builds the file image with the format's writer and saves it safely: the new
// file is written beside the old one under a temporary name, flushed and renamed over it, so a
// failed save never destroys the file that was there.
#include <atomic>
#include <cstring>
#include "imagelib/formats/registry.h"
#include "platform/cp/cp.h"
#include "runtime/runtime.h"

namespace {

const ULONG flCreateNew = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS;
const ULONG flOpenExport = OPEN_FLAGS_SEQUENTIAL | OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_WRITEONLY;
const ULONG cbTypeList = 28;
const int cTemporaryTries = 16;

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
    if (pfea) std::memcpy(pfea, abList, cbTypeList);
    return pfea;
}

// A name beside the target that no other save of this process uses at the same time.
void TemporaryName(PCSZ pszFileName, char* pszTemp, size_t cbTemp) {
    static std::atomic<ULONG> ulCounter{0};
    RtSnprintf(pszTemp, cbTemp, "%s.%u.lvtmp", pszFileName, (unsigned)ulCounter.fetch_add(1));
}

LONG WriteWhole(HFILE hf, const void* pv, ULONG cb) {
    ULONG cbWritten = 0;
    APIRET rc = DosWrite(hf, pv, cb, &cbWritten);
    if (rc != NO_ERROR) return (LONG)rc;
    if (cbWritten != cb) return ERROR_DISK_FULL;
    return (LONG)DosResetBuffer(hf);
}

// Creates the temporary file with the attribute, writes and flushes it; on failure removes it.
LONG WriteTemporary(PCSZ pszTemp, PFEA2LIST pfea, const void* pv, ULONG cb) {
    EAOP2 eaop{nullptr, pfea, 0};
    HFILE hf = 0;
    ULONG ulAction = 0;
    APIRET rc = DosOpen(pszTemp, &hf, &ulAction, cb, FILE_NORMAL, flCreateNew, flOpenExport, &eaop);
    if (rc != NO_ERROR) return (LONG)rc;
    LONG lResult = WriteWhole(hf, pv, cb);
    APIRET rcClose = DosClose(hf);
    if (lResult == NO_ERROR) lResult = (LONG)rcClose;
    if (lResult != NO_ERROR) DosDelete(pszTemp);
    return lResult;
}

// Creating a file that exists already fails with one of these; another name is tried then.
bool TemporaryNameTaken(LONG lResult) { return lResult == ERROR_OPEN_FAILED || lResult == ERROR_FILE_EXISTS; }

// Opening a read-only file to replace it fails; a rename would replace it all the same, so the
// old file's attribute is checked first.
bool ReadOnlyFile(PCSZ pszFileName) {
    FILESTATUS3 fs{};
    return DosQueryPathInfo(pszFileName, FIL_STANDARD, &fs, sizeof(fs)) == NO_ERROR &&
           (fs.attrFile & (FILE_READONLY | FILE_DIRECTORY)) == FILE_READONLY;
}

// A device or pipe named as the file takes the bytes as they are: it cannot be replaced, and
// there is nothing on it to lose.
LONG WriteInPlace(PCSZ pszName, const void* pv, ULONG cb) {
    HFILE hf = 0;
    ULONG ulAction = 0;
    APIRET rc = DosOpen(pszName, &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_FLAGS_SEQUENTIAL | OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, nullptr);
    if (rc != NO_ERROR) return (LONG)rc;
    ULONG cbWritten = 0;
    LONG lResult = (LONG)DosWrite(hf, pv, cb, &cbWritten);
    if (lResult == NO_ERROR && cbWritten != cb) lResult = ERROR_DISK_FULL;
    APIRET rcClose = DosClose(hf);
    return lResult != NO_ERROR ? lResult : (LONG)rcClose;
}

// The new file takes the place of the old one as the user knows it: a link keeps pointing at
// the file, which is replaced beside itself, and the replacement keeps the old permissions.
LONG SaveReplacing(PCSZ pszName, PFEA2LIST pfea, const void* pv, ULONG cb) {
    char szFileName[CCHMAXPATH];
    LONG lResult = (LONG)CpResolveLinks(pszName, szFileName, sizeof(szFileName));
    if (lResult != NO_ERROR) return lResult;
    if (CpIsDeviceOrPipe(szFileName)) return WriteInPlace(szFileName, pv, cb);
    char szTemp[CCHMAXPATH + 32];
    if (std::strlen(szFileName) + 20 >= sizeof(szTemp)) return ERROR_FILENAME_EXCED_RANGE;
    if (ReadOnlyFile(szFileName)) return ERROR_ACCESS_DENIED;
    lResult = ERROR_OPEN_FAILED;
    for (int iTry = 0; iTry < cTemporaryTries && TemporaryNameTaken(lResult); iTry++) {
        TemporaryName(szFileName, szTemp, sizeof(szTemp));
        lResult = WriteTemporary(szTemp, pfea, pv, cb);
    }
    if (lResult != NO_ERROR) return lResult;
    lResult = (LONG)CpCopyFileMode(szFileName, szTemp);
    if (lResult == NO_ERROR) lResult = (LONG)DosMove(szTemp, szFileName);
    if (lResult != NO_ERROR) DosDelete(szTemp);
    return lResult;
}

}  // namespace

extern "C" LONG EXPORTBITMAP(PBITMAPDATAHEADER pbmd, ULONG idFormat, PCSZ pszFileName) {
    PVOID pvFile = nullptr;
    ULONG cbFile = 0;
    LONG lResult = BuildFileImage(pbmd, idFormat, &pvFile, &cbFile);
    if (lResult != NO_ERROR) return lResult;
    PFEA2LIST pfea = BuildTypeAttribute();
    if (!pfea) {
        lResult = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        lResult = SaveReplacing(pszFileName, pfea, pvFile, cbFile);
        RTFREE(pfea);
    }
    DosFreeMem(pvFile);
    return lResult;
}
