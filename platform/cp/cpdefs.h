// Constants and records of the control-program layer. Values the callers rely on
// (attribute bits, open flags, error codes) are those the system's code passes and tests.
#pragma once
#include "platform/types.h"

// Error codes returned by the layer.
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DRIVE 15
#define ERROR_NOT_SAME_DEVICE 17
#define ERROR_NO_MORE_FILES 18
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INTERRUPT 95
#define ERROR_DEVICE_IN_USE 99
#define ERROR_BROKEN_PIPE 109
#define ERROR_OPEN_FAILED 110
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_INVALID_NAME 123
#define ERROR_ALREADY_EXISTS 183
#define ERROR_INVALID_LEVEL 124
#define ERROR_RESOURCE_NOT_FOUND 1

#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_INVALID_EA_NAME 254
#define ERROR_EA_LIST_INCONSISTENT 255
#define ERROR_TIMEOUT 640
#define ERROR_INVALID_ADDRESS 487
#define ERROR_SEM_TIMEOUT 121
#define ERROR_INVALID_RESOURCE_TYPE 1700
#define ERROR_DUPLICATE_NAME 52
#define ERROR_ALREADY_POSTED 299
#define ERROR_ALREADY_RESET 300
#define ERROR_SEM_BUSY 301
#define ERROR_INVALID_PROCID 303
#define ERROR_THREAD_NOT_TERMINATED 294
#define ERROR_INVALID_THREADID 309
#define ERROR_NOT_OWNER 288

// Memory object attributes (DosAllocMem, DosSetMem).
#define PAG_READ 0x00000001
#define PAG_WRITE 0x00000002
#define PAG_EXECUTE 0x00000004
#define PAG_GUARD 0x00000008
#define PAG_COMMIT 0x00000010
#define PAG_DECOMMIT 0x00000020
#define OBJ_TILE 0x00000040
#define OBJ_GETTABLE 0x00000100
#define OBJ_GIVEABLE 0x00000200
#define PAG_DEFAULT 0x00000400
#define PAG_SIZE 4096
#define PAG_SHARED 0x00002000   // DosQueryMem results
#define PAG_FREE 0x00004000
#define PAG_BASE 0x00010000

// DosOpen action flags.
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

// DosOpen mode bits.
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000

// DosOpen action results.
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

// File attributes.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020

// Information levels.
#define FIL_STANDARD 1
#define FIL_QUERYEASIZE 2
#define FIL_QUERYEASFROMLIST 3
#define FIL_QUERYFULLNAME 5

#define CCHMAXPATH 260
#define CCHMAXPATHCOMP 256

// Directory searches (DosFindFirst). The low byte of the attribute word lists the attributes a
// found entry may have besides read-only and archived, the high byte those it must have.
typedef ULONG HDIR;
typedef HDIR* PHDIR;
#define HDIR_SYSTEM 1
#define HDIR_CREATE ((HDIR)-1)
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

#pragma pack(push, 1)
struct FDATE { USHORT day : 5, month : 4, year : 7; };   // year since 1980
struct FTIME { USHORT twosecs : 5, minutes : 6, hours : 5; };

struct FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
};
typedef FILESTATUS3* PFILESTATUS3;

// One entry found by DosFindFirst/DosFindNext at level FIL_STANDARD; entries follow one
// another at oNextEntryOffset (0 on the last), each 4-byte aligned.
struct FILEFINDBUF3 {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    BYTE cchName;
    CHAR achName[CCHMAXPATHCOMP];
};
typedef FILEFINDBUF3* PFILEFINDBUF3;

// Extended attributes.
struct FEA2 {
    ULONG oNextEntryOffset;
    BYTE fEA;
    BYTE cbName;
    USHORT cbValue;
    CHAR szName[1];
};
struct FEA2LIST {
    ULONG cbList;
    FEA2 list[1];
};
typedef FEA2LIST* PFEA2LIST;
struct GEA2 {
    ULONG oNextEntryOffset;
    BYTE cbName;
    CHAR szName[1];
};
struct GEA2LIST {
    ULONG cbList;
    GEA2 list[1];
};
typedef GEA2LIST* PGEA2LIST;
struct EAOP2 {
    PGEA2LIST fpGEA2List;
    PFEA2LIST fpFEA2List;
    ULONG oError;
};
typedef EAOP2* PEAOP2;
#pragma pack(pop)

#define EAT_ASCII 0xFFFD

// Event semaphores, threads, priority.
#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0
#define DC_SEM_SHARED 0x01
#define DCWW_WAIT 0
#define DCWW_NOWAIT 1
#define PRTYS_PROCESS 0
#define PRTYS_PROCESSTREE 1
#define PRTYS_THREAD 2
#define PRTYC_NOCHANGE 0
#define PRTYC_IDLETIME 1
#define PRTYC_REGULAR 2
#define PRTYC_TIMECRITICAL 3
#define PRTYC_FOREGROUNDSERVER 4

// Resources compiled into a module: found by module handle, type and id.
struct CPRESOURCE {
    ULONG idType;
    ULONG idName;
    const void* pData;
    ULONG cbData;
};
