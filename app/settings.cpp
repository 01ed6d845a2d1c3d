// The settings record: defaults, repair of damaged fields, profile reading and writing, and
// the hand-over to and from the main window.
#include "app/settings.h"

#include <cstring>

namespace {
// Fetches the user's settings from the profile into a PARMS that the caller owns. ReadSettings
// replaces the whole record when the read, size or version test fails; a record that passes goes
// through RepairSettings field by field, and either kind of change is written back.
// SettingsToWindow and SettingsFromWindow then carry the values to WINDATA and back without
// touching the profile, so keeping what the window holds takes a separate WriteSettings. Nothing
// is remembered here between calls.
constexpr char kApp[] = "LUMIVANE";
constexpr char kKey[] = "PARMS";

// The default extension list: extension and description alternating, closed by "".
constexpr char kDefaultExtensions[] =
    "BMP\0OS/2, Windows bitmap\0"
    "EPS\0Encapsulated Postscript\0"
    "GIF\0CompuServe GIF\0"
    "IMG\0Digital Research GEM bitmap\0"
    "MAC\0MacPaint bitmap\0"
    "PCX\0ZSoft PC Paintbrush\0"
    "TIF\0Tagged Image File Format\0"
    "VGA\0OS/2 VGA bitmap\0";

// Cuts the text to cbTo - 1 characters and then adds the terminator. cbTo must be at least 1,
// since with 0 the bound would wrap round to the largest size_t. Bytes after the terminator keep
// their old content.
void CopyText(PSZ pszTo, size_t cbTo, PCSZ pszFrom) {
    size_t n = strnlen(pszFrom, cbTo - 1);
    std::memcpy(pszTo, pszFrom, n);
    pszTo[n] = '\0';
}

void FillDefaultExtensions(PPARMS pparms) {
    pparms->cExtensions = 0;
    // psz steps over one string at a time: from "BMP" it moves 3 + 1 = 4 bytes to the description,
    // then past that to "EPS". The literal's own closing NUL reads as an empty extension and ends
    // the loop; the count test ends it earlier if the table is full.
    for (PCSZ psz = kDefaultExtensions; *psz != '\0' && pparms->cExtensions < CMAXEXTENSIONS;) {
        FILEEXT* pext = &pparms->aExtensions[pparms->cExtensions++];
        CopyText(pext->szExt, sizeof pext->szExt, psz);
        psz += std::strlen(psz) + 1;
        CopyText(pext->szDescription, sizeof pext->szDescription, psz);
        psz += std::strlen(psz) + 1;
    }
}

// Puts *pl back to its default when it lies outside lMin..lMax; TRUE when it did.
bool Clamp(LONG* pl, LONG lMin, LONG lMax, LONG lDefault) {
    // Both bounds are allowed values. Anything else goes to the default, not to the nearer bound:
    // a cxNew of 5000 becomes 640, not 4096.
    if (*pl >= lMin && *pl <= lMax) return false;
    *pl = lDefault;
    return true;
}

bool EndText(PSZ psz, size_t cb) {
    // The search stays within cb bytes, so a field without a terminator is not read past its end.
    // Only such a field is changed, and it loses its last byte.
    if (memchr(psz, '\0', cb) != nullptr) return false;
    psz[cb - 1] = '\0';
    return true;
}
}  // namespace

void BuildDefaultSettings(PPARMS pparms) {
    // Also zeroes the reserved bytes, the padding and the unused extension entries, none of which
    // is set below, so the stored record holds no stray memory.
    std::memset(pparms, 0, sizeof *pparms);
    pparms->bVersion = PARMS_VERSION;
    pparms->flOptions = PO_ALTDIALOGS;
    pparms->cUndoLevels = 3;
    pparms->cxNew = 640;
    pparms->cyNew = 480;
    pparms->lNewColor = 0;
    pparms->lBackColor = 15;
    pparms->lBackPattern = 12;
    pparms->bResolution = 1;
    pparms->lBorder = 5;
    pparms->lArea = 30;
    pparms->lRed = 30;
    pparms->lGreen = 59;
    pparms->lBlue = 11;
    pparms->lBrightness = 50;
    FillDefaultExtensions(pparms);
}

BOOL RepairSettings(PPARMS pparms) {
    bool fRepaired = false;
    // The call stands on the right of |=, so it runs even when fRepaired is already true; a
    // short-circuiting || would leave later fields unrepaired.
    fRepaired |= Clamp(&pparms->cUndoLevels, 0, CMAXLEVELS - 1, 3);
    fRepaired |= Clamp(&pparms->cxNew, 1, 4096, 640);
    fRepaired |= Clamp(&pparms->cyNew, 1, 4096, 480);
    fRepaired |= Clamp(&pparms->lNewColor, 0, 15, 0);
    fRepaired |= Clamp(&pparms->lBackColor, 0, 15, 15);
    fRepaired |= Clamp(&pparms->lBackPattern, 1, 16, 12);
    // A BYTE cannot go through Clamp, which takes a LONG*; being unsigned, it needs only the upper
    // test.
    if (pparms->bResolution > 2) {
        pparms->bResolution = 1;
        fRepaired = true;
    }
    fRepaired |= Clamp(&pparms->lBorder, 0, 49, 5);
    fRepaired |= Clamp(&pparms->lArea, 1, 100, 30);
    fRepaired |= Clamp(&pparms->lBrightness, 0, 100, 50);
    LONG lRed = pparms->lRed, lGreen = pparms->lGreen, lBlue = pparms->lBlue;
    // The three weights are judged and reset together, because one default alone could break the
    // sum: 40, 59, 11 are each in range but add up to 110, so all three go back to 30, 59, 11. The
    // range tests come first, which also keeps the addition from overflowing.
    bool fWeights = lRed >= 0 && lRed <= 100 && lGreen >= 0 && lGreen <= 100 && lBlue >= 0 && lBlue <= 100 &&
                    lRed + lGreen + lBlue == 100;
    if (!fWeights) {
        pparms->lRed = 30;
        pparms->lGreen = 59;
        pparms->lBlue = 11;
        fRepaired = true;
    }
    // Must come before the loop below, which uses the count as its bound for indexing aExtensions.
    if (pparms->cExtensions < 0 || pparms->cExtensions > CMAXEXTENSIONS) {
        FillDefaultExtensions(pparms);
        fRepaired = true;
    }
    for (LONG i = 0; i < pparms->cExtensions; ++i) {
        FILEEXT* pext = &pparms->aExtensions[i];
        fRepaired |= EndText(pext->szExt, sizeof pext->szExt);
        fRepaired |= EndText(pext->szDescription, sizeof pext->szDescription);
    }
    return fRepaired ? TRUE : FALSE;
}

void ReadSettings(PPARMS pparms) {
    ULONG cb = sizeof *pparms;
    BOOL fRead = PrfQueryProfileData(HINI_USERPROFILE, kApp, kKey, pparms, &cb);
    // cb went in as the buffer size and comes back as the length of the stored data, so a shorter
    // record is refused even though the read succeeded.
    bool fAccepted = fRead && cb == sizeof *pparms && pparms->bVersion == PARMS_VERSION;
    if (!fAccepted) {
        BuildDefaultSettings(pparms);
        WriteSettings(pparms);
    } else if (RepairSettings(pparms)) {
        WriteSettings(pparms);
    }
}

void WriteSettings(const PARMS* pparms) {
    PrfWriteProfileData(HINI_USERPROFILE, kApp, kKey, pparms, sizeof *pparms);
}

void SettingsToWindow(const PARMS* pparms, PWINDATA pw) {
    ULONG fl = pparms->flOptions;
    // The comparison turns each bit into 0 or 1 whatever its position; PO_REALIZE, 0x100, arrives
    // as 1.
    pw->fDither = (fl & PO_DITHER) != 0;
    pw->fKeep002 = (fl & PO_KEEP002) != 0;
    pw->fKeep004 = (fl & PO_KEEP004) != 0;
    pw->fAltDialogs = (fl & PO_ALTDIALOGS) != 0;
    pw->fNoName = (fl & PO_NONAME) != 0;
    pw->fFullPath = (fl & PO_FULLPATH) != 0;
    pw->fRealize = (fl & PO_REALIZE) != 0;
    pw->cUndoLevels = pparms->cUndoLevels;
    pw->cxNew = pparms->cxNew;
    pw->cyNew = pparms->cyNew;
    pw->lNewColor = pparms->lNewColor;
    pw->lBackColor = pparms->lBackColor;
    pw->lBackPattern = pparms->lBackPattern;
    pw->pj.bResolution = pparms->bResolution;
    pw->pj.lBorder = pparms->lBorder;
    pw->pj.lArea = pparms->lArea;
    pw->pj.lRed = pparms->lRed;
    pw->pj.lGreen = pparms->lGreen;
    pw->pj.lBlue = pparms->lBlue;
    pw->pj.lBrightness = pparms->lBrightness;
    pw->fp.cExtensions = pparms->cExtensions;
    // Copies the table whole, including entries past cExtensions. The length is that of the
    // window's table, which must not be larger than the record's.
    std::memcpy(pw->fp.aExtensions, pparms->aExtensions, sizeof pw->fp.aExtensions);
}

// Leaves bVersion, the reserved bytes and the padding alone, so pparms must already be a valid
// record; with another bVersion, the next ReadSettings would discard what was stored. flOptions is
// rebuilt from zero, which drops bits that have no window field.
void SettingsFromWindow(const WINDATA* pw, PPARMS pparms) {
    ULONG fl = 0;
    if (pw->fDither) fl |= PO_DITHER;
    if (pw->fKeep002) fl |= PO_KEEP002;
    if (pw->fKeep004) fl |= PO_KEEP004;
    if (pw->fAltDialogs) fl |= PO_ALTDIALOGS;
    if (pw->fNoName) fl |= PO_NONAME;
    if (pw->fFullPath) fl |= PO_FULLPATH;
    if (pw->fRealize) fl |= PO_REALIZE;
    pparms->flOptions = fl;
    pparms->cUndoLevels = pw->cUndoLevels;
    pparms->cxNew = pw->cxNew;
    pparms->cyNew = pw->cyNew;
    pparms->lNewColor = pw->lNewColor;
    pparms->lBackColor = pw->lBackColor;
    pparms->lBackPattern = pw->lBackPattern;
    pparms->bResolution = pw->pj.bResolution;
    pparms->lBorder = pw->pj.lBorder;
    pparms->lArea = pw->pj.lArea;
    pparms->lRed = pw->pj.lRed;
    pparms->lGreen = pw->pj.lGreen;
    pparms->lBlue = pw->pj.lBlue;
    pparms->lBrightness = pw->pj.lBrightness;
    LONG c = pw->fp.cExtensions;
    // The count is limited before it becomes a memcpy length, where a negative value would turn
    // into a huge size. Here the nearer bound is taken: -1 gives 0 and 40 gives 25. Entries from c
    // on keep what the record held.
    if (c < 0) c = 0;
    if (c > CMAXEXTENSIONS) c = CMAXEXTENSIONS;
    pparms->cExtensions = c;
    std::memcpy(pparms->aExtensions, pw->fp.aExtensions, sizeof(FILEEXT) * c);
}
