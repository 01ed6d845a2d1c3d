// Template 100: Product information, a dialog border without a title bar.
#include "resources/resources.h"

namespace {
// Lays out the product information box, whose parts are each centred in the 150 units of the
// frame: the button, for example, leaves 48 on either side of its 54.
constexpr ULONG kCentred = SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE;

// With SS_ICON the text "#1" is a resource number, not a caption: it picks the icon registered
// under ID_RESOURCES.
const DLGTITEM aItems[] = {
    {WC_FRAME, nullptr, FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, 0, 150, 96, DLG_PRODINFO,
     FCF_DLGBORDER, nullptr},
    {WC_STATIC, "#1", SS_ICON | WS_VISIBLE, 59, 62, 32, 26, DID_STATIC, 0, nullptr},
    {WC_STATIC, "Lumivane", kCentred, 4, 48, 142, 12, DID_STATIC, 0, nullptr},
    {WC_STATIC, "Version  1.0", kCentred, 4, 34, 142, 12, DID_STATIC, 0, nullptr},
    {WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 48, 8, 54, 16, DID_OK, 0, nullptr},
};
}  // namespace

const DLGTEMPLATE dlgProdInfo = {sizeof aItems / sizeof aItems[0], aItems};
