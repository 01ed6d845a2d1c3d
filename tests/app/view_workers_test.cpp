// The background threads: start and stop in order, requests handled in posting order with
// their results posted back, the conversion cache, cancelled displays, and the start-up read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/workers_internal.h"
#include "tests/app/view_support.h"

namespace {
using namespace viewtest;

struct Result {
    ULONG msg;
    PVOID pRecord;
};
std::vector<Result> g_results;
constexpr ULONG kReadEnded = WM_USER + 0x7F;   // what the start-up read's end is told with

MRESULT MainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_LOADDONE: case UM_SAVEDONE: case UM_DISPLAYDONE: case UM_COPYDONE: case UM_PRINTDONE: case kReadEnded:
        g_results.push_back(Result{msg, PVOIDFROMMP(mp1)});
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::string TempFile(const char* name) { return ::testing::TempDir() + "/" + name; }

ULONG MemObjects() {
    ULONG c = 0, cb = 0;
    CpQueryMemObjects(&c, &cb);
    return c;
}

class Workers : public ::testing::Test {
protected:
    HWND hwndMain = 0;
    THREADINFO tiWorker{}, tiPrint{};

    void SetUp() override {
        HAB hab = WinInitialize(0);
        WinRegisterClass(hab, "VIEWTESTMAIN", MainProc, 0, sizeof(PVOID));
        hwndMain = WinCreateWindow(HWND_OBJECT, "VIEWTESTMAIN", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwndMain, 0u);
        g_results.clear();
        ASSERT_TRUE(StartThreads(&tiWorker, &tiPrint, hwndMain));
    }
    void TearDown() override {
        StopThreads(&tiWorker, &tiPrint);
        if (hwndMain) WinDestroyWindow(hwndMain);
    }

    // Runs the message loop until n results have come back (or 30 s pass: a hang fails).
    void WaitResults(size_t n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QMSG qmsg;
        while (g_results.size() < n && std::chrono::steady_clock::now() < deadline) {
            if (WinPeekMsg(WinInitialize(0), &qmsg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &qmsg);
            else DosSleep(1);
        }
        ASSERT_EQ(g_results.size(), n) << "results missing";
    }
    PREQUEST Run(ULONG msg, PREQUEST preq) {
        size_t n = g_results.size();
        PostRequest(&tiWorker, msg, preq);
        WaitResults(n + 1);
        EXPECT_EQ(g_results.back().pRecord, preq);
        return preq;
    }
};

// A 4-colour test picture with a distinct colour per quadrant.
PBITMAPDATAHEADER Quadrants(ULONG cx, ULONG cy) {
    return MakeBlock(cx, cy, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00},
                     [cx, cy](ULONG x, ULONG y) { return (BYTE)((x >= cx / 2) + 2 * (y >= cy / 2)); });
}

TEST_F(Workers, ThreadsHaveTheirOwnQueues) {
    EXPECT_NE(tiWorker.tid, 0u);
    EXPECT_NE(tiPrint.tid, tiWorker.tid);
    EXPECT_NE(tiWorker.hmq, 0u);
    EXPECT_NE(tiPrint.hmq, tiWorker.hmq);
    MQINFO info{};
    EXPECT_TRUE(WinQueryQueueInfo(tiWorker.hmq, &info, sizeof info));
}

TEST_F(Workers, ReadsAndReportsFailures) {
    PBITMAPDATAHEADER pbmd = Quadrants(20, 10);
    std::string file = TempFile("view-read.bmp");
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, file.c_str()), 0);

    PREQUEST preq = Run(UM_READFILE, NewReadRequest(file.c_str()));
    EXPECT_EQ(g_results.back().msg, (ULONG)UM_LOADDONE);
    ASSERT_EQ(preq->rc, 0);
    EXPECT_EQ(preq->idFormat, FMT_WINBMP);
    EXPECT_EQ(ColorsOfBlock(preq->pbmd), ColorsOfBlock(pbmd));
    DosFreeMem(preq->pbmd);
    FreeRequest(preq);

    preq = Run(UM_READFILE, NewReadRequest(TempFile("view-missing.bmp").c_str()));
    EXPECT_NE(preq->rc, 0);
    EXPECT_EQ(preq->perrinfo, nullptr);
    FreeRequest(preq);
    DosFreeMem(pbmd);
}

// The display bitmap is made at the requested size, with the picture's colours.
TEST_F(Workers, DisplayAtOwnSizeAndScaled) {
    PBITMAPDATAHEADER pbmd = Quadrants(40, 20);
    PREQUEST preq = Run(UM_DISPLAY, NewDisplayRequest(1, pbmd, 0, FALSE, 40, 20));
    ASSERT_EQ(preq->rc, 0);
    ASSERT_NE(preq->hbm, 0u);
    EXPECT_EQ(preq->hpal, 0u);
    EXPECT_EQ(ColorsOfBitmap(preq->hbm), ColorsOfBlock(pbmd));
    GpiDeleteBitmap(preq->hbm);
    FreeRequest(preq);

    preq = Run(UM_DISPLAY, NewDisplayRequest(1, pbmd, 0, TRUE, 20, 10));
    ASSERT_EQ(preq->rc, 0);
    BITMAPINFOHEADER2 hdr{};
    hdr.cbFix = sizeof hdr;
    GpiQueryBitmapInfoHeader(preq->hbm, &hdr);
    EXPECT_EQ(hdr.cx, 20u);
    EXPECT_EQ(hdr.cy, 10u);
    std::vector<ULONG> colors = ColorsOfBitmap(preq->hbm);
    EXPECT_EQ(colors.front(), 0xFF0000u);   // bottom left
    EXPECT_EQ(colors.back(), 0xFFFF00u);    // top right
    EXPECT_NE(preq->hpal, 0u);              // asked to realize: a palette of the picture
    GpiDeleteBitmap(preq->hbm);
    GpiDeletePalette(preq->hpal);
    FreeRequest(preq);
    DosFreeMem(pbmd);
}

// Mode 3 keeps one converted copy for the display and the save that follow; mode 0 drops it;
// a display cancelled before it runs comes back with no bitmap and leaves no copy.
TEST_F(Workers, ConversionCacheAndCancel) {
    PBITMAPDATAHEADER pbmd = Quadrants(64, 32);
    ULONG cBase = MemObjects();
    PREQUEST preq = Run(UM_DISPLAY, NewDisplayRequest(7, pbmd, CONV_GRAY16, FALSE, 64, 32));
    ASSERT_EQ(preq->rc, 0);
    EXPECT_EQ(MemObjects(), cBase + 1);   // the cached grey copy
    for (ULONG c : ColorsOfBitmap(preq->hbm)) EXPECT_EQ(c % 0x111111, 0u) << std::hex << c;
    GpiDeleteBitmap(preq->hbm);
    FreeRequest(preq);

    std::string file = TempFile("view-grey.gif");
    preq = Run(UM_SAVEFILE, NewSaveRequest(7, pbmd, CONV_GRAY16, FMT_GIF, file.c_str()));
    EXPECT_EQ(preq->rc, 0);
    EXPECT_EQ(MemObjects(), cBase + 1);
    FreeRequest(preq);
    PBITMAPDATAHEADER pbmdSaved = nullptr;
    ULONG idFormat = 0;
    ASSERT_EQ(IMPORTBITMAP(file.c_str(), &pbmdSaved, &idFormat), 0);
    EXPECT_EQ(pbmdSaved->ulColorMode, (ULONG)MODE_GRAY16);
    DosFreeMem(pbmdSaved);

    preq = NewDisplayRequest(7, pbmd, CONV_MONO, FALSE, 64, 32);
    preq->fCancel = TRUE;
    Run(UM_DISPLAY, preq);
    EXPECT_EQ(preq->rc, 0);
    EXPECT_EQ(preq->hbm, 0u);
    EXPECT_EQ(MemObjects(), cBase);   // the grey copy went for the new mode; the cancelled one was not kept
    FreeRequest(preq);

    preq = Run(UM_DISPLAY, NewDisplayRequest(7, pbmd, 0, FALSE, 64, 32));
    GpiDeleteBitmap(preq->hbm);
    FreeRequest(preq);
    EXPECT_EQ(MemObjects(), cBase);
    DosFreeMem(pbmd);
}

// Two saves to one file are written in posting order; the print thread answers on its own
// queue (with or without a print server, it reports).
TEST_F(Workers, SavesInOrderAndPrintAnswers) {
    PBITMAPDATAHEADER pbmdA = Quadrants(16, 16), pbmdB = Quadrants(30, 8);
    std::string file = TempFile("view-order.pcx");
    PREQUEST a = NewSaveRequest(1, pbmdA, 0, FMT_PCX, file.c_str());
    PREQUEST b = NewSaveRequest(2, pbmdB, 0, FMT_PCX, file.c_str());
    PostRequest(&tiWorker, UM_SAVEFILE, a);
    PostRequest(&tiWorker, UM_SAVEFILE, b);
    WaitResults(2);
    EXPECT_EQ(g_results[0].pRecord, a);
    EXPECT_EQ(g_results[1].pRecord, b);
    PBITMAPDATAHEADER pbmd = nullptr;
    ULONG idFormat = 0;
    ASSERT_EQ(IMPORTBITMAP(file.c_str(), &pbmd, &idFormat), 0);
    EXPECT_EQ(pbmd->bmp2.cx, 30u);
    DosFreeMem(pbmd);
    FreeRequest(a);
    FreeRequest(b);

    PRINTJOB options{};
    strcpy(options.szQueue, "NOSUCHQUEUE");
    strcpy(options.szDocument, "Lumivane - Print");
    options.lArea = 50;
    PPRINTJOB pjob = NewPrintJob(&options, 1, pbmdA);
    PostRequest(&tiPrint, UM_PRINT, pjob);
    WaitResults(3);
    EXPECT_EQ(g_results[2].msg, (ULONG)UM_PRINTDONE);
    EXPECT_NE(pjob->rc, 0);
    FreePrintJob(pjob);
    DosFreeMem(pbmdA);
    DosFreeMem(pbmdB);
}

// Closing while the worker is busy: the quit waits behind the queued saves, which all
// complete before the worker ends; nothing hangs.
TEST_F(Workers, StopWaitsForQueuedWork) {
    PBITMAPDATAHEADER pbmd = Quadrants(1500, 1000);
    std::vector<PREQUEST> saves;
    for (int i = 0; i < 3; ++i) {
        std::string file = TempFile(("view-busy" + std::to_string(i) + ".tif").c_str());
        DosDelete(file.c_str());
        saves.push_back(NewSaveRequest(1, pbmd, CONV_MONO_DITHER, FMT_TIFF, file.c_str()));
        PostRequest(&tiWorker, UM_SAVEFILE, saves.back());
    }
    StopThreads(&tiWorker, &tiPrint);
    EXPECT_EQ(tiWorker.tid, 0u);
    for (PREQUEST preq : saves) {
        EXPECT_EQ(preq->rc, 0);
        PBITMAPDATAHEADER pbmdSaved = nullptr;
        ULONG idFormat = 0;
        EXPECT_EQ(IMPORTBITMAP(preq->szFileName, &pbmdSaved, &idFormat), 0);
        if (pbmdSaved) DosFreeMem(pbmdSaved);
    }
    WaitResults(3);   // the results were posted before the worker ended
    for (PREQUEST preq : saves) FreeRequest(preq);
    DosFreeMem(pbmd);
}

// A result for a main window that is already gone is dropped by the worker with what it
// made, instead of being retried for ever.
TEST_F(Workers, ResultForDestroyedWindowIsDropped) {
    PBITMAPDATAHEADER pbmd = Quadrants(800, 600);
    std::string file = TempFile("view-gone.bmp");
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, file.c_str()), 0);
    PBITMAPDATAHEADER pbmdBig = Quadrants(2000, 2000);
    ULONG cBase = MemObjects();
    // A slow save first, so the window is surely gone before the read's result is posted.
    PostRequest(&tiWorker, UM_SAVEFILE, NewSaveRequest(1, pbmdBig, CONV_COLOR16_DITHER, FMT_TIFF, TempFile("view-gone.tif").c_str()));
    PostRequest(&tiWorker, UM_READFILE, NewReadRequest(file.c_str()));
    WinDestroyWindow(hwndMain);
    hwndMain = 0;
    StopThreads(&tiWorker, &tiPrint);
    EXPECT_EQ(MemObjects(), cBase);
    DosFreeMem(pbmd);
    DosFreeMem(pbmdBig);
}

std::string FullName(const std::string& file) {
    char sz[CCHMAXPATH];
    EXPECT_EQ(DosQueryPathInfo(file.c_str(), FIL_QUERYFULLNAME, sz, sizeof sz), 0u);
    return sz;
}

// The picture named at start-up is read before anyone asks: the first read of that file takes
// the result (the file may be gone by then); a read of another file drops it.
TEST_F(Workers, StartUpReadIsTakenByTheReadOfItsFile) {
    PBITMAPDATAHEADER pbmd = Quadrants(20, 10);
    std::string a = TempFile("view-early-a.bmp"), b = TempFile("view-early-b.gif");
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, a.c_str()), 0);
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_GIF, b.c_str()), 0);
    ULONG cBase = MemObjects();

    StartEarlyRead(a.c_str());
    DosSleep(300);
    DosDelete(a.c_str());
    PREQUEST preq = Run(UM_READFILE, NewReadRequest(FullName(a).c_str()));
    ASSERT_EQ(preq->rc, 0);
    EXPECT_EQ(preq->idFormat, FMT_WINBMP);
    // The display bitmap made ahead serves the first display, but only for the picture it was
    // made of: a pixel changed since (another block at the same address) gets a fresh one.
    PBITMAPDATAHEADER pbmdRead = preq->pbmd;
    FreeRequest(preq);
    BlockPixels(pbmdRead)[0] = 3;
    preq = Run(UM_DISPLAY, NewDisplayRequest(1, pbmdRead, 0, FALSE, 20, 10));
    ASSERT_EQ(preq->rc, 0);
    EXPECT_EQ(ColorsOfBitmap(preq->hbm), ColorsOfBlock(pbmdRead));
    GpiDeleteBitmap(preq->hbm);
    FreeRequest(preq);
    DosFreeMem(pbmdRead);

    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, a.c_str()), 0);
    StartEarlyRead(a.c_str());
    preq = Run(UM_READFILE, NewReadRequest(FullName(b).c_str()));
    ASSERT_EQ(preq->rc, 0);
    EXPECT_EQ(preq->idFormat, FMT_GIF);
    DosFreeMem(preq->pbmd);
    FreeRequest(preq);
    EXPECT_EQ(MemObjects(), cBase);
    DosFreeMem(pbmd);
}

// Polls for a finished start-up read the way the main window does: each call returns at once.
BOOL TakeWhenFinished(PREQUEST preq, PREPARED* pprep) {
    for (int i = 0; i < 5000; ++i) {
        auto start = std::chrono::steady_clock::now();
        BOOL fTaken = TakeFinishedEarlyRead(preq, pprep);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100)) << "it waited";
        if (fTaken) return TRUE;
        DosSleep(1);
    }
    return FALSE;
}

// A start-up read that is done by the time the file is opened is taken at once on the calling
// thread, with its display bitmap, and the worker then reads the file itself; one that failed,
// or one of another file, is left for the worker, which reports it or drops it.
TEST_F(Workers, FinishedStartUpReadIsTakenWithoutTheWorker) {
    PBITMAPDATAHEADER pbmd = Quadrants(20, 10);
    std::string a = TempFile("view-ready-a.bmp"), bad = TempFile("view-ready-bad.gif");
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, a.c_str()), 0);
    FILE* f = fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("GIF89a", f);
    fclose(f);
    ULONG cBase = MemObjects();

    StartEarlyRead(a.c_str());
    PREQUEST preq = NewReadRequest(FullName(a).c_str());
    PREPARED prep{};
    ASSERT_TRUE(TakeWhenFinished(preq, &prep));
    ASSERT_EQ(preq->rc, 0);
    EXPECT_EQ(preq->idFormat, FMT_WINBMP);
    PREQUEST preqDisplay = NewDisplayRequest(1, preq->pbmd, 0, FALSE, 20, 10);
    HBITMAP hbm = TakePreparedBitmap(&prep, preqDisplay);
    ASSERT_NE(hbm, 0u);
    EXPECT_EQ(ColorsOfBitmap(hbm), ColorsOfBlock(preq->pbmd));
    EXPECT_EQ(prep.hbm, 0u);
    GpiDeleteBitmap(hbm);
    FreeRequest(preqDisplay);
    DosFreeMem(preq->pbmd);
    FreeRequest(preq);
    preq = NewReadRequest(FullName(a).c_str());
    EXPECT_FALSE(TakeFinishedEarlyRead(preq, &prep)) << "taken twice";
    preq = Run(UM_READFILE, preq);
    ASSERT_EQ(preq->rc, 0);
    DosFreeMem(preq->pbmd);
    FreeRequest(preq);

    StartEarlyRead(bad.c_str());
    DosSleep(300);
    preq = NewReadRequest(FullName(bad).c_str());
    EXPECT_FALSE(TakeFinishedEarlyRead(preq, &prep));
    preq = Run(UM_READFILE, preq);
    EXPECT_LT(preq->rc, 0);
    FreeRequest(preq);

    StartEarlyRead(a.c_str());
    DosSleep(300);
    preq = NewReadRequest(FullName(bad).c_str());
    EXPECT_FALSE(TakeFinishedEarlyRead(preq, &prep));
    FreeRequest(preq);
    DiscardEarlyRead();
    EXPECT_EQ(MemObjects(), cBase);
    DosFreeMem(pbmd);
}

// Whoever awaits the start-up read is told once when it ends, whether it asked before or after
// the end; a read of another file, or one already taken, is not awaited.
TEST_F(Workers, TheEndOfTheStartUpReadIsToldOnce) {
    PBITMAPDATAHEADER pbmd = Quadrants(20, 10);
    std::string a = TempFile("view-told-a.bmp");
    ASSERT_EQ(EXPORTBITMAP(pbmd, FMT_WINBMP, a.c_str()), 0);
    ULONG cBase = MemObjects();
    for (int iAskAfterTheEnd = 0; iAskAfterTheEnd < 2; ++iAskAfterTheEnd) {
        g_results.clear();
        StartEarlyRead(a.c_str());
        if (iAskAfterTheEnd) DosSleep(300);
        EXPECT_FALSE(NotifyWhenEarlyReadEnds(FullName(TempFile("view-told-other.bmp")).c_str(), hwndMain, kReadEnded));
        ASSERT_TRUE(NotifyWhenEarlyReadEnds(FullName(a).c_str(), hwndMain, kReadEnded));
        WaitResults(1);
        ASSERT_EQ(g_results[0].msg, kReadEnded);
        PREQUEST preq = NewReadRequest(FullName(a).c_str());
        PREPARED prep{};
        ASSERT_TRUE(TakeFinishedEarlyRead(preq, &prep));
        EXPECT_FALSE(NotifyWhenEarlyReadEnds(FullName(a).c_str(), hwndMain, kReadEnded)) << "awaited after it was taken";
        DropPrepared(&prep);
        DosFreeMem(preq->pbmd);
        FreeRequest(preq);
        DosSleep(50);
        QMSG qmsg;
        while (WinPeekMsg(WinInitialize(0), &qmsg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &qmsg);
        EXPECT_EQ(g_results.size(), 1u) << "told twice";
    }
    EXPECT_EQ(MemObjects(), cBase);
    DosFreeMem(pbmd);
}

}  // namespace
