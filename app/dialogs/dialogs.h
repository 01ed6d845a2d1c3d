// Dialog procedures of the program's dialogs. Each takes its record with UM_SETDATA and
// returns it with UM_QUERYDATA (app/messages.h).
#pragma once
#include "app/messages.h"

extern "C" {
MRESULT SaveAsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PreferencesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ProdInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
}
