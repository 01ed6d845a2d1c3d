// Help manager additions of this layer, for programs and tests that want to know what the
// help window shows.
#pragma once
#include "platform/pm/pm.h"

#define HMERR_NO_HELP_LIBRARY 0x2001   // the help library cannot be found or read
#define HMERR_NO_HELP_TABLE 0x2002     // the help table cannot be loaded
#define HMERR_NO_PANEL 0x2003          // the library has no such panel
#define HMERR_NO_HELP_ENTRY 0x2004     // the help table has no entry for the window

// Panels the help window shows besides the library's own.
#define HM_PANEL_INDEX 0xFFFF      // the index of all panels
#define HM_PANEL_USING_HELP 0xFFFE // how to use the help window

extern "C" {
// The panel the help window of the instance shows, 0 when it is hidden or none was shown.
USHORT PmQueryHelpPanel(HWND hwndHelpInstance);
// The help window of the instance (a frameless top level of the layer), 0 before any panel.
void* PmQueryHelpWidget(HWND hwndHelpInstance);
}
