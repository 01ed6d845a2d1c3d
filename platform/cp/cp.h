// The control-program layer: memory objects, module resources, files, paths,
// semaphores and threads over POSIX, with the OS/2 result codes.
#pragma once
#include "platform/cp/cpdefs.h"

extern "C" {

// Memory objects. Every object is its own mapping; decommitted pages are inaccessible,
// read-only pages fault on a write.
APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET DosSetMem(PVOID pb, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);
// Shared memory stays inside the process: a memory object that may carry a name
// ("\SHAREMEM\..."); every successful get needs a DosFreeMem of its own.
APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
APIRET DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);
// Objects allocated and not yet freed, and their bytes (whole pages): lets tests find leaks.
APIRET CpQueryMemObjects(PULONG pcObjects, PULONG pcbTotal);

// Module resources: a module registers its constant tables once (normally from a static
// initialiser) and is then found by name or by the address of any of its code. The program
// registers its own tables with a null name; they are module handle 0 (the executable).
APIRET CpRegisterModule(PCSZ pszModuleName, const CPRESOURCE* paResources, ULONG cResources,
                        PHMODULE phmod);
APIRET DosQueryModuleHandle(PCSZ pszModuleName, PHMODULE phmod);
APIRET CpQueryModuleFromAddress(const void* pvCode, PHMODULE phmod);
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pcb);
APIRET DosFreeResource(PVOID pb);

// Files. Handles are the host's descriptors, so 0, 1 and 2 are the standard handles.
// DosOpen: a missing file that may not be created, or an existing one that must not exist,
// gives ERROR_OPEN_FAILED; a missing folder on the way ERROR_PATH_NOT_FOUND; an open that
// another open's sharing mode denies ERROR_SHARING_VIOLATION. The EAOP2's attributes are
// attached when the file is created or replaced.
APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET DosRead(HFILE hf, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);   // short at the end
// A write cut short (full disk, size limit) succeeds with the short count; one that stores
// nothing fails with the reason (ERROR_DISK_FULL).
APIRET DosWrite(HFILE hf, const void* pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET DosClose(HFILE hf);
APIRET DosResetBuffer(HFILE hf);   // flushes the file to disk
APIRET DosDupHandle(HFILE hf, PHFILE phfNew);   // *phfNew 0xFFFFFFFF: a new handle
// Levels: FIL_STANDARD (FILESTATUS3), FIL_QUERYEASFROMLIST (EAOP2) and, for paths only,
// FIL_QUERYFULLNAME (the full drive form, formed whether the file exists or not).
APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo);
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo);
APIRET DosMove(PCSZ pszOld, PCSZ pszNew);   // renames, replacing an existing target
APIRET DosDelete(PCSZ pszFileName);
// Safe saves. CpOpenSave gives a handle to write the new contents of pszName to (cbFile, the
// exact size to be written or 0 when unknown, is reserved; the attributes are attached); nothing is visible under any name until CpCommitSave
// puts it in place of the old one (flushed to disk first, so that not even a power loss leaves
// less than one whole file; the old one keeps its permissions; a link keeps pointing at it) or
// under the new name, and closes the handle. CpAbandonSave closes it and leaves the old file as it
// was. A device or pipe is written in place; a folder, a file no one may write and a link to
// nothing are refused. CpSaveFile does all three for bytes in memory.
APIRET CpOpenSave(PCSZ pszName, ULONG cbFile, PEAOP2 peaop2, PHFILE phf);
APIRET CpCommitSave(HFILE hf);
APIRET CpAbandonSave(HFILE hf);
// Writes all cb bytes to a save (a short write is ERROR_DISK_FULL), starting their way to the
// disk as it goes where the commit will wait for them; what DosWrite does otherwise.
APIRET CpWriteSave(HFILE hf, const void* pv, ULONG cb);
APIRET CpSaveFile(PCSZ pszName, const void* pv, ULONG cb, PEAOP2 peaop2);
// Names as the host writes them: a process that calls this once at its start (a command-line
// tool) has its names taken exactly as given, relative to the current directory, with no drive
// letters, backslashes, lexical "..", or other case, and the host resolving them.
void CpUseHostNames(void);
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);

// Directory searches: "*" and "?" masks, matched without regard to case; names beginning
// with "." other than "." and ".." count as hidden.
APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel);
APIRET DosFindNext(HDIR hdir, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames);
APIRET DosFindClose(HDIR hdir);
// The same search, continued with DosFindNext, for names only: it reads the folder as the
// entries are asked for and hands them out in the folder's own order, with their attributes
// but no sizes or dates, so the first of a folder of many thousand entries comes at once.
APIRET CpFindNamesFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                        PULONG pcFileNames, ULONG ulInfoLevel);

// Drive-letter paths over the host file system. By default C: is "/".
// Host paths ("/home/a/x.gif") are accepted wherever a name comes in.
APIRET CpHostPath(PCSZ pszName, char* pszHost, ULONG cbHost);     // any form -> host form
// As CpHostPath, for a file about to be read: when no file of the exact name exists, one whose
// name differs only in case is taken. Never for a file to be written.
APIRET CpHostPathForReading(PCSZ pszName, char* pszHost, ULONG cbHost);
APIRET CpDrivePath(PCSZ pszName, char* pszDrive, ULONG cbDrive);  // any form -> full drive form
APIRET CpMapDrive(char chDrive, PCSZ pszHostRoot);                // maps a drive to a host folder
// True when the name is a symbolic link (the link itself, whatever it points at).
BOOL CpIsLink(PCSZ pszName);

// Event semaphores.
APIRET DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState);
APIRET DosCloseEventSem(HEV hev);
APIRET DosPostEventSem(HEV hev);
APIRET DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);

// Threads and time.
APIRET DosSleep(ULONG msec);
APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG PorTid);
APIRET DosWaitThread(TID* ptid, ULONG option);
// A thread that must keep answering while it waits (a thread with a window-system message
// queue, which other threads send messages to) names what to do meanwhile: DosWaitThread with
// DCWW_WAIT then calls pfnServe between checks; pfnServe waits a little itself. NULL: none.
void CpSetWaitService(void (*pfnServe)(void));

}  // extern "C"
