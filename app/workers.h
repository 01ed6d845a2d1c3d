// The background threads: the worker (reads and saves files, builds display bitmaps, copies
// to the clipboard) and the print thread. Each has its own anchor block and message queue and
// handles one request at a time in posting order; the main window posts a record and the
// thread posts the same record back with the result.
#pragma once
#include <cstdint>

#include "app/messages.h"

struct THREADINFO {
    TID tid;          // from the thread start
    HMQ hmq;          // created by the thread itself
    HEV hevStarted;   // posted by the thread once its queue exists
    HWND hwndMain;    // receives the thread's results
};
typedef THREADINFO* PTHREADINFO;

// The record of every worker job (and of File new and Paste, which the main window handles
// itself). Allocated by the main window and freed by it after the result.
struct REQUEST {
    LONG rc;                    // 0 success, otherwise the failing call's code
    PERRINFO perrinfo;          // error information when rc is -1
    ULONG id;                   // master identifier of the picture worked on
    PBITMAPDATAHEADER pbmd;     // the picture; for reads and pastes the new block
    volatile BOOL fCancel;      // set by the main window to abandon a display
    BOOL fRealize;              // display: create and select a palette
    LONG iConvert;              // conversion mode 0 to 6
    LONG idFormat;              // out for reads, in for saves
    ULONG ulClipFormat;         // copy: atom of the private clipboard format
    HBITMAP hbm;                // display: the bitmap built
    HPAL hpal;                  // display: the palette built
    LONG cx, cy;                // display: size of the bitmap to build
    CHAR szFileName[CCHMAXPATH];
    // Clipboard reads on the worker (Paste, Merge, Peek): the message the result comes back
    // with, and the command that asked for it.
    ULONG msgResult;
    ULONG idCommand;
};
typedef REQUEST* PREQUEST;

// Starts the worker and then the print thread, waiting until each has its queue, and raises
// the calling (interface) thread one priority step. FALSE when a thread could not start.
BOOL StartThreads(PTHREADINFO ptiWorker, PTHREADINFO ptiPrint, HWND hwndMain);
// Ends the worker and then the print thread after the requests already queued, and waits
// for both.
void StopThreads(PTHREADINFO ptiWorker, PTHREADINFO ptiPrint);

// Posts a request record to a thread's queue, retrying after 1 ms until the post succeeds.
void PostRequest(const THREADINFO* pti, ULONG msg, PVOID pRecord);

// Request records, zeroed and filled for each job; FreeRequest also frees the error information.
PREQUEST NewRequest(void);
PREQUEST NewReadRequest(PCSZ pszFileName);
PREQUEST NewSaveRequest(ULONG id, PBITMAPDATAHEADER pbmd, LONG iConvert, LONG idFormat, PCSZ pszFileName);
PREQUEST NewDisplayRequest(ULONG id, PBITMAPDATAHEADER pbmd, LONG iConvert, BOOL fRealize, LONG cx, LONG cy);
PREQUEST NewCopyRequest(ULONG id, PBITMAPDATAHEADER pbmd, LONG iConvert, ULONG ulClipFormat);
// A clipboard read (UM_READCLIPBOARD to the worker), whose result comes back as msgResult.
PREQUEST NewClipboardRequest(ULONG ulClipFormat, ULONG msgResult, ULONG idCommand);
void FreeRequest(PREQUEST preq);
// A print job made from the print options, for the given picture.
PPRINTJOB NewPrintJob(const PRINTJOB* pjOptions, ULONG id, PBITMAPDATAHEADER pbmd);
void FreePrintJob(PPRINTJOB pjob);

// A display bitmap made ahead for a block just read, at its own size in its own colours: the
// display the main window asks for first. Unless the block stays in its taker's hands until
// that display (fHeld), its fingerprint of the block's header page and pixels keeps a later
// block at the same address from being taken for it.
struct PREPARED {
    PBITMAPDATAHEADER pbmd;
    uint64_t ullFingerprint;
    HBITMAP hbm;
    BOOL fHeld;
};
uint64_t Fingerprint(const BITMAPDATAHEADER* pbmd);
// The bitmap made ahead when the display request is the one it was made for, else 0; *pprep
// is emptied either way (a bitmap not taken is deleted).
HBITMAP TakePreparedBitmap(PREPARED* pprep, const REQUEST* preq);
void DropPrepared(PREPARED* pprep);

// Starts reading the picture named on the command line at once, before the window system is
// up; the worker's first read of the same file then takes this result instead of reading again.
// Needs nothing but the file layer, so it may be called first thing in main().
void StartEarlyRead(PCSZ pszFileName);
// The start-up read of this file when it has already succeeded (TRUE: rc, pbmd and idFormat
// of the request are filled and *pprep holds the display bitmap made ahead, for a block the
// caller keeps until it is displayed). Never waits: when the read is still going on or
// failed, FALSE, and it stays for the worker's first read.
BOOL TakeFinishedEarlyRead(PREQUEST preq, PREPARED* pprep);
// TRUE when the start-up read is of this file and has not been taken: msg is then posted to
// hwnd once when it ends (at once when it has ended already).
BOOL NotifyWhenEarlyReadEnds(PCSZ pszFileName, HWND hwnd, ULONG msg);
