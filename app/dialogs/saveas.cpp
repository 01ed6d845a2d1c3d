// Dialog 800, File save as: the writable formats, the target folder and the file name. A
// change of format changes the name's extension; Save and List... compose the full path.
#include <cstring>
#include <string>

#include "app/dialogs/dlgcommon.h"
#include "imagelib/morlane2.h"
#include "resources/ids.h"
#include "runtime/runtime.h"
#include "utility/morlane1.h"

namespace {
// Edits a format, folder and file name as separate controls and turns them into one path.
// UM_SETDATA splits the incoming path, a format choice by the user rewrites the name's extension,
// and Save or List checks the fields and stores the result in the instance before the dialog
// closes. UM_QUERYDATA returns that stored result, not the controls, so after a cancel the caller
// gets back the loaded format and the loaded path.
constexpr LONG kNameLimit = 256;
// Both slashes and the colon are refused, so the name cannot bring a folder or drive of its own;
// "*" and "?" pass, because the field also accepts masks.
constexpr char kIllegalCharacters[] = "<>|:\"/\\";

struct SAVEASINST {
    // TRUE while the code fills or selects in the format box, so that Control does not change the
    // name's extension.
    BOOL fInit;
    HWND hwndFormat;
    HWND hwndDirectory;
    HWND hwndName;
    // This and szPath hold the loaded values until Accept succeeds, which replaces both together.
    LONG idFormat;
    CHAR szPath[CCHMAXPATH];
};

SAVEASINST* InstanceOf(HWND hwnd) { return static_cast<SAVEASINST*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

// Cuts the text to cb - 1 bytes and always ends it with a zero; cb must be at least 1, or the
// subtraction wraps.
void CopyCut(PSZ pszOut, size_t cb, PCSZ psz) {
    size_t n = strnlen(psz, cb - 1);
    std::memcpy(pszOut, psz, n);
    pszOut[n] = '\0';
}

MRESULT Create(HWND hwnd) {
    auto* pi = static_cast<SAVEASINST*>(RTALLOC(sizeof(SAVEASINST)));
    RTASSERT(pi != nullptr);
    std::memset(pi, 0, sizeof *pi);
    // Stored before the format list is filled, since Control needs the instance to see fInit.
    WinSetWindowPtr(hwnd, QWL_USER, pi);
    pi->hwndFormat = WinWindowFromID(hwnd, IDC_SAVEAS_FORMAT);
    pi->hwndDirectory = WinWindowFromID(hwnd, IDC_SAVEAS_DIRECTORY);
    pi->hwndName = WinWindowFromID(hwnd, IDC_SAVEAS_NAME);
    WinSendMsg(pi->hwndName, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), nullptr);
    pi->fInit = TRUE;
    FILLFORMATLIST(pi->hwndFormat, FF_EXPORT);
    pi->fInit = FALSE;
    return MRFROMLONG(FALSE);
}

void Destroy(HWND hwnd) {
    if (SAVEASINST* pi = InstanceOf(hwnd)) RTFREE(pi);
    // Cleared so that a late WM_CONTROL finds null in Control instead of freed memory.
    WinSetWindowPtr(hwnd, QWL_USER, nullptr);
}

// List items carry their format number as the item handle, so a format is found whatever its place
// in the list.
LONG ItemWithHandle(HWND hwndList, LONG idFormat) {
    LONG c = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, nullptr, nullptr));
    for (LONG i = 0; i < c; ++i)
        if (LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMHANDLE, MPFROMLONG(i), nullptr)) == idFormat) return i;
    return LIT_NONE;
}

void LoadFields(SAVEASINST* pi, const SAVEASDATA* psd) {
    pi->fInit = TRUE;
    pi->idFormat = psd->idFormat;
    CopyCut(pi->szPath, sizeof pi->szPath, psd->szFileName);
    char szDirectory[CCHMAXPATH] = "";
    PCSZ pszName = pi->szPath;
    // "C:\ART\PIC.BMP" gives "C:\ART" and "PIC.BMP"; "C:\PIC.BMP" has its backslash at index 2
    // after a colon, so cch becomes 3 and the folder "C:\". For "\PIC.BMP" the folder is empty,
    // and Accept puts the backslash back.
    if (const char* pBackslash = std::strrchr(pi->szPath, '\\')) {
        size_t cch = static_cast<size_t>(pBackslash - pi->szPath);
        if (cch > 0 && pBackslash[-1] == ':') cch++;   // the root folder keeps its backslash
        std::memcpy(szDirectory, pi->szPath, cch);
        szDirectory[cch] = '\0';
        pszName = pBackslash + 1;
    }
    WinSetWindowText(pi->hwndName, pszName);
    WinSetWindowText(pi->hwndDirectory, szDirectory);
    LONG iItem = ItemWithHandle(pi->hwndFormat, psd->idFormat);
    // A format that is not in the list falls back to this one in the box; pi->idFormat keeps the
    // caller's number until Accept reads the selection.
    if (iItem == LIT_NONE) iItem = ItemWithHandle(pi->hwndFormat, FMT_OS2BMP1);
    WinSendMsg(pi->hwndFormat, LM_SELECTITEM, MPFROMLONG(iItem), MPFROMLONG(TRUE));
    pi->fInit = FALSE;
}

void StoreFields(const SAVEASINST* pi, SAVEASDATA* psd) {
    psd->idFormat = pi->idFormat;
    // Copies the whole destination array, so szPath must be at least as long as szFileName.
    std::memcpy(psd->szFileName, pi->szPath, sizeof psd->szFileName);
}

LONG SelectedFormat(const SAVEASINST* pi) {
    LONG iItem = LONGFROMMR(WinSendMsg(pi->hwndFormat, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr));
    // Callers need a selected item; ChangeExtension therefore tests for one before calling.
    RTASSERT(iItem != LIT_NONE);
    return LONGFROMMR(WinSendMsg(pi->hwndFormat, LM_QUERYITEMHANDLE, MPFROMLONG(iItem), nullptr));
}

void ChangeExtension(const SAVEASINST* pi) {
    if (LONGFROMMR(WinSendMsg(pi->hwndFormat, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), nullptr)) == LIT_NONE)
        return;   // the box was emptied
    // Room for an extension of three characters and its zero.
    char szExtension[4];
    GETFORMATDESCRIPTION(static_cast<ULONG>(SelectedFormat(pi)), nullptr, szExtension, nullptr);
    char szName[kNameLimit + 1];
    WinQueryWindowText(pi->hwndName, sizeof szName, szName);
    std::string name = szName;
    size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.bmp" becomes "a.b", and a name without a dot stays whole
    // and gains one.
    name.erase(dot == std::string::npos ? name.size() : dot);
    // The stem is cut to leave room for the dot and extension: with three letters, 252 + 1 + 3
    // gives exactly 256.
    name = name.substr(0, kNameLimit - 1 - std::strlen(szExtension)) + "." + szExtension;
    WinSetWindowText(pi->hwndName, name.c_str());
}

// Returns false in every case, so Accept can report a problem and leave in one statement, with the
// focus back in the name field.
bool Refuse(HWND hwnd, const SAVEASINST* pi, PCSZ pszMessage) {
    SETINFOMESSAGE(hwnd, "Lumivane", pszMessage);
    WinSetFocus(HWND_DESKTOP, pi->hwndName);
    return false;
}

// Checks the name and composes the path; false when the dialog stays.
bool Accept(HWND hwnd, SAVEASINST* pi) {
    LONG idFormat = SelectedFormat(pi);
    char szDirectory[CCHMAXPATH];
    char szName[kNameLimit + 1];
    WinQueryWindowText(pi->hwndDirectory, sizeof szDirectory, szDirectory);
    WinQueryWindowText(pi->hwndName, sizeof szName, szName);
    if (szName[0] == '\0') return Refuse(hwnd, pi, "No file name/mask specified.");
    if (RtStrpbrk(szName, kIllegalCharacters)) return Refuse(hwnd, pi, "Illegal character(s) in file name/mask.");
    size_t cchDirectory = std::strlen(szDirectory);
    // A root folder such as "C:\" already ends in a backslash and gets no second one.
    bool fSeparator = cchDirectory == 0 || szDirectory[cchDirectory - 1] != '\\';
    // Using >= keeps a byte for the final zero. RtSprintf is given no buffer size, so this test is
    // what keeps the path inside szPath.
    if (cchDirectory + (fSeparator ? 1 : 0) + std::strlen(szName) >= CCHMAXPATH)
        return Refuse(hwnd, pi, "File name/mask too long.");
    // Nothing in the instance changes before all checks have passed, so a refused name followed by
    // Cancel leaves the loaded data intact.
    pi->idFormat = idFormat;
    RtSprintf(pi->szPath, "%s%s%s", szDirectory, fSeparator ? "\\" : "", szName);
    return true;
}

MRESULT Command(HWND hwnd, USHORT id) {
    SAVEASINST* pi = InstanceOf(hwnd);
    switch (id) {
    case DID_OK:
    case DID_LIST:
        // The button's own id becomes the dialog result, which lets the caller tell Save from
        // List.
        if (Accept(hwnd, pi)) WinDismissDlg(hwnd, id);
        return nullptr;
    case DID_CANCEL: WinDismissDlg(hwnd, DID_CANCEL); return nullptr;
    default: return nullptr;
    }
}

MRESULT Control(HWND hwnd, USHORT id, USHORT code) {
    SAVEASINST* pi = InstanceOf(hwnd);
    // The instance is null before Create and after Destroy, and notifications can arrive at either
    // time.
    if (pi && id == IDC_SAVEAS_FORMAT && code == CBN_LBSELECT && !pi->fInit) ChangeExtension(pi);
    return nullptr;
}

}  // namespace

extern "C" MRESULT SaveAsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return Create(hwnd);
    case WM_DESTROY:
        Destroy(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    // Needs the instance made by WM_INITDLG, as does UM_QUERYDATA, which must also come before
    // WM_DESTROY frees it.
    case UM_SETDATA: LoadFields(InstanceOf(hwnd), static_cast<const SAVEASDATA*>(mp1)); return nullptr;
    case UM_QUERYDATA: StoreFields(InstanceOf(hwnd), static_cast<SAVEASDATA*>(mp1)); return nullptr;
    case WM_CONTROL: return Control(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_COMMAND: return Command(hwnd, SHORT1FROMMP(mp1));
    case WM_ADJUSTWINDOWPOS:
    case WM_SHOW: return ShowOnOwner(hwnd, msg, mp1, mp2, WinWindowFromID(hwnd, IDC_SAVEAS_NAME));
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
