// The clipboard: a picture and a private format set by one thread and read back, the formats
// offered, the rules of open and close; on the X server, exchange with another program (xclip)
// and an owner that never answers.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/cp/cp.h"
#include "support.h"

using namespace pmtest;

namespace {
// A 4 x 2 palette picture, rows bottom-up: red green blue red / blue blue green green.
HBITMAP PaletteBitmap() {
    // The palette must follow the header directly, because the address of the whole is passed as a
    // BITMAPINFO2. Palette entries are in the order blue, green, red, so {0, 0, 0xFF, 0} is red.
    struct {
        BITMAPINFOHEADER2 hdr{};
        RGB2 palette[3] = {{0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}, {0xFF, 0, 0, 0}};
    } info;
    info.hdr.cbFix = sizeof info.hdr;
    info.hdr.cx = 4;
    info.hdr.cy = 2;
    info.hdr.cPlanes = 1;
    info.hdr.cBitCount = 8;
    info.hdr.cclrUsed = 3;
    // One byte per pixel and four pixels per row need no row padding. The first four bytes are the
    // bottom row.
    BYTE bits[8] = {0, 1, 2, 0, 2, 2, 1, 1};
    return GpiCreateBitmap(0, &info.hdr, CBM_INIT, bits, reinterpret_cast<BITMAPINFO2*>(&info));
}
// Indexed by row from the bottom, then by column, as 0xRRGGBB.
const ULONG kPaletteRgb[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000}, {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00}};

// Adding a name that is already in the table gives the same atom, so the setting and the reading
// side can both call this.
ATOM PrivateFormat() { return WinAddAtom(WinQuerySystemAtomTable(), "PMTEST_PRIVATE"); }

// A memory object holding text, as a program hands it to the clipboard.
PVOID ObjectWith(const char* text) {
    PVOID pv = nullptr;
    // The extra byte holds the terminating zero. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_EQ(DosAllocSharedMem(&pv, nullptr, static_cast<ULONG>(strlen(text) + 1), PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE), 0u);
    std::strcpy(static_cast<char*>(pv), text);
    return pv;
}

// Puts both formats on the clipboard in one open and close, after emptying it. The bitmap and the
// memory object belong to the clipboard once they are set, so nothing here frees them. A failed
// ASSERT leaves this helper only, not the test that called it.
void PutPictureAndText(HAB hab, const char* text) {
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_TRUE(WinSetClipbrdData(hab, PaletteBitmap(), CF_BITMAP, CFI_HANDLE));
    EXPECT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<LHANDLE>(ObjectWith(text)), PrivateFormat(), CFI_POINTER));
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

void ExpectPalettePicture(HBITMAP hbm) {
    ASSERT_NE(hbm, 0u);
    Pixels px = ReadBitmap(hbm);
    // The size is checked first, so that the loops read no pixel outside the picture.
    ASSERT_EQ(px.cx, 4);
    ASSERT_EQ(px.cy, 2);
    for (LONG y = 0; y < 2; y++)
        for (LONG x = 0; x < 4; x++) EXPECT_EQ(px.At(x, y), kPaletteRgb[y][x]) << x << "," << y;
}

// Waits until another program's picture is on offer (and this program's private format no
// longer is, since the other program took the clipboard over).
bool ForeignPictureOffered(HAB hab) {
    return PumpUntil([&] {
        return WinQueryClipbrdFmtInfo(hab, CF_BITMAP, nullptr) && !WinQueryClipbrdFmtInfo(hab, PrivateFormat(), nullptr);
    }, 5000);
}

// Blocks are appended by their length, so binary output such as a PNG keeps its zero bytes. A
// command that cannot be started gives an empty string, and its exit status is not reported.
std::string OutputOf(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (f == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
    return out;
}
}  // namespace

TEST(Clipboard, PictureAndPrivateFormatComeBackAsTheyWereSet) {
    HAB hab = Hab();
    PutPictureAndText(hab, "a block of the program");
    // The formats can be asked about while the clipboard is closed; reading the data below needs
    // it open.
    ULONG info = 0;
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_BITMAP, &info));
    EXPECT_EQ(info, static_cast<ULONG>(CFI_HANDLE));
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, PrivateFormat(), &info));
    EXPECT_EQ(info, static_cast<ULONG>(CFI_POINTER));

    ASSERT_TRUE(WinOpenClipbrd(hab));
    auto* text = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, PrivateFormat()));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "a block of the program");
    ULONG cb = 0;
    ASSERT_TRUE(PmQueryClipbrdDataLength(hab, PrivateFormat(), &cb));
    EXPECT_GE(cb, strlen("a block of the program") + 1);   // the whole object, page-rounded
    ExpectPalettePicture(WinQueryClipbrdData(hab, CF_BITMAP));
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST(Clipboard, CallsNeedTheClipboardOpenAndEmptyingDropsEveryFormat) {
    HAB hab = Hab();
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
    // The error is read straight after the failing call, before another call can replace it.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(WinSetClipbrdData(hab, PaletteBitmap(), CF_BITMAP, CFI_HANDLE));

    PutPictureAndText(hab, "x");
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_FALSE(WinSetClipbrdData(hab, 0x1234, CF_BITMAP, CFI_HANDLE)) << "not a bitmap";
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    // The formats were on offer before the emptying, so these answers show that it dropped both.
    // With a null pointer only the yes or no is asked for.
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_BITMAP, nullptr));
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, PrivateFormat(), nullptr));
}

TEST(Clipboard, AWorkersCopyIsCarriedToTheInterfaceThread) {
    HAB hab = Hab();
    bool ok = false;
    std::thread worker([&] {
        // The worker needs its own anchor block and message queue before it may use the clipboard.
        HAB habWorker = WinInitialize(0);
        WinCreateMsgQueue(habWorker, 0);
        PutPictureAndText(habWorker, "from the worker");
        // HasFailure also covers the checks made inside PutPictureAndText. After a failure ok
        // stays false, and the loop below runs for its full 3000 ms before the join.
        ok = !::testing::Test::HasFailure();
        WinTerminate(habWorker);
    });
    // The interface thread keeps its loop running, as the program's does.
    PumpUntil([&] { return ok || !worker.joinable(); }, 3000);
    worker.join();
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_STREQ(reinterpret_cast<const char*>(WinQueryClipbrdData(hab, PrivateFormat())), "from the worker");
    ExpectPalettePicture(WinQueryClipbrdData(hab, CF_BITMAP));
    WinCloseClipbrd(hab);
}

// ---- With another program on the X server -------------------------------------------------

TEST(X11Clipboard, AnotherProgramGetsThePictureAsPngAndBmp) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    HAB hab = Hab();
    PutPictureAndText(hab, "private");
    std::string targets;
    // xclip asks this process for the data, so it is read on another thread while this one keeps
    // handling messages. Waiting for it here would leave the request unanswered until the
    // time-out.
    std::thread reader([&] { targets = OutputOf("timeout 10 xclip -selection clipboard -o -t TARGETS"); });
    PumpUntil([&] { return !targets.empty(); }, 10000);
    reader.join();
    EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
    EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
    EXPECT_NE(targets.find("application/x-pmtest-private"), std::string::npos) << targets;
    std::string png;
    std::thread pngReader([&] { png = OutputOf("timeout 10 xclip -selection clipboard -o -t image/png"); });
    PumpUntil([&] { return !png.empty(); }, 10000);
    pngReader.join();
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    ASSERT_FALSE(image.isNull());
    // QImage counts rows from the top and the table from the bottom, hence 1 - y. The mask drops
    // the alpha byte.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(image.pixel(x, 1 - y) & 0xFFFFFF, kPaletteRgb[y][x]);
}

TEST(X11Clipboard, APictureFromAnotherProgramIsRead) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    HAB hab = Hab();
    std::string file = ::testing::TempDir() + "pm-clip-rgb.png";
    QImage rgb(3, 2, QImage::Format_RGB32);
    const QRgb colours[6] = {0x123456, 0xFEDCBA, 0x00FF7F, 0x7F00FF, 0x010203, 0xFFFFFF};
    // Three pixels to a row: i = 4 is column 1 of the second row from the top.
    for (int i = 0; i < 6; i++) rgb.setPixel(i % 3, i / 3, colours[i]);
    ASSERT_TRUE(rgb.save(QString::fromStdString(file), "PNG"));
    // xclip keeps serving in the background until another program takes the selection.
    ASSERT_EQ(system(("xclip -selection clipboard -t image/png -i " + file).c_str()), 0);
    ASSERT_TRUE(ForeignPictureOffered(hab));
    ASSERT_TRUE(WinOpenClipbrd(hab));
    HBITMAP hbm = WinQueryClipbrdData(hab, CF_BITMAP);
    ASSERT_NE(hbm, 0u);
    Pixels px = ReadBitmap(hbm);
    ASSERT_EQ(px.cx, 3);
    // The bitmap counts rows from the bottom, so i = 4 is now read at column 1, row 0.
    for (int i = 0; i < 6; i++) EXPECT_EQ(px.At(i % 3, 1 - i / 3), colours[i] & 0xFFFFFF) << i;
    // The clipboard is open here, so the 0 means that the format is gone, not that the call was
    // refused.
    EXPECT_EQ(WinQueryClipbrdData(hab, PrivateFormat()), 0u);
    WinCloseClipbrd(hab);
    remove(file.c_str());
}

TEST(X11Clipboard, AnOwnerThatNeverAnswersCostsAReadOnlyItsTimeOut) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    HAB hab = Hab();
    std::string file = ::testing::TempDir() + "pm-clip-hung.png";
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(file), "PNG");
    // With the private format on offer first, ForeignPictureOffered cannot be satisfied by a
    // picture left over from an earlier test; it has to see the new owner take over.
    PutPictureAndText(hab, "ours first");
    pid_t owner = fork();
    if (owner == 0) {
        // -quiet keeps xclip in the foreground, so the process id from fork is that of the
        // selection's owner and the signals below reach it.
        execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file.c_str(), nullptr);
        // Reached only if xclip cannot be started. _exit ends the child without running the exit
        // handlers and flushing the buffers it shares in copy with the test.
        _exit(127);
    }
    ASSERT_TRUE(ForeignPictureOffered(hab));
    kill(owner, SIGSTOP);   // holds the selection and answers nothing any more

    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_BITMAP, nullptr)) << "answered from what is known";
    // A stopped owner cannot reply, so a quick answer shows that the query did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    ASSERT_TRUE(WinOpenClipbrd(hab));
    bool painted = false;
    HWND client = 0;
    ULONG fcf = FCF_TITLEBAR;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, RecordingClass(), "hung", 0, 0, 0, &client);
    // The timer gives the window something to receive every 100 ms while the read below is
    // waiting.
    WinStartTimer(hab, client, 1, 100);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_BITMAP), 0u);
    auto took = std::chrono::steady_clock::now() - start;
    // The time-out is told apart from a format that is not there by the error code, since both
    // reads return 0.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_CLIPBOARD_TIMEOUT);
    EXPECT_LT(took, std::chrono::seconds(5));
    // The test runs no message loop of its own between starting the timer and this check, so a
    // WM_TIMER for the client must have been delivered during the read.
    for (const Received& r : LogOf(WM_TIMER)) painted |= r.hwnd == client;
    EXPECT_TRUE(painted) << "the window kept being served while the read waited";
    WinCloseClipbrd(hab);
    WinDestroyWindow(frame);
    // SIGKILL ends even a stopped process; waitpid then clears its entry.
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    remove(file.c_str());
}
