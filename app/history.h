// The edit history of the main window: levels of master identifiers over the registry.
#pragma once
#include "app/mainwnd.h"

// The block becomes the current picture (UM_NEWBITMAP): a new level, or the base level of a
// new history when no picture is open.
void HistoryNewBitmap(HWND hwnd, PWINDATA pw, PBITMAPDATAHEADER pbmdNew);
// Undo (one level) and Undo all; both need cEdits of at least 1.
void HistoryUndo(HWND hwnd, PWINDATA pw);
void HistoryUndoAll(HWND hwnd, PWINDATA pw);
// Undo levels: keeps the base and the newest levels when the count falls below cEdits.
void HistorySetLevels(PWINDATA pw, LONG cLevels);
// Save and Save as: the current level becomes the base of a history of one level.
void HistoryCollapse(PWINDATA pw);
// Closing the picture: every level is released, cEdits becomes -1.
void HistoryClose(PWINDATA pw);
