// Thread table of the runtime, shared with the control-program layer (waiting, priorities).
#pragma once
#include "platform/types.h"

enum RtWaitResult { RTWAIT_ENDED = 0, RTWAIT_RUNNING = 1, RTWAIT_UNKNOWN = 2 };

// Waits for (or, without fWait, checks) the thread *ptid, or any started thread when *ptid
// is 0; on RTWAIT_ENDED the thread is forgotten and *ptid names it.
RtWaitResult RtThreadWait(TID* ptid, bool fWait);

// The kernel's id of a thread of this table (0: the calling thread, 1: the main thread), or -1.
long RtThreadKernelId(TID tid);
