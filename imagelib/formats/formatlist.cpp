// The format list for dialogs: the descriptions of the formats whose flags share a bit with
// the mask, sorted by the list box, each item's handle the format identifier.
#include "imagelib/morlane2.h"
#include "platform/pm/pm.h"

namespace {
constexpr ULONG cFormats = 9;   // identifiers 1 to 9 of the format table
constexpr ULONG cchMaxDescription = 64;
}  // namespace

extern "C" void FILLFORMATLIST(HWND hwndListBox, ULONG flMask) {
    WinSendMsg(hwndListBox, LM_DELETEALL, nullptr, nullptr);
    for (ULONG idFormat = 1; idFormat <= cFormats; ++idFormat) {
        ULONG flFlags = 0;
        char szDescription[cchMaxDescription];
        GETFORMATDESCRIPTION(idFormat, &flFlags, nullptr, szDescription);
        if ((flFlags & flMask) == 0) continue;
        LONG iItem = LONGFROMMR(WinSendMsg(hwndListBox, LM_INSERTITEM, MPFROMLONG(LIT_SORTASCENDING), MPFROMP(szDescription)));
        if (iItem >= 0) WinSendMsg(hwndListBox, LM_SETITEMHANDLE, MPFROMLONG(iItem), MPFROMLONG(idFormat));
    }
}
