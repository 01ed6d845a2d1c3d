// Shared by the background threads' own files.
#pragma once
#include "app/workers.h"

void WorkerThread(void* pvThreadInfo);
void PrintThread(void* pvThreadInfo);

// Posts a result to the main window, retrying after 1 ms while its queue is full. FALSE when
// the window no longer takes messages (it is being destroyed): the caller then keeps the record.
BOOL PostResult(HAB hab, HWND hwndMain, ULONG msg, PVOID pRecord);
// The error information of the thread's anchor block when rc is -1, else none.
void FillErrorInfo(HAB hab, LONG rc, PERRINFO* pperrinfo);

// Reads the clipboard's picture into preq->pbmd (the private format ulClipFormat when sound,
// else the system bitmap); rc -1 with the error information when it holds none.
void ReadClipboard(HAB hab, PREQUEST preq);

// The display bitmap of a block at its own size and in its own 8-bit palette form.
HBITMAP MakeDisplayBitmap(HPS hps, PBITMAPDATAHEADER pbmd);

// The result of the start-up read when it was of this file (TRUE: rc, pbmd and idFormat of
// the request are filled, and *pprep holds the display bitmap made ahead, if any); it is
// consumed either way.
BOOL TakeEarlyRead(PREQUEST preq, PREPARED* pprep);
// Frees a start-up read that nobody took.
void DiscardEarlyRead(void);
