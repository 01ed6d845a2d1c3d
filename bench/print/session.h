// What every print bench needs: the window system of the calling thread (offscreen unless the
// caller chose a platform) and the picture to print.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "imagelib/morlane2.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"

class BenchSession {
public:
    explicit BenchSession(const char* pszPicture) {
        if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        hab = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab, 0);
        ULONG idFormat = 0;
        if (IMPORTBITMAP(pszPicture, &pbmd, &idFormat) != 0) std::fprintf(stderr, "cannot read %s\n", pszPicture);
    }
    ~BenchSession() {
        if (pbmd) DosFreeMem(pbmd);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab);
    }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;

    HAB hab = 0;
    PBITMAPDATAHEADER pbmd = nullptr;   // null when the picture could not be read

private:
    HMQ hmq_ = 0;
};
