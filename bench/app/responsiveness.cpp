// How long the interface thread goes without handling an event while a 4000 x 3000 picture is
// read, shown, converted to each mode and shown again. A timer asks to run every millisecond;
// the longest gap between two of its runs is the longest time the window could not answer.
//   app_responsiveness_bench PICTURE
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/mainwnd.h"
#include "app/settings.h"

namespace {
using Clock = std::chrono::steady_clock;

struct STEP {
    const char* pszName;
    USHORT idCmd;     // 0: open the picture
    LONG iConvert;    // the mode the step ends in
    LONG cEdits;      // the level the step ends at
};

// From the original colours to each mode, nearest then dithered, and back; then one direct
// edit, which runs on the interface thread (listed apart: the goal is about the others).
const STEP aSteps[] = {
    {"read and show", 0, CONV_ORIGINAL, 0},
    {"monochrome", IDM_MONOCHROME, CONV_MONO, 0},
    {"grey 16", IDM_GRAYSCALE, CONV_GREY, 0},
    {"colour 16", IDM_COLOR, CONV_COLOR, 0},
    {"colour 16 dithered", IDM_DITHER, CONV_COLOR_DITHER, 0},
    {"grey 16 dithered", IDM_GRAYSCALE, CONV_GREY_DITHER, 0},
    {"monochrome dithered", IDM_MONOCHROME, CONV_MONO_DITHER, 0},
    {"original", IDM_ORIGINAL, CONV_ORIGINAL, 0},
    {"(rotate, an edit)", IDM_ROTATE, CONV_ORIGINAL, 1},
};
constexpr size_t kMeasuredSteps = 8;   // read, convert and display

struct RESULT {
    double msDuration = 0, msLongestGap = 0;
};

// The step's command has been handled and its picture is shown.
bool Done(const WINDATA* pw, const STEP& step) {
    return pw->cEdits == step.cEdits && pw->iConvert == step.iConvert && (pw->fsStatus & ~static_cast<ULONG>(ST_LOADED)) == 0 &&
           pw->preqDisplay == nullptr && pw->hbmDisplay != 0;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 2;
    }
    std::string picture = argv[1];
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    PROGRAMWINDOWS pgw;
    if (!CreateProgramWindows(hab, ProgramPath(argv[0]).c_str(), &pgw)) return 1;
    PARMS parms;
    BuildDefaultSettings(&parms);
    WinSendMsg(pgw.hwndClient, UM_SETDATA, &parms, nullptr);
    WinSetWindowPos(pgw.hwndFrame, HWND_TOP, 0, 0, 1280, 1000, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    PWINDATA pw = WinDataOf(pgw.hwndClient);

    std::vector<RESULT> results(sizeof aSteps / sizeof aSteps[0]);
    size_t iStep = 0;
    bool fStarted = false;
    Clock::time_point tLast = Clock::now(), tStepStart = tLast;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        Clock::time_point now = Clock::now();
        if (fStarted) results[iStep].msLongestGap = std::max(results[iStep].msLongestGap, Ms(now - tLast));
        tLast = now;
        if (fStarted && !Done(pw, aSteps[iStep])) return;
        if (fStarted) {
            results[iStep].msDuration = Ms(now - tStepStart);
            if (++iStep == results.size()) {
                WinPostMsg(pgw.hwndClient, WM_QUIT, nullptr, nullptr);
                ticker.stop();
                return;
            }
        }
        fStarted = true;
        tStepStart = tLast = Clock::now();
        const STEP& step = aSteps[iStep];
        if (step.idCmd == 0)
            WinPostMsg(pgw.hwndClient, UM_OPENFILE, MPFROMP(picture.c_str()), nullptr);
        else
            WinPostMsg(pgw.hwndClient, WM_COMMAND, MPFROMSHORT(step.idCmd), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    });
    QTimer::singleShot(500, [&] { ticker.start(1); });   // once the window is up
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

    double msWorst = 0;
    std::printf("%-22s %12s %16s\n", "step", "duration ms", "longest gap ms");
    for (size_t i = 0; i < results.size(); ++i) {
        std::printf("%-22s %12.1f %16.1f\n", aSteps[i].pszName, results[i].msDuration, results[i].msLongestGap);
        if (i < kMeasuredSteps) msWorst = std::max(msWorst, results[i].msLongestGap);
    }
    std::printf("longest gap on the interface thread while reading, converting and showing: %.1f ms "
                "(goal under 50 ms: %.2f of it)\n", msWorst, msWorst / 50);
    DestroyProgramWindows(&pgw);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
