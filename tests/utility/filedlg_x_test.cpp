// The file dialogs as a user works them: real keys and clicks (xdotool) on an X server of the
// test's own. A corpus picture is opened from the keyboard, a search finds a file in a
// subfolder and opens it with a double click, and Stop ends a long search at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "filedlg_support.h"
#include "platform/cp/cp.h"
#include "platform/pm/pmcore.h"

namespace {
using Clock = std::chrono::steady_clock;

// Gives null for a handle without a window. Active and DoubleClickItem allow for that; Wid does
// not, so it may be used only while the dialog is there.
QWidget* WidgetOf(HWND hwnd) {
    pm::Window* w = pm::FindWindow(hwnd);
    return w ? w->widget.data() : nullptr;
}

// The call blocks this thread until xdotool ends, ten seconds at most. The dialog therefore
// handles the keys and clicks only after the step has returned.
bool Xdo(const std::string& args) { return std::system(("timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

// xdotool needs the X window of the whole dialog, so the id is taken from the top-level widget
// even when hwnd is a control.
std::string Wid(HWND hwnd) { return std::to_string(WidgetOf(hwnd)->window()->winId()); }

std::string ClickAt(HWND hwndDlg, QWidget* w, QPoint local, int cClicks) {
    // The point is given in the widget's own coordinates, but the mouse moves in those of the
    // screen. With cClicks 2 the presses come 60 ms apart and count as a double click.
    QPoint p = w->mapToGlobal(local);
    return "windowraise " + Wid(hwndDlg) + " mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) +
           " sleep 0.1 click --repeat " + std::to_string(cClicks) + " --delay 60 1";
}

// Double-clicks the list item with the given text.
std::string DoubleClickItem(HWND hwndDlg, HWND hwndList, const std::string& text) {
    auto* list = qobject_cast<QListWidget*>(WidgetOf(hwndList));
    for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->text().toStdString() == text) {
            // visualItemRect refers to the visible area, so the item must be scrolled into view
            // first, or the click would land outside the list.
            list->scrollToItem(list->item(i));
            return ClickAt(hwndDlg, list->viewport(), list->visualItemRect(list->item(i)).center(), 2);
        }
    return "";
}

bool Active(HWND hwndDlg) {
    QWidget* w = WidgetOf(hwndDlg);
    // A window can be visible before it is drawn or has the focus, and keys sent that early could
    // be lost.
    return w && w->windowHandle() && w->windowHandle()->isExposed() && QApplication::activeWindow() == w;
}

// What the user does next once the dialog is ready for it.
struct Step {
    // Asked again on every tick of the player's timer until it is true; act then runs once.
    std::function<bool()> ready;
    std::function<void()> act;
};

// Plays the steps while the modal dialog runs; a step not ready within thirty seconds fails the
// test and cancels the dialog (Escape), so that nothing hangs. The player ends with its last
// step, before the dialog it drives is gone; the count of steps done outlives it.
std::shared_ptr<size_t> Play(std::vector<Step> steps, const std::function<HWND()>& dialog) {
    // Play must be called before the modal dialog starts, since that call returns only when the
    // dialog ends and the timer runs in its event loop. There must be at least one step.
    auto* timer = new QTimer;
    auto pcDone = std::make_shared<size_t>(0);
    auto waited = std::make_shared<int>(0);
    auto finish = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    QObject::connect(timer, &QTimer::timeout, [=] {
        HWND hwnd = dialog();
        // 1500 ticks of 20 ms make the thirty seconds. The count starts again after each step, and
        // ticks before the dialog appears count too.
        if (++*waited > 1500) {
            finish();
            if (hwnd) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
            return;
        }
        if (hwnd == 0 || !steps[*pcDone].ready()) return;
        *waited = 0;
        // The timer is stopped before the last action, because that action may close the dialog.
        // The step is counted just before it acts, so the count says how many were begun.
        if (*pcDone + 1 == steps.size()) finish();
        steps[(*pcDone)++].act();
    });
    timer->start(20);
    return pcDone;
}

// The top-level dialog the module shows (its id is the template's).
HWND ShownDialog(ULONG id) {
    // Hidden dialogs are passed over, so the answer is 0 before the dialog is shown and again
    // after it has closed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        pm::Window* pw = pm::WindowOfWidget(w);
        if (pw && pw->id == id && w->isVisible()) return pw->handle;
    }
    return 0;
}

void Act(const std::string& xdotool) { EXPECT_TRUE(Xdo(xdotool)) << xdotool; }

// True once the control shows the text: typed keys have all arrived.
std::function<bool()> Shows(const std::function<HWND()>& dialog, ULONG id, const std::string& text) {
    // The arguments are captured by value because the returned function is used long after this
    // call. The text must match in full, so a half-typed name keeps the step waiting.
    return [=] {
        char sz[CCHMAXPATH] = "";
        WinQueryWindowText(WinWindowFromID(dialog(), id), sizeof sz, sz);
        return text == sz;
    };
}

struct XDialogs : ::testing::Test {
    void SetUp() override {
        // Both checks are needed: DISPLAY may be set while Qt runs on another platform, whose
        // windows xdotool cannot reach. A skip in SetUp also keeps the test body from running.
        if (getenv("DISPLAY") == nullptr || QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    }
};
}  // namespace

TEST_F(XDialogs, OpensACorpusPictureTypedByName) {
    const std::string folder = LUMIVANE_CORPUS "/bmp/bmpsuite-via-pillow";
    if (!std::filesystem::exists(folder + "/hopper_rle8.bmp")) GTEST_SKIP() << "no corpus at " << folder;
    CpMapDrive('P', folder.c_str());
    FILEPARMS fp = MakeParms("P:\\*");
    auto dlg = [] { return ShownDialog(DLG_FILEOPEN); };
    // The name box is disabled during the first listing, so the first step waits for it. Ctrl+A
    // selects the mask there, the typed name replaces it, and Return is sent only once the whole
    // name has arrived.
    auto pcDone = Play({{[&] { return Active(dlg()) && WinIsWindowEnabled(WinWindowFromID(dlg(), IDC_FILE_NAME)); },
           [&] { Act("key --window " + Wid(dlg()) + " --delay 30 ctrl+a"); }},
          {[] { return true; }, [&] { Act("type --window " + Wid(dlg()) + " --delay 30 hopper_rle8.bmp"); }},
          {Shows(dlg, IDC_FILE_NAME, "hopper_rle8.bmp"), [&] { Act("key --window " + Wid(dlg()) + " Return"); }}},
         dlg);
    EXPECT_TRUE(FILEOPENDLG(HWND_DESKTOP, &fp));
    EXPECT_EQ(*pcDone, 3u);
    EXPECT_STREQ(fp.szFileName, "P:\\hopper_rle8.bmp");
    FILESTATUS3 fs;
    // Asking through the returned path shows that it leads to the corpus file: both ways must give
    // the same size.
    ASSERT_EQ(DosQueryPathInfo(fp.szFileName, FIL_STANDARD, &fs, sizeof fs), NO_ERROR);
    EXPECT_EQ(fs.cbFile, std::filesystem::file_size(folder + "/hopper_rle8.bmp"));
    EXPECT_STREQ(fp.aszHistory[0], "hopper_rle8.bmp");
    CpMapDrive('P', nullptr);
}

TEST_F(XDialogs, SearchFindsAFileInASubfolderAndOpensItByDoubleClick) {
    ScratchDrive drive('S');
    drive.File("top.gif");
    drive.File("one/two/wanted.bmp");
    FILEPARMS fp = MakeParms("*");
    // One bit stands for each drive, beginning with A at bit 0. S is bit 18, so the search stays
    // on the scratch drive.
    fp.ulDrives = 1u << ('S' - 'A');
    auto dlg = [] { return ShownDialog(DLG_FILESEARCH); };
    auto results = [&] { return WinWindowFromID(dlg(), IDC_SEARCH_RESULTS); };
    auto found = [&] {
        char sz[CCHMAXPATH] = "";
        WinQueryWindowText(WinWindowFromID(dlg(), DID_SEARCH), sizeof sz, sz);
        // The button reads "~Search" before a search as well as after it, so the result line is
        // needed too. File lines are indented by five spaces, and the search string has to include
        // them.
        return std::string(sz) == "~Search" &&
               LONGFROMMR(WinSendMsg(results(), LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPFROMP("     wanted.bmp"))) >= 0;
    };
    auto pcDone = Play({{[&] { return Active(dlg()); }, [&] { Act("key --window " + Wid(dlg()) + " --delay 30 ctrl+a"); }},
          {[] { return true; }, [&] { Act("type --window " + Wid(dlg()) + " --delay 30 wanted.bmp"); }},
          {Shows(dlg, IDC_SEARCH_MASK, "wanted.bmp"), [&] { Act("key --window " + Wid(dlg()) + " Return"); }},
          {found, [&] { Act(DoubleClickItem(dlg(), results(), "     wanted.bmp")); }}},
         dlg);
    EXPECT_TRUE(FILESEARCHDLG(HWND_DESKTOP, &fp));
    EXPECT_EQ(*pcDone, 4u);
    // The chosen line holds only the file name, yet the record gets the full path with the folder
    // it was found in.
    EXPECT_STREQ(fp.szFileName, "S:\\one\\two\\wanted.bmp");
}

TEST_F(XDialogs, StopEndsALongSearchAtOnce) {
    ScratchDrive drive('S');
    // Each file lies alone in a folder two levels down, so the search has thousands of folders to
    // go through and is still busy when Stop is clicked.
    for (int i = 0; i < 3000; ++i) drive.File("many/d" + std::to_string(i) + "/e/f" + std::to_string(i) + ".bmp", "");
    FILEPARMS fp = MakeParms("*");
    fp.ulDrives = 1u << ('S' - 'A');
    Clock::time_point clicked;
    Clock::duration stopped{};
    LONG cLines = 0;
    auto dlg = [] { return ShownDialog(DLG_FILESEARCH); };
    auto buttonText = [&] {
        char sz[CCHMAXPATH] = "";
        WinQueryWindowText(WinWindowFromID(dlg(), DID_SEARCH), sizeof sz, sz);
        return std::string(sz);
    };
    auto lines = [&] { return ListItemCount(WinWindowFromID(dlg(), IDC_SEARCH_RESULTS)); };
    auto pcDone = Play({{[&] { return Active(dlg()); }, [&] { Act("key --window " + Wid(dlg()) + " --delay 30 ctrl+a"); }},
          {[] { return true; }, [&] { Act("type --window " + Wid(dlg()) + " --delay 30 *.bmp"); }},
          {Shows(dlg, IDC_SEARCH_MASK, "*.bmp"), [&] { Act("key --window " + Wid(dlg()) + " Return"); }},
          {[&] { return buttonText() == "~Stop" && lines() >= 2; },
           [&] {
               QWidget* stop = WidgetOf(WinWindowFromID(dlg(), DID_SEARCH));
               Act(ClickAt(dlg(), stop, stop->rect().center(), 1));
               // The clock starts after xdotool has returned. Its own running time is left out,
               // and the dialog cannot have handled the click yet, since this thread was blocked.
               clicked = Clock::now();
           }},
          {[&] { return buttonText() == "~Search"; },
           [&] {
               // The button is looked at every 20 ms, so the measured time may include about one
               // tick of waiting.
               stopped = Clock::now() - clicked;
               // The lines are counted before Escape, because the list goes away with the dialog.
               cLines = lines();
               Act("key --window " + Wid(dlg()) + " Escape");
           }}},
         dlg);
    EXPECT_FALSE(FILESEARCHDLG(HWND_DESKTOP, &fp));
    ASSERT_EQ(*pcDone, 5u);
    EXPECT_LT(stopped, std::chrono::milliseconds(500));
    EXPECT_GE(cLines, 2);
    // A complete search would show 3000 folders with one file each, 6000 lines in all.
    EXPECT_LT(cLines, 3000 * 2) << "the search ended before its end";
    // The dialog ended with Escape and returned FALSE, but the mask that was searched for is still
    // kept in the history.
    EXPECT_STREQ(fp.aszHistory[0], "*.bmp");
}
