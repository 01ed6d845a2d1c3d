// Identifiers of the program's resources and of the controls of its dialogs.
#pragma once

#define ID_RESOURCES 1   // menu, accelerator table, icon and help table of the frame

#define DLG_PRODINFO 100
#define DLG_PRINT 300
#define DLG_PREFERENCES 350
#define DLG_PEEK 400
#define DLG_RESIZE 500
#define DLG_PALETTE 550
#define DLG_FILENEW 600
#define DLG_BACKGROUND 700
#define DLG_SAVEAS 800

// Window classes of the dialogs' own controls, registered by the program at start-up with room
// for one pointer of window data.
#define WC_BITMAPPREVIEW "BITMAP"
#define WC_FREQUENCY "FREQUENCY"

#define DID_HELP 3        // the help push button of every dialog but product information
#define DID_PASTE 4       // "~Paste" of the peek dialog
#define DID_MERGE 5       // "~Merge" of the peek dialog
#define DID_LIST 6        // "~List..." of the save-as dialog
#define DID_STATIC 0xFFFF // texts, group boxes and icons that nothing refers to

#define IDC_SAVEAS_FORMAT 801
#define IDC_SAVEAS_DIRECTORY 802
#define IDC_SAVEAS_NAME 803

#define IDC_PRINT_QUEUE 301
#define IDC_PRINT_BORDER 302
#define IDC_PRINT_AREA 303
#define IDC_PRINT_LOW 304
#define IDC_PRINT_MEDIUM 305
#define IDC_PRINT_HIGH 306
#define IDC_PRINT_RED 307
#define IDC_PRINT_GREEN 308
#define IDC_PRINT_BLUE 309
#define IDC_PRINT_BRIGHTNESS 310
#define IDC_PRINT_SHARPEN 311
#define IDC_PRINT_COLOR 312

#define IDC_PEEK_PREVIEW 401

#define IDC_RESIZE_WIDTH 501
#define IDC_RESIZE_HEIGHT 502
#define IDC_RESIZE_SCALE 503

#define IDC_PALETTE_LIST 551
#define IDC_PALETTE_FREQUENCY 552
#define IDC_PALETTE_REDVALUE 553
#define IDC_PALETTE_GREENVALUE 554
#define IDC_PALETTE_BLUEVALUE 555
#define IDC_PALETTE_RED 556
#define IDC_PALETTE_GREEN 557
#define IDC_PALETTE_BLUE 558

#define IDC_NEW_WIDTH 601
#define IDC_NEW_HEIGHT 602
#define IDC_NEW_COLOR 603

#define IDC_BACK_COLOR 701
#define IDC_BACK_PATTERN 702

#define IDC_PREF_STANDARD 351
#define IDC_PREF_ALTERNATIVE 352
#define IDC_PREF_NONAME 353
#define IDC_PREF_FULLPATH 354
#define IDC_PREF_FILENAME 355

#define HELP_PANEL_PRODINFO 200
