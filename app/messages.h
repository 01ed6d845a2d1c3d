// The program's private window messages and the records its dialogs exchange.
#pragma once
#include "imagelib/morlane2.h"
#include "platform/pm/pm.h"

#define UM_DISPLAYDONE (WM_USER + 0x00)
#define UM_OPENFILE (WM_USER + 0x02)
#define UM_READFILE (WM_USER + 0x05)
#define UM_LOADDONE (WM_USER + 0x06)
#define UM_SAVEFILE (WM_USER + 0x07)
#define UM_COPYDONE (WM_USER + 0x08)
#define UM_SAVEDONE (WM_USER + 0x09)
#define UM_DISPLAY (WM_USER + 0x0A)
#define UM_PRINT (WM_USER + 0x0C)
#define UM_CLOSEDOC (WM_USER + 0x0D)
#define UM_LAYOUT (WM_USER + 0x0E)
#define UM_ZOOM (WM_USER + 0x0F)
#define UM_SETHANDLES (WM_USER + 0x10)
#define UM_STATUS (WM_USER + 0x11)
#define UM_NEWBITMAP (WM_USER + 0x12)
#define UM_ADDMASTER (WM_USER + 0x14)
#define UM_GETMASTER (WM_USER + 0x15)
#define UM_LOCKMASTER (WM_USER + 0x16)
#define UM_RELEASEMASTER (WM_USER + 0x17)
#define UM_PRINTDONE (WM_USER + 0x18)
#define UM_COPY (WM_USER + 0x19)
#define UM_TITLE (WM_USER + 0x1A)
#define UM_SETDATA (WM_USER + 0x1B)
#define UM_QUERYDATA (WM_USER + 0x1C)
#define UM_READCLIPBOARD (WM_USER + 0x1D)

#define CCHMAXPATH 260

// Dialog 800, File save as.
struct SAVEASDATA {
    LONG idFormat;
    CHAR szFileName[CCHMAXPATH];
};
typedef SAVEASDATA* PSAVEASDATA;

// Dialog 350, Preferences.
struct PREFSDATA {
    LONG fAltDialogs;
    LONG fFullPath;
    LONG fNoName;
};
typedef PREFSDATA* PPREFSDATA;

// Dialog 300, Print options, and the record of every print job: its fields after pbmd are
// the arguments of PRINTBITMAP in order.
struct PRINTJOB {
    LONG rc;
    PERRINFO perrinfo;
    ULONG id;
    PBITMAPDATAHEADER pbmd;
    CHAR szQueue[13];
    CHAR szDocument[40];
    BYTE bResolution;
    LONG lBorder;
    LONG lArea;
    LONG lRed;
    LONG lGreen;
    LONG lBlue;
    LONG lBrightness;
    BOOL fSharpen;
    BOOL fColor;
};
typedef PRINTJOB* PPRINTJOB;
