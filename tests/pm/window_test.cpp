// Windows: destruction order, window words, subclassing, text through window parameters,
// positions in the window system's coordinates, parents and ids, errors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <thread>

#include "support.h"

using namespace pmtest;

namespace {
// Each test here makes a few small windows, performs one operation on them and reads the outcome
// back through query calls, the message log or the Qt widget behind the window. Windows of the
// recording class log what they receive, and that log is shared, so it is cleared just before the
// action whose messages are counted. Three procedures vary this: one answers the text messages
// with null, one counts a message and chains on, and one destroys a sibling during WM_DESTROY. The
// last two exchange data with their tests through file-level variables, which have to be set
// before the message arrives.
MRESULT NoTextProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SETWINDOWPARAMS) return nullptr;   // keeps no text, as a status line may
    if (msg == WM_QUERYWINDOWPARAMS) return nullptr;
    return RecordingProc(hwnd, msg, mp1, mp2);
}

// Has to hold the replaced procedure before a message reaches CountingSubclass, which calls it
// without a null check.
PFNWP previousProc = nullptr;
int subclassCalls = 0;
MRESULT CountingSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Only this one message counts, so others passing through the subclass, such as those of
    // destruction, leave the number alone.
    if (msg == WM_USER + 7) ++subclassCalls;
    return previousProc(hwnd, msg, mp1, mp2);
}

// The parent also serves as owner, and HWND_TOP puts each new window above the siblings made
// before it.
HWND Child(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy) {
    return WinCreateWindow(parent, RecordingClass(), nullptr, WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, nullptr, nullptr);
}
}  // namespace

TEST(Window, DestroyingAParentSendsDestroyToTheChildrenFirstAndInvalidatesAllHandles) {
    HWND parent = Child(HWND_DESKTOP, 1, 0, 0, 100, 100);
    HWND a = Child(parent, 10, 0, 0, 10, 10);
    HWND b = Child(a, 11, 0, 0, 5, 5);
    HWND c = Child(parent, 12, 20, 0, 10, 10);
    ASSERT_TRUE(parent && a && b && c);
    // Creation may have logged messages too; from here on the log holds only what the destruction
    // causes.
    Log().clear();
    EXPECT_TRUE(WinDestroyWindow(parent));
    std::vector<HWND> order;
    for (const Received& r : LogOf(WM_DESTROY)) order.push_back(r.hwnd);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back(), parent);
    // Turns a handle into its place in the destruction order, so a smaller number means destroyed
    // earlier.
    auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    // b is a child of a, so it has to go first. Where c falls relative to these two is left open.
    EXPECT_LT(pos(b), pos(a));
    for (HWND h : {parent, a, b, c}) EXPECT_FALSE(WinIsWindow(Hab(), h));
    EXPECT_FALSE(WinPostMsg(a, WM_USER, nullptr, nullptr));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), PMERR_INVALID_HWND);
}

TEST(Window, FourBytesOfWindowWordsHoldAPointerAndOtherOffsetsFail) {
    WinRegisterClass(Hab(), "PMTEST_FOUR", WinDefWindowProc, 0, 4);
    HWND w = WinCreateWindow(HWND_OBJECT, "PMTEST_FOUR", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 5, nullptr, nullptr);
    int data = 0;
    EXPECT_TRUE(WinSetWindowPtr(w, QWL_USER, &data));
    EXPECT_EQ(WinQueryWindowPtr(w, QWL_USER), &data);
    // The class reserves 4 bytes, at offsets 0 to 3, so a ULONG at offset 4 would start just past
    // them and must be refused.
    EXPECT_FALSE(WinSetWindowULong(w, 4, 1));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(Hab())), PMERR_PARAMETER_OUT_OF_RANGE);
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 5);
    EXPECT_EQ(WinQueryWindow(w, QW_PARENT), HWND_OBJECT);
    WinDestroyWindow(w);
}

TEST(Window, SubclassProcedureSeesMessagesFirstAndChainsToThePrevious) {
    HWND w = Child(HWND_OBJECT, 0, 0, 0, 0, 0);
    previousProc = WinSubclassWindow(w, CountingSubclass);
    EXPECT_EQ(previousProc, RecordingProc);
    Log().clear();
    subclassCalls = 0;
    WinSendMsg(w, WM_USER + 7, nullptr, nullptr);
    EXPECT_EQ(subclassCalls, 1);
    // The single log entry shows the chaining: RecordingProc sees the message only because
    // CountingSubclass passes it on.
    EXPECT_EQ(LogOf(WM_USER + 7).size(), 1u);
    WinDestroyWindow(w);
}

TEST(Window, TextGoesThroughWindowParameters) {
    WinRegisterClass(Hab(), "PMTEST_NOTEXT", NoTextProc, 0, 4);
    HWND keeps = Child(HWND_OBJECT, 0, 0, 0, 0, 0);
    HWND keepsNot = WinCreateWindow(HWND_OBJECT, "PMTEST_NOTEXT", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    char buf[32] = "x";
    EXPECT_TRUE(WinSetWindowText(keeps, "reading..."));
    // The returned length leaves out the terminating zero: "reading..." has 10 characters.
    EXPECT_EQ(WinQueryWindowText(keeps, sizeof buf, buf), 10);
    EXPECT_STREQ(buf, "reading...");
    // A size of 5 leaves room for four characters and the terminating zero.
    EXPECT_EQ(WinQueryWindowText(keeps, 5, buf), 4) << "the text is cut to the buffer";
    EXPECT_STREQ(buf, "read");
    WinSetWindowText(keepsNot, "saving...");
    // buf still holds "read" from the query above, so the empty string below proves that the query
    // writes a terminator even when the procedure supplies no text.
    EXPECT_EQ(WinQueryWindowText(keepsNot, sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "");
    WinDestroyWindow(keeps);
    WinDestroyWindow(keepsNot);
}

TEST(Window, PositionsCountFromTheLowerLeftAndStayWhenTheParentGrows) {
    HWND parent = Child(HWND_DESKTOP, 0, 100, 100, 200, 200);
    HWND child = Child(parent, 3, 10, 20, 30, 40);
    QWidget* widget = nullptr;
    // The widget is found by its geometry. Qt counts y downwards from the top, so a child 40 high
    // at y 20 in a parent 200 high lies at 200 - 20 - 40 = 140.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* k : top->findChildren<QWidget*>())
            if (k->geometry() == QRect(10, 200 - 20 - 40, 30, 40)) widget = k;
    ASSERT_NE(widget, nullptr) << "child placed at Qt y = parent height - y - cy";
    WinSetWindowPos(parent, 0, 0, 0, 200, 300, SWP_SIZE);
    // The distance to the parent's lower edge stays 20, so growing the parent by 100 moves the Qt
    // y from 140 to 240.
    EXPECT_EQ(widget->geometry(), QRect(10, 300 - 20 - 40, 30, 40));
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(child, &swp));
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    POINTL pt{1, 2};
    WinMapWindowPoints(child, HWND_DESKTOP, &pt, 1);
    // Each level adds its own offset: the parent's 100, the child's 10 and the point's 1 give 111;
    // in y, 100 + 20 + 2 give 122.
    EXPECT_EQ(pt.x, 100 + 10 + 1);
    EXPECT_EQ(pt.y, 100 + 20 + 2);
    EXPECT_EQ(WinWindowFromID(parent, 3), child);
    EXPECT_EQ(WinWindowFromID(parent, 4), 0u);
    WinDestroyWindow(parent);
}

TEST(Window, MovingAChildToTheObjectWindowHidesItAndBackShowsIt) {
    HWND parent = Child(HWND_DESKTOP, 0, 0, 0, 100, 100);
    WinShowWindow(parent, TRUE);
    HWND child = Child(parent, 1, 0, 0, 50, 10);
    EXPECT_TRUE(WinIsWindowVisible(child));
    WinSetParent(child, HWND_OBJECT, FALSE);
    EXPECT_FALSE(WinIsWindowVisible(child));
    EXPECT_EQ(WinQueryWindow(child, QW_PARENT), HWND_OBJECT);
    WinSetParent(child, parent, FALSE);
    // No WinShowWindow comes in between: the child keeps its own visible state while under the
    // object window, and the return to a visible parent is enough to show it.
    EXPECT_TRUE(WinIsWindowVisible(child));
    EXPECT_TRUE(WinIsWindowShowing(child));
    WinDestroyWindow(parent);
}

TEST(Window, AChildCreatedHiddenStaysHiddenWhenItsParentIsShown) {
    HWND parent = WinCreateWindow(HWND_DESKTOP, RecordingClass(), nullptr, 0, 0, 0, 100, 100, 0, HWND_TOP, 0,
                                  nullptr, nullptr);
    HWND child = WinCreateWindow(parent, RecordingClass(), nullptr, 0, 5, 5, 17, 13, parent, HWND_TOP, 1, nullptr,
                                 nullptr);
    QWidget* widget = nullptr;
    // The odd size of 17 x 13 serves as the mark by which the child's widget is recognised.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* k : top->findChildren<QWidget*>())
            if (k->size() == QSize(17, 13)) widget = k;
    ASSERT_NE(widget, nullptr);
    WinShowWindow(parent, TRUE);
    EXPECT_FALSE(WinIsWindowVisible(child));
    // Qt shows children along with their parent unless they were hidden explicitly, so a child
    // created without WS_VISIBLE needs that explicit hiding.
    EXPECT_FALSE(widget->isVisible()) << "a control the template leaves hidden shows with its dialog";
    WinShowWindow(child, TRUE);
    EXPECT_TRUE(widget->isVisible());
    WinDestroyWindow(parent);
}

TEST(Window, AtomsAndErrorInformation) {
    HATOMTBL t = WinQuerySystemAtomTable();
    ATOM a = WinAddAtom(t, "LUMIVANE_BITMAP");
    EXPECT_GE(a, 0xC000u);
    // Adding the name again returns the same atom but raises its use count to two, which is why
    // two deletions are needed before the name is gone.
    EXPECT_EQ(WinAddAtom(t, "lumivane_bitmap"), a) << "names are case-insensitive";
    EXPECT_EQ(WinFindAtom(t, "LUMIVANE_BITMAP"), a);
    char name[32];
    EXPECT_EQ(WinQueryAtomName(t, a, name, sizeof name), 15u);
    // WinDeleteAtom returns 0 on success; the name is still found afterwards because of the second
    // use.
    EXPECT_EQ(WinDeleteAtom(t, a), 0u);
    EXPECT_EQ(WinFindAtom(t, "LUMIVANE_BITMAP"), a) << "one use remains";
    EXPECT_EQ(WinDeleteAtom(t, a), 0u);
    EXPECT_EQ(WinFindAtom(t, "LUMIVANE_BITMAP"), 0u);
    // A "#" followed by digits names an integer atom, whose value is the number itself and lies
    // below the 0xC000 where string atoms begin.
    EXPECT_EQ(WinAddAtom(t, "#12"), 12u);

    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NO_SUCH_CLASS", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr), 0u);
    PERRINFO pei = WinGetErrorInfo(Hab());
    ASSERT_NE(pei, nullptr);
    EXPECT_EQ(ERRORIDERROR(pei->idError), PMERR_CLASS_NOT_FOUND);
    // Both steps are offsets from the start of the error block: offaoffszMsg leads to an array of
    // offsets, and its first entry leads to the first message.
    auto* offsets = reinterpret_cast<ULONG*>(reinterpret_cast<char*>(pei) + pei->offaoffszMsg);
    EXPECT_STRNE(reinterpret_cast<char*>(pei) + offsets[0], "");
    EXPECT_TRUE(WinFreeErrorInfo(pei));
    EXPECT_EQ(WinGetErrorInfo(Hab()), nullptr) << "the error was taken";
}

namespace {
// Zero means there is nothing to destroy; a test sets it just before destroying the parent.
HWND siblingToDestroy = 0;
int destroyedCount = 0;
MRESULT DestroysSiblingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY) {
        ++destroyedCount;
        if (siblingToDestroy && siblingToDestroy != hwnd) {
            HWND h = siblingToDestroy;
            // Cleared before the call because WinDestroyWindow sends WM_DESTROY to the sibling,
            // which re-enters this procedure while the outer call is still running.
            siblingToDestroy = 0;
            WinDestroyWindow(h);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

TEST(Window, AChildThatDestroysASiblingOnItsWayOutLeavesTheParentsDestructionSound) {
    WinRegisterClass(Hab(), "PMTEST_KILLSIBLING", DestroysSiblingProc, 0, 0);
    HWND parent = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 10, 10, 0, HWND_TOP, 0, nullptr, nullptr);
    // Created at the top each time: the last child is destroyed first.
    HWND later = WinCreateWindow(parent, "PMTEST_KILLSIBLING", nullptr, 0, 0, 0, 1, 1, 0, HWND_TOP, 1, nullptr, nullptr);
    HWND first = WinCreateWindow(parent, "PMTEST_KILLSIBLING", nullptr, 0, 0, 0, 1, 1, 0, HWND_TOP, 2, nullptr, nullptr);
    // The scenario depends on this order: were the other child destroyed first, it would find its
    // own handle in siblingToDestroy and the nested destruction would not happen.
    ASSERT_EQ(WinQueryWindow(parent, QW_TOP), first);
    siblingToDestroy = later;
    destroyedCount = 0;
    EXPECT_TRUE(WinDestroyWindow(parent));
    // One count comes from the top child and one from the sibling it destroys in a nested call. A
    // third would mean that the parent went on to a child already gone.
    EXPECT_EQ(destroyedCount, 2) << "each child saw WM_DESTROY once";
    EXPECT_FALSE(WinIsWindow(Hab(), later));
    EXPECT_FALSE(WinIsWindow(Hab(), first));
}

TEST(Window, AnchorBlockIsTheCreatingThreadsOne) {
    HWND w = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    EXPECT_EQ(WinQueryAnchorBlock(w), Hab());
    EXPECT_EQ(WinQueryAnchorBlock(HWND_DESKTOP), Hab());
    HAB workerHab = 0, seenFromWorker = 0;
    std::thread worker([&] {
        // The worker sets up its own anchor block and message queue before it creates a window,
        // and takes them down in reverse order.
        workerHab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(workerHab, 0);
        HWND own = WinCreateWindow(HWND_OBJECT, RecordingClass(), nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        seenFromWorker = WinQueryAnchorBlock(w);
        EXPECT_EQ(WinQueryAnchorBlock(own), workerHab);
        WinDestroyWindow(own);
        WinDestroyMsgQueue(hmq);
        WinTerminate(workerHab);
    });
    // The worker writes both handles through references to locals, so they may be read only after
    // the join.
    worker.join();
    EXPECT_NE(workerHab, Hab());
    EXPECT_EQ(seenFromWorker, Hab()) << "the window's own anchor block, not the asking thread's";
    WinDestroyWindow(w);
    EXPECT_EQ(WinQueryAnchorBlock(w), 0u);
}
