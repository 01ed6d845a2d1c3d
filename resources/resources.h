// The program's resources: dialog templates, the icon and the help table, registered as the
// resources of the executable (module handle 0).
#pragma once
#include "platform/pm/pm.h"
#include "resources/ids.h"

extern const DLGTEMPLATE dlgSaveAs;
extern const DLGTEMPLATE dlgPreferences;
extern const DLGTEMPLATE dlgProdInfo;
extern const DLGTEMPLATE dlgPrint;
extern const DLGTEMPLATE dlgPeek;
extern const DLGTEMPLATE dlgResize;
extern const DLGTEMPLATE dlgPalette;
extern const DLGTEMPLATE dlgFileNew;
extern const DLGTEMPLATE dlgBackground;
extern const HELPTABLE helpTable;
extern const unsigned char abIcon[];
extern const unsigned long cbIcon;
extern const unsigned char abLogo[];   // bitmap ID_LOGO, the start-up logo
extern const unsigned long cbLogo;

// Registers the tables with the control-program layer; called once at start-up.
APIRET RegisterProgramResources(void);
