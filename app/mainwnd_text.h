// The texts the main window composes: the frame title and the status line.
#pragma once
#include "app/mainwnd.h"

#define CCHMAXTITLE 300
#define CCHMAXSTATUS 100

// "Lumivane", then " - " and the file's name (or "(Untitled)") and "*" after a change.
void ComposeTitle(const WINDATA* pw, PSZ pszTitle, size_t cbTitle);
// What the program is doing, or the picture's description; pbmd is the current block when a
// picture is open, else NULL.
void ComposeStatus(const WINDATA* pw, const BITMAPDATAHEADER* pbmd, PSZ pszStatus, size_t cbStatus);

// UM_TITLE and UM_STATUS.
void UpdateTitle(HWND hwnd, PWINDATA pw);
void UpdateStatus(HWND hwnd, PWINDATA pw);
