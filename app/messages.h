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
// To the frequency control of the palette editor.
#define UM_SETFREQUENCIES (WM_USER + 30)   // mp1 count n, mp2 n ULONG pixel counts
#define UM_SELECTFREQUENCY (WM_USER + 31)  // mp1 the index to mark

// Dialog 600, File new: the size and fill colour index (0 to 15) of the new picture.
struct FILENEWDATA {
    LONG cx;
    LONG cy;
    LONG lColor;
};
typedef FILENEWDATA* PFILENEWDATA;

// Dialog 400, Edit peek: whether a picture is open (merging is possible), and the clipboard's
// picture, which the caller may release as soon as UM_SETDATA returns.
struct PEEKDATA {
    LONG fPicture;
    PBITMAPDATAHEADER pbmd;
};
typedef PEEKDATA* PPEEKDATA;

// Dialog 500, Edit enlarge/reduce: in the picture's size, out the new size.
struct SIZEDATA {
    LONG cx;
    LONG cy;
};
typedef SIZEDATA* PSIZEDATA;

// Dialog 550, Edit palette: the palette as 0x00RRGGBB, its number of entries and the number of
// pixels using each entry (GETPALETTESTATISTICS).
struct PALETTEDATA {
    ULONG aulColors[256];
    ULONG cColors;
    ULONG aulCounts[256];
};
typedef PALETTEDATA* PPALETTEDATA;

// Dialog 700, Window background: colour index 0 to 15 and pattern symbol 1 to 16.
struct BACKGROUNDDATA {
    LONG lColor;
    LONG lPattern;
};
typedef BACKGROUNDDATA* PBACKGROUNDDATA;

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
