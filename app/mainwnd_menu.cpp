// Menu enabling and check marks, and the conversion commands.
#include "app/mainwnd_menu.h"

#include <cstring>

namespace {
// The items of each pull-down whose state the rules set.
const USHORT aFileItems[] = {IDM_NEW, IDM_OPEN, IDM_SEARCH, IDM_SAVE, IDM_SAVEAS, IDM_PRINT, IDM_PREFERENCES};
const USHORT aEditItems[] = {IDM_COPY,   IDM_PASTE,   IDM_MERGE,  IDM_PEEK,     IDM_CROP,
                             IDM_MIRROR, IDM_INVERT,  IDM_ROTATE, IDM_RESIZE,   IDM_PALETTE,
                             IDM_NEGATIVE, IDM_UNDO,  IDM_UNDOALL};
const USHORT aConvertItems[] = {IDM_ORIGINAL, IDM_MONOCHROME, IDM_GRAYSCALE, IDM_COLOR, IDM_NEAREST, IDM_DITHER};
const USHORT aWindowItems[] = {IDM_SIZETOFIT, IDM_SCALE, IDM_INFOAREA, IDM_BACKGROUND};
const USHORT aHelpItems[] = {IDM_HELPINDEX, IDM_HELPEXTENDED, IDM_USINGHELP, IDM_PRODINFO};

struct PULLDOWN {
    USHORT idMenu;
    const USHORT* pidItems;
    size_t cItems;
};
// items must be an array, not a pointer: the item count comes from its sizeof, and a pointer would
// give a wrong one.
#define PULLDOWN_OF(id, items) {id, items, sizeof items / sizeof items[0]}
const PULLDOWN aPulldowns[] = {
    PULLDOWN_OF(IDM_FILE, aFileItems),       PULLDOWN_OF(IDM_EDIT, aEditItems),
    PULLDOWN_OF(IDM_CONVERT, aConvertItems), PULLDOWN_OF(IDM_WINDOW, aWindowItems),
    PULLDOWN_OF(IDM_HELP, aHelpItems),
};

// A nonzero cCopies holds paste back even when the clipboard offers a bitmap. IDM_PASTE, IDM_PEEK
// and IDM_MERGE share this test.
bool PasteAllowed(const MENUSTATE* pms) { return !pms->fLoading && pms->fClipBitmap && pms->cCopies == 0; }

// Changes one attribute bit and leaves the item's others alone, because fsAttr goes along as the
// mask. TRUE beside the id makes the menu search its submenus too, so callers can pass the menu
// bar's handle for an item inside a pull-down.
void SetItemAttr(HWND hwndMenu, USHORT id, USHORT fsAttr, BOOL fOn) {
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(fsAttr, fOn ? fsAttr : 0));
}

BOOL ClipboardOffersBitmap(HAB hab) {
    ULONG fsInfo = 0;
    return WinQueryClipbrdFmtInfo(hab, CF_BITMAP, &fsInfo);
}

// A picture without a file is refused before its format is looked up. flFormat starts at 0, so a
// lookup that sets nothing also gives FALSE.
BOOL SaveWritable(const WINDATA* pw) {
    if (IsUntitled(pw->szFile)) return FALSE;
    ULONG flFormat = 0;
    GETFORMATDESCRIPTION(static_cast<ULONG>(pw->idFormat), &flFormat, nullptr, nullptr);
    return (flFormat & FF_EXPORT) != 0;
}

// Collects everything the rules need in one pass, so that all items of a pull-down are judged by
// the same state. CurrentBlock may only be called with a picture open; without one ulColorMode
// stays 0 from the memset and fSaveWritable is FALSE without a format lookup.
void FillMenuState(HWND, PWINDATA pw, MENUSTATE* pms) {
    std::memset(pms, 0, sizeof *pms);
    pms->fPicture = PictureOpen(pw);
    if (pms->fPicture) pms->ulColorMode = CurrentBlock(pw)->ulColorMode;
    pms->fLoading = (pw->fsStatus & ST_LOADMASK) != 0;
    pms->fClipBitmap = ClipboardOffersBitmap(pw->hab);
    pms->cCopies = pw->cCopies;
    pms->cEdits = pw->cEdits;
    pms->fSaveWritable = pms->fPicture && SaveWritable(pw);
    pms->iConvert = pw->iConvert;
    pms->fDither = pw->fDither;
    pms->fScale = pw->fScale;
    pms->fInfoArea = pw->fInfoArea;
    pms->fPaletteDevice = pw->fPaletteDevice;
    pms->fRealize = pw->fRealize;
    pms->fHelp = pw->hwndHelp != 0;
    pms->cUndoLevels = pw->cUndoLevels;
}
}  // namespace

// Both "C:\PICS\*" and a bare "*" count as untitled; "C:\PICS\A*" does not, since the whole last
// component is compared.
BOOL IsUntitled(PCSZ pszFile) {
    PCSZ pszLast = std::strrchr(pszFile, '\\');
    return std::strcmp(pszLast ? pszLast + 1 : pszFile, "*") == 0;
}

BOOL CommandEnabled(const MENUSTATE* pms, USHORT idCmd) {
    bool fPicture = pms->fPicture != 0;
    switch (idCmd) {
    case IDM_NEW: case IDM_OPEN: case IDM_SEARCH: return !pms->fLoading;
    case IDM_SAVE: return fPicture && pms->fSaveWritable;
    case IDM_PASTE: case IDM_PEEK: return PasteAllowed(pms);
    case IDM_MERGE: return PasteAllowed(pms) && fPicture;
    // cEdits is the index of the current level: 0 is the base picture with nothing to undo, and -1
    // means no picture, so this test needs no fPicture.
    case IDM_UNDO: case IDM_UNDOALL: return pms->cEdits >= 1;
    case IDM_MONOCHROME: return fPicture && pms->ulColorMode != MODE_MONO;
    case IDM_GRAYSCALE:
        return fPicture && (pms->ulColorMode == MODE_GRAY || pms->ulColorMode == MODE_COLOR ||
                            pms->ulColorMode == MODE_COLOR16);
    case IDM_COLOR: return fPicture && pms->ulColorMode == MODE_COLOR;
    case IDM_HELPINDEX: case IDM_HELPEXTENDED: case IDM_USINGHELP: return pms->fHelp;
    case IDM_PREFERENCES: case IDM_INFOAREA: case IDM_BACKGROUND: case IDM_PRODINFO: return TRUE;
    case IDM_REALIZE: return pms->fPaletteDevice;
    default:
        // The ten undo level items match cUndoLevels 0 to 9. They are tested ahead of the general
        // rule because they can be chosen without a picture.
        if (idCmd >= IDM_UNDOLEVEL0 && idCmd <= IDM_UNDOLEVEL0 + 9) return TRUE;
        return fPicture;   // every other command needs a picture
    }
}

BOOL CommandChecked(const MENUSTATE* pms, USHORT idCmd) {
    LONG iConvert = pms->iConvert;
    switch (idCmd) {
    case IDM_ORIGINAL: return iConvert == CONV_ORIGINAL;
    case IDM_MONOCHROME: return iConvert == CONV_MONO || iConvert == CONV_MONO_DITHER;
    case IDM_GRAYSCALE: return iConvert == CONV_GREY || iConvert == CONV_GREY_DITHER;
    case IDM_COLOR: return iConvert == CONV_COLOR || iConvert == CONV_COLOR_DITHER;
    case IDM_NEAREST: return !pms->fDither;
    case IDM_DITHER: return pms->fDither;
    case IDM_SCALE: return pms->fScale;
    case IDM_INFOAREA: return pms->fInfoArea;
    case IDM_REALIZE: return pms->fPaletteDevice && pms->fRealize;
    // With cUndoLevels 3 only IDM_UNDOLEVEL0 + 3 is checked. Plain commands such as IDM_OPEN also
    // end here and get FALSE, which lets InitPulldown ask about any item.
    default: return idCmd == IDM_UNDOLEVEL0 + pms->cUndoLevels;
    }
}

BOOL InitPulldown(HWND hwnd, PWINDATA pw, USHORT idMenu) {
    const PULLDOWN* ppd = nullptr;
    for (const PULLDOWN& pd : aPulldowns)
        if (pd.idMenu == idMenu) ppd = &pd;
    if (ppd == nullptr) return FALSE;
    MENUSTATE ms;
    FillMenuState(hwnd, pw, &ms);
    for (size_t i = 0; i < ppd->cItems; ++i) {
        USHORT id = ppd->pidItems[i];
        // The attribute is the negative one, so the rule's answer is inverted.
        SetItemAttr(pw->hwndMenu, id, MIA_DISABLED, !CommandEnabled(&ms, id));
        SetItemAttr(pw->hwndMenu, id, MIA_CHECKED, CommandChecked(&ms, id));
    }
    // IDM_REALIZE is not in aWindowItems, so the loop above does not reach it and its check mark
    // is set here.
    if (idMenu == IDM_WINDOW) SetItemAttr(pw->hwndMenu, IDM_REALIZE, MIA_CHECKED, CommandChecked(&ms, IDM_REALIZE));
    if (idMenu == IDM_EDIT) SetItemAttr(pw->hwndMenu, IDM_UNDOLEVEL0 + pw->cUndoLevels, MIA_CHECKED, TRUE);
    return TRUE;
}

// Relies on the numbering of the CONV_ modes: 1, 3 and 5 are the nearest colour modes, and each
// one's dithered partner is the next number. With fDither set, IDM_GRAYSCALE gives 3 + 1 = 4;
// IDM_NEAREST then takes 4 back to 3. The renumbering of a mode would break this arithmetic.
void ConvertCommand(HWND hwnd, PWINDATA pw, USHORT idCmd) {
    LONG iConvert = pw->iConvert;
    LONG lDither = pw->fDither ? 1 : 0;
    switch (idCmd) {
    case IDM_ORIGINAL: iConvert = CONV_ORIGINAL; break;
    case IDM_MONOCHROME: iConvert = CONV_MONO + lDither; break;
    case IDM_GRAYSCALE: iConvert = CONV_GREY + lDither; break;
    case IDM_COLOR: iConvert = CONV_COLOR + lDither; break;
    case IDM_NEAREST:
        if (!pw->fDither) return;
        pw->fDither = FALSE;
        // CONV_ORIGINAL is 0 and therefore even; without the first test it would become -1. The
        // dither case needs no such test, as 0 is not odd.
        if (iConvert != CONV_ORIGINAL && iConvert % 2 == 0) --iConvert;
        break;
    case IDM_DITHER:
        if (pw->fDither) return;
        pw->fDither = TRUE;
        if (iConvert % 2 == 1) ++iConvert;
        break;
    default: return;
    }
    // Covers a mode chosen twice, and a dither change under CONV_ORIGINAL: fDither is kept for the
    // next conversion, but the picture looks the same and is not built again.
    if (iConvert == pw->iConvert) return;
    pw->iConvert = iConvert;
    // iConvert is stored before these messages, since the status line takes its colour count from
    // it.
    WinSendMsg(hwnd, UM_DISPLAY, nullptr, nullptr);
    WinSendMsg(hwnd, UM_STATUS, nullptr, nullptr);
}
