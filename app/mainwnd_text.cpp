// The frame title and the status line text.
#include "app/mainwnd_text.h"

#include <cstring>

#include "app/mainwnd_menu.h"
#include "runtime/runtime.h"

namespace {
struct BUSYTEXT {
    ULONG fsFlag;
    PCSZ pszText;
};
// The first flag that is set names what the status line shows.
const BUSYTEXT aBusyTexts[] = {
    {ST_MERGING, "merging..."}, {ST_CROPPING, "cropping..."}, {ST_READING, "reading..."},
    {ST_CREATING, "creating..."}, {ST_PASTING, "pasting..."}, {ST_SAVING, "saving..."},
    {ST_COPYING, "copying..."}, {ST_PRINTING, "printing..."}, {ST_WORKING, "working..."},
};

// Cuts pszMore off rather than overrun the cb bytes of psz, and keeps the result terminated. psz
// must already hold a string, which is why the callers write '\0' first. With cb 10 and 8
// characters present, one more fits; with 9 nothing is added.
void Append(PSZ psz, size_t cb, PCSZ pszMore) {
    size_t n = strnlen(psz, cb);
    if (n + 1 >= cb) return;
    size_t cMore = strnlen(pszMore, cb - n - 1);
    std::memcpy(psz + n, pszMore, cMore);
    psz[n + cMore] = '\0';
}

// Returns a pointer into pszPath, not a copy; a path without a backslash comes back whole.
PCSZ LastComponent(PCSZ pszPath) {
    PCSZ psz = std::strrchr(pszPath, '\\');
    return psz ? psz + 1 : pszPath;
}

// The colour count that the current conversion mode shows.
ULONG ShownColors(const WINDATA* pw, const BITMAPDATAHEADER* pbmd) {
    if (pw->iConvert == CONV_MONO || pw->iConvert == CONV_MONO_DITHER) return 2;
    // Takes in grey and colour, dithered or not, because CONV_GREY to CONV_COLOR_DITHER are the
    // highest modes, 3 to 6.
    if (pw->iConvert >= CONV_GREY) return 16;
    return pbmd->bmp2.cclrUsed;
}
}  // namespace

// The longest full path, 259 characters, makes 8 + 3 + 259 + 1 = 271, so the closing "*" still
// fits in the buffer of UpdateTitle.
void ComposeTitle(const WINDATA* pw, PSZ pszTitle, size_t cbTitle) {
    pszTitle[0] = '\0';
    Append(pszTitle, cbTitle, "Lumivane");
    if (pw->fNoName || !PictureOpen(pw)) return;
    Append(pszTitle, cbTitle, " - ");
    if (IsUntitled(pw->szFile))
        Append(pszTitle, cbTitle, "(Untitled)");
    else
        Append(pszTitle, cbTitle, pw->fFullPath ? pw->szFile : LastComponent(pw->szFile));
    if (pw->cModified != 0) Append(pszTitle, cbTitle, "*");
}

void ComposeStatus(const WINDATA* pw, const BITMAPDATAHEADER* pbmd, PSZ pszStatus, size_t cbStatus) {
    pszStatus[0] = '\0';
    // Busy flags win over the description: ST_READING together with ST_WORKING shows "reading...".
    for (const BUSYTEXT& bt : aBusyTexts) {
        if (pw->fsStatus & bt.fsFlag) {
            Append(pszStatus, cbStatus, bt.pszText);
            return;
        }
    }
    if (!(pw->fsStatus & ST_LOADED) || pbmd == nullptr) return;
    ULONG cColors = ShownColors(pw, pbmd);
    // Gives, for example, "640  x  480,  16 colors  (100%)".
    RtSnprintf(pszStatus, cbStatus, "%i  x  %i,  %i color%s  (%i%%)", static_cast<int>(pbmd->bmp2.cx),
               static_cast<int>(pbmd->bmp2.cy), static_cast<int>(cColors), cColors == 1 ? "" : "s",
               static_cast<int>(pw->lZoom));
}

void UpdateTitle(HWND, PWINDATA pw) {
    CHAR szTitle[CCHMAXTITLE + 1], szOld[CCHMAXTITLE + 1];
    ComposeTitle(pw, szTitle, sizeof szTitle);
    WinQueryWindowText(pw->hwndFrame, sizeof szOld, szOld);
    // The frame is left alone when its title would not change.
    if (std::strcmp(szOld, szTitle) != 0) WinSetWindowText(pw->hwndFrame, szTitle);
}

void UpdateStatus(HWND, PWINDATA pw) {
    CHAR szStatus[CCHMAXSTATUS];
    // CurrentBlock needs an open picture, so it is not called without one.
    ComposeStatus(pw, PictureOpen(pw) ? CurrentBlock(pw) : nullptr, szStatus, sizeof szStatus);
    if (pw->hwndStatus) WinSetWindowText(pw->hwndStatus, szStatus);
}

void SetStatusFlags(HWND hwnd, PWINDATA pw, ULONG fsSet, ULONG fsClear) {
    ULONG fsOld = pw->fsStatus;
    // Clearing comes first, so a flag named in both masks ends up set. The new value is stored
    // before UM_STATUS is sent, as the text is composed from fsStatus.
    pw->fsStatus = (fsOld & ~fsClear) | fsSet;
    if (pw->fsStatus != fsOld) WinSendMsg(hwnd, UM_STATUS, nullptr, nullptr);
}
