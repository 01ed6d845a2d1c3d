// Edits that make a new level of the history, run on the interface thread: mirror, invert,
// rotate, negative, enlarge/reduce and palette changes; and the preferences.
#include <cstring>

#include "app/document.h"
#include "app/history.h"
#include "platform/cp/cp.h"

namespace {
// An edit reads the current block, has the image library build a separate one, and passes the
// result code and new block to NewLevelOrError, which either makes it the current picture or
// reports the failure. Registered blocks are write-protected, so a palette change also starts from
// a duplicate. The edits with a dialog fill a local record first and use it only after DID_OK, so
// cancelling changes nothing.
struct DIRECTEDIT {
    USHORT idCmd;
    LONG (*pfnEdit)(PBITMAPDATAHEADER, PBITMAPDATAHEADER*);
    PCSZ pszError;
};

// A new entry also needs its command listed in the main window's Command, which passes only these
// four to DocEdit.
const DIRECTEDIT aDirectEdits[] = {
    {IDM_MIRROR, MIRRORBITMAP, "Error mirroring image."},
    {IDM_INVERT, INVERTBITMAP, "Error inverting image."},
    {IDM_ROTATE, ROTATEBITMAP, "Error rotating image."},
    {IDM_NEGATIVE, NEGATIVEBITMAP, "Error negating image."},
};

// On success the message is sent, not posted, so the block is registered before this returns. On
// failure pbmdNew is ignored.
void NewLevelOrError(HWND hwnd, LONG rc, PBITMAPDATAHEADER pbmdNew, PCSZ pszError) {
    PERRINFO perrinfo = nullptr;   // the library's own failures carry none
    if (rc == 0)
        WinSendMsg(hwnd, UM_NEWBITMAP, MPFROMP(pbmdNew), nullptr);
    else
        ReportError(hwnd, pszError, rc, &perrinfo);
}

// Packs each colour as 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 become 0x123456. Entries
// past the last colour stay zero.
void LoadPaletteRecord(const BITMAPDATAHEADER* pbmd, PALETTEDATA* ppd) {
    std::memset(ppd, 0, sizeof *ppd);
    ppd->cColors = pbmd->bmp2.cclrUsed;
    for (ULONG i = 0; i < ppd->cColors && i < 256; ++i) {
        const RGB2& rgb = pbmd->argbColor[i];
        ppd->aulColors[i] = (ULONG(rgb.bRed) << 16) | (ULONG(rgb.bGreen) << 8) | rgb.bBlue;
    }
    GETPALETTESTATISTICS(const_cast<PBITMAPDATAHEADER>(pbmd), ppd->aulCounts);
}

// The count comes from the block, so the dialog's record cannot change the number of colours.
void StorePaletteRecord(const PALETTEDATA* ppd, PBITMAPDATAHEADER pbmd) {
    for (ULONG i = 0; i < pbmd->bmp2.cclrUsed && i < 256; ++i) {
        RGB2& rgb = pbmd->argbColor[i];
        rgb.bRed = BYTE(ppd->aulColors[i] >> 16);
        rgb.bGreen = BYTE(ppd->aulColors[i] >> 8);
        rgb.bBlue = BYTE(ppd->aulColors[i]);
        rgb.fcOptions = 0;
    }
    // Runs after the loop because the mode has to be derived from the new colours.
    pbmd->ulColorMode = DETERMINEPALETTE(pbmd);
}
}  // namespace

void DocEdit(HWND hwnd, PWINDATA pw, USHORT idCmd) {
    if (!PictureOpen(pw)) return;
    for (const DIRECTEDIT& de : aDirectEdits) {
        if (de.idCmd != idCmd) continue;
        PBITMAPDATAHEADER pbmdNew = nullptr;
        LONG rc = de.pfnEdit(CurrentBlock(pw), &pbmdNew);
        NewLevelOrError(hwnd, rc, pbmdNew, de.pszError);
    }
}

void DocResize(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    PBITMAPDATAHEADER pbmd = CurrentBlock(pw);
    SIZEDATA rd = {static_cast<LONG>(pbmd->bmp2.cx), static_cast<LONG>(pbmd->bmp2.cy)};
    if (RunAppDialog(hwnd, pw, DLGI_RESIZE, &rd) != DID_OK) return;
    // Negative sizes must go before the casts below, where -1 would become 4294967295.
    if (rd.cx <= 0 || rd.cy <= 0) return;
    // Confirming the size unchanged adds no level to the history.
    if (ULONG(rd.cx) == pbmd->bmp2.cx && ULONG(rd.cy) == pbmd->bmp2.cy) return;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    LONG rc = RESIZEBITMAP(pbmd, &pbmdNew, static_cast<ULONG>(rd.cx), static_cast<ULONG>(rd.cy));
    NewLevelOrError(hwnd, rc, pbmdNew, "Error resizing image.");
}

void DocPalette(HWND hwnd, PWINDATA pw) {
    if (!PictureOpen(pw)) return;
    PBITMAPDATAHEADER pbmd = CurrentBlock(pw);
    PALETTEDATA pd;
    LoadPaletteRecord(pbmd, &pd);
    if (RunAppDialog(hwnd, pw, DLGI_PALETTE, &pd) != DID_OK) return;
    PBITMAPDATAHEADER pbmdNew = nullptr;
    LONG rc = DUPLICATEBITMAP(pbmd, &pbmdNew);
    if (rc == 0) StorePaletteRecord(&pd, pbmdNew);
    NewLevelOrError(hwnd, rc, pbmdNew, "Error copying image for the palette change.");
}

void DocPreferences(HWND hwnd, PWINDATA pw) {
    PREFSDATA prd = {pw->fAltDialogs, pw->fFullPath, pw->fNoName};
    if (RunAppDialog(hwnd, pw, DLGI_PREFERENCES, &prd) != DID_OK) return;
    pw->fAltDialogs = prd.fAltDialogs;
    pw->fFullPath = prd.fFullPath;
    pw->fNoName = prd.fNoName;
    WinSendMsg(hwnd, UM_TITLE, nullptr, nullptr);
}
