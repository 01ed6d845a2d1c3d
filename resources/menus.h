// The program's menus and accelerator table, registered as resources of the executable.
#pragma once
#include "platform/pm/pm.h"
#include "resources/ids.h"

extern const MENUTEMPLATE mtMainMenu;   // menu resource 1, the menu bar
extern const MENUTEMPLATE mtPopup;      // menu resource 2
extern const MENUTEMPLATE mtPopupUndo;  // menu resource 3
extern const ACCELTABLE atMain;         // accelerator table 1
