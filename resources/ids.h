// Identifiers of the program's resources and of the controls of its dialogs.
#pragma once

#define ID_RESOURCES 1   // menu, accelerator table, icon and help table of the frame

#define DLG_PRODINFO 100
#define DLG_PREFERENCES 350
#define DLG_SAVEAS 800

#define DID_HELP 3        // the help push button of every dialog but product information
#define DID_LIST 6        // "~List..." of the save-as dialog
#define DID_STATIC 0xFFFF // texts, group boxes and icons that nothing refers to

#define IDC_SAVEAS_FORMAT 801
#define IDC_SAVEAS_DIRECTORY 802
#define IDC_SAVEAS_NAME 803

#define IDC_PREF_STANDARD 351
#define IDC_PREF_ALTERNATIVE 352
#define IDC_PREF_NONAME 353
#define IDC_PREF_FULLPATH 354
#define IDC_PREF_FILENAME 355

#define HELP_PANEL_PRODINFO 200
