// Identifiers of the program's resources and of the controls of its dialogs.
#pragma once

#define ID_RESOURCES 1   // menu, accelerator table, icon and help table of the frame
#define ID_LOGO 1        // bitmap: the start-up logo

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

// The main window's menus and commands (WM_COMMAND identifiers).
#define IDM_FILE 10
#define IDM_NEW 11
#define IDM_OPEN 12
#define IDM_SEARCH 13
#define IDM_SAVE 14
#define IDM_SAVEAS 15
#define IDM_PRINT 16
#define IDM_PREFERENCES 17
#define IDM_EDIT 20
#define IDM_COPY 21
#define IDM_PASTE 22
#define IDM_MERGE 23
#define IDM_PEEK 24
#define IDM_CROP 25
#define IDM_RESIZE 26
#define IDM_MIRROR 27
#define IDM_INVERT 28
#define IDM_ROTATE 29
#define IDM_CONVERT 30
#define IDM_ORIGINAL 31
#define IDM_MONOCHROME 32
#define IDM_GRAYSCALE 33
#define IDM_COLOR 34
#define IDM_NEAREST 35
#define IDM_DITHER 36
#define IDM_WINDOW 40
#define IDM_SIZETOFIT 41
#define IDM_SCALE 42
#define IDM_INFOAREA 43
#define IDM_REALIZE 44
#define IDM_BACKGROUND 45
#define IDM_UNDO 50
#define IDM_UNDOALL 51
#define IDM_UNDOLEVELS 52
#define IDM_UNDOLEVEL0 53   // 53 to 62: zero to nine levels
#define IDM_PALETTE 63
#define IDM_NEGATIVE 64
#define IDM_HELP 70
#define IDM_USINGHELP 71
#define IDM_PRODINFO 72
#define IDM_FULLSCREEN 80
#define IDM_HELPINDEX 32787     // SC_HELPINDEX
#define IDM_HELPEXTENDED 32788  // SC_HELPEXTENDED

#define ID_POPUP 2        // the picture's pop-up menu
#define ID_POPUPUNDO 3    // the same with Undo
#define ID_STATUS 1       // the status window, a child of the frame
