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

// The result of the start-up read when it was of this file (TRUE: rc, pbmd and idFormat of
// the request are filled); it is consumed either way.
BOOL TakeEarlyRead(PREQUEST preq);
// Frees a start-up read that nobody took.
void DiscardEarlyRead(void);
