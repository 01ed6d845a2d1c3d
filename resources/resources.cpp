// The program's resource table.
#include "resources/resources.h"

#include "platform/cp/cp.h"
#include "resources/menus.h"

namespace {
// Lists the program's resources by type, number and address and hands them to the control-program
// layer. Type and number together form the key, which is why 1 can stand for menu, icon, help
// table, accelerators and logo at once. For a template the size covers just the head structure, as
// its rows lie behind a pointer.
const CPRESOURCE aResources[] = {
    {RT_DIALOG, DLG_SAVEAS, &dlgSaveAs, sizeof dlgSaveAs},
    {RT_DIALOG, DLG_PREFERENCES, &dlgPreferences, sizeof dlgPreferences},
    {RT_DIALOG, DLG_PRODINFO, &dlgProdInfo, sizeof dlgProdInfo},
    {RT_DIALOG, DLG_PRINT, &dlgPrint, sizeof dlgPrint},
    {RT_DIALOG, DLG_PEEK, &dlgPeek, sizeof dlgPeek},
    {RT_DIALOG, DLG_RESIZE, &dlgResize, sizeof dlgResize},
    {RT_DIALOG, DLG_PALETTE, &dlgPalette, sizeof dlgPalette},
    {RT_DIALOG, DLG_FILENEW, &dlgFileNew, sizeof dlgFileNew},
    {RT_DIALOG, DLG_BACKGROUND, &dlgBackground, sizeof dlgBackground},
    {RT_POINTER, ID_RESOURCES, abIcon, 0},
    {RT_HELPTABLE, ID_RESOURCES, &helpTable, sizeof helpTable},
    {RT_MENU, ID_RESOURCES, &mtMainMenu, sizeof mtMainMenu},
    {RT_MENU, ID_POPUP, &mtPopup, sizeof mtPopup},
    {RT_MENU, ID_POPUPUNDO, &mtPopupUndo, sizeof mtPopupUndo},
    {RT_ACCELTABLE, ID_RESOURCES, &atMain, sizeof atMain},
    {RT_BITMAP, ID_LOGO, abLogo, 0},
};
}  // namespace

APIRET RegisterProgramResources(void) {
    // Writable copy for the two sizes; being static, it stays valid after the return.
    static CPRESOURCE aTable[sizeof aResources / sizeof aResources[0]];
    for (size_t i = 0; i < sizeof aResources / sizeof aResources[0]; ++i) {
        aTable[i] = aResources[i];
        // Known at link time only.
        if (aTable[i].idType == RT_POINTER) aTable[i].cbData = static_cast<ULONG>(cbIcon);
        // Chosen by type alone, so a second bitmap or icon row would get the same size as the
        // first.
        if (aTable[i].idType == RT_BITMAP) aTable[i].cbData = static_cast<ULONG>(cbLogo);
    }
    // The handle is dropped; the caller sees just the return code.
    HMODULE hmod = 0;
    return CpRegisterModule(nullptr, aTable, sizeof aTable / sizeof aTable[0], &hmod);
}
