// The settings record PARMS: 944 bytes in the user profile under "LUMIVANE" / "PARMS". Its
// layout is a stored format; every offset below is fixed.
#pragma once
#include <cstddef>

#include "app/mainwnd.h"

// Option bits of flOptions.
#define PO_DITHER 0x001
#define PO_KEEP002 0x002   // no meaning; carried unchanged
#define PO_KEEP004 0x004   // no meaning; carried unchanged
#define PO_ALTDIALOGS 0x008
#define PO_NONAME 0x010
#define PO_FULLPATH 0x020
#define PO_REALIZE 0x100

#define PARMS_VERSION 1
#define CBPARMS 944

#pragma pack(push, 1)
struct PARMS {
    BYTE bVersion;                   // accepted only when PARMS_VERSION
    BYTE abReserved1[3];
    LONG lReserved2;
    ULONG flOptions;                 // PO_ bits
    LONG cUndoLevels;                // 0 to 9
    LONG cxNew, cyNew;               // File new size, 1 to 4096
    LONG lNewColor;                  // colour index 0 to 15
    LONG lBackColor;                 // colour index 0 to 15
    LONG lBackPattern;               // pattern symbol 1 to 16
    BYTE bResolution;                // 0 to 2
    BYTE abReserved3[3];
    LONG lBorder;                    // 0 to 49
    LONG lArea;                      // 1 to 100
    LONG lRed, lGreen, lBlue;        // 0 to 100 each, summing to 100
    LONG lBrightness;                // 0 to 100
    LONG cExtensions;                // 0 to 25
    FILEEXT aExtensions[CMAXEXTENSIONS];
    BYTE bPadding;
};
#pragma pack(pop)
typedef PARMS* PPARMS;

static_assert(sizeof(PARMS) == CBPARMS, "PARMS is 944 bytes");
static_assert(offsetof(PARMS, flOptions) == 8 && offsetof(PARMS, cUndoLevels) == 12, "PARMS layout");
static_assert(offsetof(PARMS, cxNew) == 16 && offsetof(PARMS, cyNew) == 20, "PARMS layout");
static_assert(offsetof(PARMS, lNewColor) == 24 && offsetof(PARMS, lBackColor) == 28, "PARMS layout");
static_assert(offsetof(PARMS, lBackPattern) == 32 && offsetof(PARMS, bResolution) == 36, "PARMS layout");
static_assert(offsetof(PARMS, lBorder) == 40 && offsetof(PARMS, lArea) == 44, "PARMS layout");
static_assert(offsetof(PARMS, lRed) == 48 && offsetof(PARMS, lGreen) == 52, "PARMS layout");
static_assert(offsetof(PARMS, lBlue) == 56 && offsetof(PARMS, lBrightness) == 60, "PARMS layout");
static_assert(offsetof(PARMS, cExtensions) == 64 && offsetof(PARMS, aExtensions) == 68, "PARMS layout");
static_assert(offsetof(PARMS, bPadding) == 943, "PARMS layout");

// The record with every field at its default and the default extension list.
void BuildDefaultSettings(PPARMS pparms);
// Replaces each field outside its range by its default and ends every extension text within
// its entry. Returns TRUE when something had to be repaired.
BOOL RepairSettings(PPARMS pparms);
// Reads the record from the user profile; a missing, mis-sized, other-version or damaged
// record is rebuilt and stored again at once.
void ReadSettings(PPARMS pparms);
// Writes the record to the user profile (atomically, by the profile layer).
void WriteSettings(const PARMS* pparms);

// The hand-over between the record and the main window's fields (UM_SETDATA, UM_QUERYDATA).
void SettingsToWindow(const PARMS* pparms, PWINDATA pw);
void SettingsFromWindow(const WINDATA* pw, PPARMS pparms);
