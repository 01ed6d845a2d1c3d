// Internal objects of the window-system layer: anchor blocks, queues, window classes and
// windows, and the helpers the other files of the layer share. Only the layer includes it.
#pragma once
#include <QObject>
#include <QPointer>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/pm/pm.h"
#include "platform/pm/text.h"

class QEventLoop;
class QPainter;

namespace pm {

struct Queue;

struct Anchor {
    std::thread::id tid;
    ERRORID lastError = 0;
    Queue* queue = nullptr;
    bool ui = false;
};

// A message sent to a window of another thread; the sender waits until it is done.
struct SentCall {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr, mp2 = nullptr;
    MRESULT result = nullptr;
    bool done = false;
    std::function<void()> fn;   // run instead of a message when set
};

struct Queue {
    HMQ handle = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<QMSG> posted;
    std::deque<SentCall*> sent;
    Anchor* anchor = nullptr;
    std::thread::id tid;
    TID tidOs = 0;
    bool ui = false;
    bool closed = false;   // destroyed: takes no more sent messages
    size_t limit = 0;
};

enum class Kind {
    Generic, Desktop, Object, Frame, TitleBar, MinMax, Menu,
    Button, Static, Entry, ListBox, Combo, ScrollBar, Slider, Spin, ValueSet
};

struct WindowClass {
    std::string name;
    PFNWP pfn = nullptr;
    ULONG style = 0;
    ULONG cbWords = 0;
    Kind kind = Kind::Generic;
};

// Per-kind state of a control, menu or frame, freed with the window.
struct ControlData {
    virtual ~ControlData() = default;
};

struct Window {
    HWND handle = 0;
    const WindowClass* cls = nullptr;
    PFNWP pfn = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;   // z-order, topmost first
    uint64_t order = 0;              // creation sequence: dialog groups and tab order
    std::vector<uintptr_t> words;
    std::string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    QPointer<QWidget> widget;
    Queue* queue = nullptr;
    Anchor* anchor = nullptr;
    std::thread::id tid;             // the thread that made it, the only one to call it (none: any)
    bool destroying = false;
    // Frames and dialogs.
    USHORT qwsFlags = 0;
    ULONG dlgResult = 0;
    bool isDialog = false;
    QEventLoop* modalLoop = nullptr;
    HWND hwndHelp = 0;
    HACCEL haccel = 0;
    HWND hwndFocusSave = 0;
    HMODULE hmodResources = 0;
    bool fixedSize = false;          // a frame without a sizing border
    QRect normalGeometry;            // of a frame in full screen, given back when it leaves it
    bool minimizedHidden = false;    // minimised while hidden: applied when shown plainly
    // Painting.
    QPainter* paintPainter = nullptr;
    RECTL rclPaint{};
    HDC hdcWindow = 0;
    ControlData* ctl = nullptr;
};

// ---- Registry of handles ---------------------------------------------------------------
std::mutex& RegistryLock();
Window* FindWindow(HWND hwnd);          // also the desktop and object windows; null if invalid
Window* ValidWindow(HWND hwnd);         // as FindWindow, and sets PMERR_INVALID_HWND when null
Window* Desktop();
Window* ObjectWindow();
HWND NewHandle();
void RegisterWindow(Window* w);
void UnregisterWindow(Window* w);
void ForgetQueue(Queue* q);   // with RegistryLock held: windows of a destroyed queue take no posts
Window* WindowOfWidget(const QWidget* widget);   // nearest window owning widget or an ancestor
void BindWidget(Window* w, QWidget* widget);

// ---- Errors --------------------------------------------------------------------------------
void SetError(ERRORID err);
Anchor* CurrentAnchor();
Queue* CurrentQueue();
Queue* FindQueue(HMQ hmq);
bool OnInterfaceThread();
void EnsureApplication();
// Qt's font database and the session bus, readied on threads of their own while the first
// frame makes its controls (startup.cpp): started once, and waited for before anything is
// laid out.
void StartFontDatabase();
void FinishFontDatabase();
HAB AnchorHandle(Anchor* a);

// ---- Classes -------------------------------------------------------------------------------
const WindowClass* FindClass(PCSZ pszName);
void RegisterBuiltinClasses();

// ---- Windows -------------------------------------------------------------------------------
MRESULT Send(Window* w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
bool Post(Window* w, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
Window* TopLevelOf(Window* w);       // the frame or dialog on the desktop holding w
Window* FrameOf(Window* w);          // w itself when a frame, else nearest frame ancestor
LONG ParentHeight(const Window* w);
void ApplyGeometry(Window* w);
void ApplyChildrenGeometry(Window* w);
QRect QtRectOf(const Window* w);
bool IsShowing(const Window* w);
void NotifyOwner(Window* w, USHORT code, MPARAM mp2 = nullptr);   // WM_CONTROL to the owner
std::vector<Window*> SiblingsInOrder(Window* parent);
void UpdateFromQtGeometry(Window* w, const QRect& g);
LONG ScreenHeight();
LONG ScreenWidth();

// ---- Frames --------------------------------------------------------------------------------
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void FormatFrame(Window* frame);
bool TranslateAccelerator(Window* top, int qtKey, Qt::KeyboardModifiers mods, const QString& text);
Window* HelpInstanceFor(Window* w);
void RequestHelp(Window* w, USHORT id);

bool AcceleratedItemDisabled(Window* frame, USHORT cmd);   // after WM_INITMENU of its pull-down
bool OpenMenuBar(Window* frame);   // F10: the menu bar's first pull-down opens
bool OpenSystemMenu(Window* frame, const QPoint& global);   // Alt+Space, the title's context menu
bool HelpForOpenMenu(QWidget* popup);   // F1 while a pull-down is open
void GiveFocusOnActivation(Window* frame);
bool FillsScreenWhenMaximized(Window* w);   // a frame without its title bar: full screen
bool WindowManagerRunning();   // on X11: an EWMH window manager decorates the windows
void AskManagerForFullScreen(QWidget* top);
bool AskManagerToMoveOrSize(QWidget* top, bool size);   // false when no manager offers it
void MoveOrSizeWithKeys(Window* frame, bool size);   // the system menu's Move and Size, ours
bool FrameSystemKey(Window* top, int qtKey, Qt::KeyboardModifiers mods);   // Alt+F4 ... Alt+F10
void UpdateSystemButton(Window* frame);   // shown only where no window manager decorates
HWND CreateSystemMenu(Window* frame);
void InstallKeyFilter();
bool KeyMatches(const ACCEL& a, int qtKey, Qt::KeyboardModifiers mods, const QString& text);
extern bool creatingDialog;   // set while WinCreateDlg makes the dialog frame

// ---- Controls ------------------------------------------------------------------------------
QWidget* CreateControlWidget(Window* w, QWidget* parentWidget, PVOID pCtlData);
MRESULT ControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void DestroyControlData(Window* w);
QWidget* CreateMenuWidget(Window* w, QWidget* parentWidget);
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Dialogs -------------------------------------------------------------------------------
void KeepAboveOwner(Window* w);
void ReturnFocusAfterModal(HWND hwndOwner, HWND hwndFocusBefore);
bool HandleDialogKey(Window* dlg, int qtKey, Qt::KeyboardModifiers mods, QWidget* focus);

// ---- Painting --------------------------------------------------------------------------------
HPS PsForPainter(QPainter* painter, LONG height);   // a temporary PS drawing with painter
void ReleasePainterPs(HPS hps);
void ReleaseWindowDC(HDC hdc);   // when its window is destroyed
QColor ColorOfIndex(HPS hps, LONG lColor);
void ClearOverlay(Window* w, const QRect& r);   // invalidated: what WinGetPS drew there goes
QColor SysColor(LONG clr);

// Decodes the bytes of a bitmap file (OS/2 1.x/2.x or Windows header, bitmap arrays take
// their first bitmap; uncompressed 1, 4, 8 and 24 bits; anything else Qt reads).
bool DecodeBitmapFile(const BYTE* pb, ULONG cb, QImage* image);
// The bitmap file held as resource (idType, id) of hmod, decoded; false with
// PMERR_RESOURCE_NOT_FOUND set when it is missing or cannot be decoded.
bool LoadResourceImage(HMODULE hmod, ULONG idType, ULONG id, QImage* image);

// ---- Pointers --------------------------------------------------------------------------------
QIcon IconOfPointer(HPOINTER hptr);

// ---- Queues -----------------------------------------------------------------------------
void StopWindowTimers(HWND hwnd);   // when the window is destroyed
// With RegistryLock held: the queue's shared ownership, or null when it is gone.
std::shared_ptr<Queue> SharedQueue(const Queue* q);
MRESULT SendAcrossThreads(const std::shared_ptr<Queue>& target, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Hands a sent call to the thread of target and waits until it has run.
MRESULT DeliverAndWait(const std::shared_ptr<Queue>& target, SentCall& call);
// Runs fn on the interface thread and waits for it, as a sent message would be.
void RunOnInterfaceThread(const std::function<void()>& fn);

// Runs fn on a thread of its own; on the interface thread the windows keep painting and the
// messages keep running meanwhile, input waits.
void RunBeside(const std::function<void()>& fn);

// ---- Clipboard --------------------------------------------------------------------------
void StartClipboardWatch();   // on the interface thread, once its queue exists

// The Qt widget of a window of a registered class (and of frames): turns Qt's events into
// the window's messages.
class PmWidget : public QWidget {
public:
    PmWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags = {});
    HWND hwnd;
protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
private:
    void KeepFullScreen();
    void WatchFullScreen();
    QPoint wheelRest;   // wheel turn not yet worth a whole step
    int fullScreenRetries = 0;
};

}  // namespace pm
