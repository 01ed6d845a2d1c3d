// What a typed name or mask means for a listing: the mask handed to the directory search and
// the extension filter, and the characters a name may not contain.
#include <cstring>

#include "runtime/runtime.h"
#include "utility/filedlg.h"

namespace {
// Turns a typed name or mask into the search mask and extension filter of a list request, and
// later tests found names against that filter. SetListMask and SetSearchMask fill the request, and
// PassesFilter reads it for each name. CopyText and JoinPath do the bounded copying.
constexpr char kIllegalCharacters[] = "<>|:\"/\\";

bool HasWildcard(PCSZ psz) { return RtStrpbrk(psz, "?*") != nullptr; }

bool SameExtension(PCSZ pszA, PCSZ pszB) {
    // RtStrupr changes its argument, so the comparison works on copies, each cut to three
    // characters.
    char szA[CCHMAXEXT], szB[CCHMAXEXT];
    CopyText(szA, sizeof szA, pszA);
    CopyText(szB, sizeof szB, pszB);
    return std::strcmp(RtStrupr(szA), RtStrupr(szB)) == 0;
}

void MaskOverExtensions(PLISTREQUEST plr, PCSZ pszName, const FILEPARMS* pfp) {
    RtSnprintf(plr->szMask, sizeof plr->szMask, "%s.*", pszName);
    BuildFilter(plr, pfp);
}
}  // namespace

// Cuts text that does not fit and still ends it with a zero; cb must be at least 1, since cb - 1
// would wrap at 0.
void CopyText(PSZ pszOut, size_t cb, PCSZ psz) {
    size_t cch = strnlen(psz, cb - 1);
    std::memcpy(pszOut, psz, cch);
    pszOut[cch] = '\0';
}

// A path that would not fit with its zero empties pszOut instead of being cut; pszOut needs
// CCHMAXPATH bytes and must not be one of the parts.
BOOL JoinPath(PSZ pszOut, std::initializer_list<PCSZ> parts) {
    size_t cch = 0;
    for (PCSZ psz : parts) {
        size_t cchPart = std::strlen(psz);
        if (cch + cchPart >= CCHMAXPATH) {
            pszOut[0] = '\0';
            return FALSE;
        }
        std::memcpy(pszOut + cch, psz, cchPart);
        cch += cchPart;
    }
    pszOut[cch] = '\0';
    return TRUE;
}

// The dot is tested first: "*" gives MASK_EXTENSIONS, "*.TXT" MASK_TYPED and "A.TXT"
// MASK_FILENAME.
MASKKIND KindOfName(PCSZ pszName) {
    if (std::strchr(pszName, '.') == nullptr) return MASK_EXTENSIONS;
    return HasWildcard(pszName) ? MASK_TYPED : MASK_FILENAME;
}

void SetListMask(PLISTREQUEST plr, PCSZ pszName, const FILEPARMS* pfp) {
    switch (KindOfName(pszName)) {
    case MASK_EXTENSIONS: MaskOverExtensions(plr, pszName, pfp); break;
    case MASK_TYPED:
        CopyText(plr->szMask, sizeof plr->szMask, pszName);
        plr->fFilter = FALSE;
        break;
    case MASK_FILENAME: MaskOverExtensions(plr, "*", pfp); break;
    }
}

void SetSearchMask(PLISTREQUEST plr, PCSZ pszMask, const FILEPARMS* pfp) {
    // Unlike in SetListMask, a full name such as "A.TXT" is searched for as it stands, with the
    // filter off.
    if (std::strchr(pszMask, '.') == nullptr) {
        MaskOverExtensions(plr, pszMask, pfp);
        return;
    }
    CopyText(plr->szMask, sizeof plr->szMask, pszMask);
    plr->fFilter = FALSE;
}

LONG KnownExtensions(const FILEPARMS* pfp) {
    return pfp->cExtensions < 0 ? 0 : pfp->cExtensions > CMAXEXTENSIONS ? CMAXEXTENSIONS : pfp->cExtensions;
}

void BuildFilter(PLISTREQUEST plr, const FILEPARMS* pfp) {
    plr->fFilter = TRUE;
    plr->cFilter = 0;
    for (LONG i = 0, cExtensions = KnownExtensions(pfp); i < cExtensions; ++i) {
        PCSZ pszExt = pfp->aExtensions[i].szExt;
        // Compares with the last entry kept, so TXT, txt, DOC gives TXT, DOC, while equal
        // extensions that are not neighbours both stay.
        if (plr->cFilter > 0 && SameExtension(pszExt, plr->aszFilter[plr->cFilter - 1])) continue;
        CopyText(plr->aszFilter[plr->cFilter], CCHMAXEXT, pszExt);
        RtStrupr(plr->aszFilter[plr->cFilter++]);
    }
}

BOOL PassesFilter(const LISTREQUEST* plr, PCSZ pszName) {
    if (!plr->fFilter) return TRUE;
    PCSZ pszDot = std::strrchr(pszName, '.');
    // The length is checked before the copy, which would cut "HTML" to "HTM" and let it match.
    if (pszDot == nullptr || std::strlen(pszDot + 1) >= CCHMAXEXT) return FALSE;
    char szExt[CCHMAXEXT];
    CopyText(szExt, sizeof szExt, pszDot + 1);
    RtStrupr(szExt);
    for (LONG i = 0; i < plr->cFilter; ++i)
        if (std::strcmp(szExt, plr->aszFilter[i]) == 0) return TRUE;
    return FALSE;
}

BOOL HasIllegalCharacter(PCSZ pszName) { return RtStrpbrk(pszName, kIllegalCharacters) != nullptr; }
