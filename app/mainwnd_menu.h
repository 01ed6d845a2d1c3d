// Menu enabling: the state the rules look at and the rules themselves, kept apart from the
// window so that they can be checked as a table.
#pragma once
#include "app/mainwnd.h"

struct MENUSTATE {
    BOOL fPicture;          // a picture is open
    ULONG ulColorMode;      // colour mode word of the current block (MODE_)
    BOOL fLoading;          // a load is under way
    BOOL fClipBitmap;       // the clipboard offers a bitmap
    LONG cCopies;
    LONG cEdits;
    BOOL fSaveWritable;     // the picture has a file in a writable format
    LONG iConvert;
    BOOL fDither;
    BOOL fScale;
    BOOL fInfoArea;
    BOOL fPaletteDevice;
    BOOL fRealize;
    BOOL fHelp;             // a help instance exists
    LONG cUndoLevels;
};

BOOL CommandEnabled(const MENUSTATE* pms, USHORT idCmd);
BOOL CommandChecked(const MENUSTATE* pms, USHORT idCmd);
// TRUE when the last component of the path is "*": no file belongs to the picture.
BOOL IsUntitled(PCSZ pszFile);

// WM_INITMENU for the pull-down idMenu (10, 20, 30, 40 or 70); FALSE for every other menu.
BOOL InitPulldown(HWND hwnd, PWINDATA pw, USHORT idMenu);
// Conversion commands 31 to 36.
void ConvertCommand(HWND hwnd, PWINDATA pw, USHORT idCmd);
