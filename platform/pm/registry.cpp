// Handles of windows, the desktop and object windows, and the window classes.
#include <QApplication>
#include <QHash>
#include <QScreen>
#include <map>

#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// Maps window handles to Window objects and class names to WindowClass entries, so that the rest
// of the layer passes handles and looks up the object on use. A window gets its number from
// NewHandle, becomes findable with RegisterWindow, and is tied to its Qt widget by BindWidget,
// which lets WindowOfWidget go the other way. The desktop and the object window stay outside the
// table and are built at their first lookup. windowsLock guards the table and the handle counter,
// and is held just for the table access itself.
std::mutex windowsLock;
std::unordered_map<HWND, Window*> windows;
HWND nextHandle = 0x100;
QHash<const QWidget*, HWND> widgetOwners;

std::map<std::string, WindowClass>& Classes() {
    static std::map<std::string, WindowClass> classes;
    return classes;
}

// The class records of the two roots live in this static array and not in Classes(), so FindClass
// does not find "#32766" or "#32767".
Window* MakeRoot(HWND handle, Kind kind) {
    static WindowClass rootClasses[2];
    WindowClass& c = rootClasses[kind == Kind::Desktop ? 0 : 1];
    c.name = kind == Kind::Desktop ? "#32766" : "#32767";
    c.kind = kind;
    c.pfn = WinDefWindowProc;
    auto* w = new Window;
    w->handle = handle;
    w->cls = &c;
    w->pfn = WinDefWindowProc;
    w->style = kind == Kind::Desktop ? WS_VISIBLE : 0;
    return w;
}
}  // namespace

// UnregisterWindow takes this lock before windowsLock, so code that holds it keeps windows from
// leaving the table. Keep that order, and do not call UnregisterWindow while holding it: the mutex
// is not recursive.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

Window* Desktop() {
    static Window* desktop = MakeRoot(HWND_DESKTOP, Kind::Desktop);
    // The size is read again at each call, so the desktop follows a change of the screen's
    // resolution.
    desktop->cx = ScreenWidth();
    desktop->cy = ScreenHeight();
    return desktop;
}

Window* ObjectWindow() {
    static Window* object = MakeRoot(HWND_OBJECT, Kind::Object);
    return object;
}

LONG ScreenWidth() {
    // Without an application object Qt has no screen to ask, and the fixed size of 1024 by 768
    // stands in.
    QScreen* s = QCoreApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().width() : 1024;
}

LONG ScreenHeight() {
    QScreen* s = QCoreApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().height() : 768;
}

Window* FindWindow(HWND hwnd) {
    // The roots are answered before the lock is taken, as they are not in the table.
    if (hwnd == HWND_DESKTOP) return Desktop();
    if (hwnd == HWND_OBJECT) return ObjectWindow();
    std::lock_guard<std::mutex> g(windowsLock);
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second;
}

Window* ValidWindow(HWND hwnd) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr) SetError(PMERR_INVALID_HWND);
    return w;
}

// Numbers run 0x100, 0x101 and so on; unregistering a window does not give its number back.
HWND NewHandle() {
    std::lock_guard<std::mutex> g(windowsLock);
    return nextHandle++;
}

void RegisterWindow(Window* w) {
    std::lock_guard<std::mutex> g(windowsLock);
    windows[w->handle] = w;
}

void UnregisterWindow(Window* w) {
    std::lock_guard<std::mutex> reg(RegistryLock());
    std::lock_guard<std::mutex> g(windowsLock);
    windows.erase(w->handle);
}

void ForgetQueue(Queue* q) {
    std::lock_guard<std::mutex> g(windowsLock);
    for (auto& [handle, w] : windows)
        if (w->queue == q) {
            w->queue = nullptr;
            w->anchor = nullptr;   // the thread's anchor block ends with its queue
        }
}

void BindWidget(Window* w, QWidget* widget) {
    w->widget = widget;
    if (widget == nullptr) return;
    widgetOwners.insert(widget, w->handle);
    // The pointer is captured as a key only and is not dereferenced, since the widget is already
    // being destroyed when this runs. Without the removal, a new widget at the same address could
    // be taken for the old window's.
    QObject::connect(widget, &QObject::destroyed, [widget] { widgetOwners.remove(widget); });
}

Window* WindowOfWidget(const QWidget* widget) {
    for (const QWidget* p = widget; p != nullptr; p = p->parentWidget()) {
        auto it = widgetOwners.find(p);
        if (it != widgetOwners.end()) {
            // An entry whose window has been unregistered finds nothing here, and the search goes
            // on with the parent.
            Window* w = FindWindow(it.value());
            if (w) return w;
        }
    }
    return nullptr;
}

const WindowClass* FindClass(PCSZ pszName) {
    if (pszName == nullptr) return nullptr;
    auto it = Classes().find(pszName);
    return it == Classes().end() ? nullptr : &it->second;
}

void RegisterBuiltinClasses() {
    // A filled table counts as done, so the built-in classes must go in before any other.
    if (!Classes().empty()) return;
    struct Builtin { PCSZ name; PFNWP pfn; Kind kind; ULONG words; };
    const Builtin builtins[] = {
        {WC_FRAME, FrameProc, Kind::Frame, 8},
        {WC_COMBOBOX, ControlProc, Kind::Combo, 4},
        {WC_BUTTON, ControlProc, Kind::Button, 4},
        {WC_MENU, MenuProc, Kind::Menu, 4},
        {WC_STATIC, ControlProc, Kind::Static, 4},
        {WC_ENTRYFIELD, ControlProc, Kind::Entry, 4},
        {WC_LISTBOX, ControlProc, Kind::ListBox, 4},
        {WC_SCROLLBAR, ControlProc, Kind::ScrollBar, 4},
        {WC_TITLEBAR, ControlProc, Kind::TitleBar, 4},
        {WC_SPINBUTTON, ControlProc, Kind::Spin, 4},
        {WC_SLIDER, ControlProc, Kind::Slider, 4},
        {WC_VALUESET, ControlProc, Kind::ValueSet, 4},
        {"#minmax", ControlProc, Kind::MinMax, 4},
    };
    for (const Builtin& b : builtins) {
        WindowClass c;
        c.name = b.name;
        c.pfn = b.pfn;
        c.kind = b.kind;
        c.cbWords = b.words;
        c.style = b.kind == Kind::Frame ? CS_FRAME : 0;
        Classes()[c.name] = c;
    }
}

}  // namespace pm

using namespace pm;

extern "C" BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    // Names starting with '#' are refused, which keeps a program from replacing entries such as
    // "#minmax".
    if (pszClassName == nullptr || pszClassName[0] == '\0' || pszClassName[0] == '#') {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    // This must come before the insertion below: once the table holds one class,
    // RegisterBuiltinClasses returns at once and the built-in ones would be missing.
    RegisterBuiltinClasses();
    WindowClass c;
    c.name = pszClassName;
    c.pfn = pfnWndProc ? pfnWndProc : WinDefWindowProc;
    c.style = flStyle;
    c.cbWords = cbWindowData;
    c.kind = Kind::Generic;
    // A second registration of a name overwrites the entry in place, so pointers from FindClass
    // stay valid and show the new values.
    Classes()[c.name] = c;
    return TRUE;
}

extern "C" BOOL WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch) {
    Window* w = FindWindow(hwnd);
    if (w == nullptr || pch == nullptr || cchMax <= 0) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    LONG cch = 0;
    CopyText(w->cls->name, cchMax, pch, &cch);
    return cch;
}
