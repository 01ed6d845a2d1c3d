// Anchor blocks, the application object and the error information of each thread.
#include <QApplication>
#include <QThread>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/pm/application.h"
#include "platform/pm/pmcore.h"

namespace pm {

namespace {
// Gives each thread one anchor block and keeps its last error. WinInitialize makes the application
// object if there is none, then the thread's anchor, whose address serves as the handle;
// WinTerminate takes down the queue and the anchor. SetError writes to the anchor or, without one,
// to a spare slot of the thread, and WinGetLastError and WinGetErrorInfo read and clear that same
// slot. PmSetApplication must come before the application object exists, as it refuses to change
// the names afterwards.
thread_local Anchor* tlsAnchor = nullptr;
thread_local ERRORID tlsOrphanError = 0;   // errors of threads without an anchor block
std::string givenName, givenProfileFolder;  // from PmSetApplication
// Qt keeps argc and argv for the application's lifetime.
int appArgc = 1;
// Holds the characters appArgv[0] points to, so it must not change once Qt has the pointer.
std::string appArgv0;
char* appArgv[] = {nullptr, nullptr};

// A folder name of its own under the configuration directory: no path, no "." or "..".
bool ValidFolderName(const std::string& s) {
    return !s.empty() && s.size() <= 255 && s != "." && s != ".." && s.find('/') == std::string::npos;
}

struct ErrorText { USHORT id; const char* text; };
const ErrorText kErrorTexts[] = {
    {PMERR_INVALID_HWND, "Invalid window handle"},
    {PMERR_INVALID_HMQ, "Invalid message queue handle"},
    {PMERR_PARAMETER_OUT_OF_RANGE, "Parameter out of range"},
    {PMERR_INVALID_FLAG, "Invalid flag"},
    {PMERR_NO_MSG_QUEUE, "No message queue"},
    {PMERR_INVALID_HAB, "Invalid anchor block handle"},
    {PMERR_INVALID_PARAMETERS, "Invalid parameters"},
    {PMERR_RESOURCE_NOT_FOUND, "Resource not found"},
    {PMERR_CALL_FROM_WRONG_THREAD, "Call from the wrong thread"},
    {PMERR_INVALID_ATOM, "Invalid atom"},
    {PMERR_ATOM_NAME_NOT_FOUND, "Atom name not found"},
    {PMERR_QUEUE_FULL, "Message queue full"},
    {PMERR_CLASS_NOT_FOUND, "Window class not registered"},
    {PMERR_INSUFFICIENT_MEMORY, "Insufficient memory"},
    {PMERR_INVALID_HPS, "Invalid presentation space handle"},
    {PMERR_INVALID_HBITMAP, "Invalid bitmap handle"},
    {PMERR_INVALID_HDC, "Invalid device context handle"},
    {PMERR_INVALID_HRGN, "Invalid region handle"},
    {PMERR_INVALID_HPAL, "Invalid palette handle"},
    {PMERR_BITMAP_NOT_SELECTED, "No bitmap selected"},
    {PMERR_BITMAP_IS_SELECTED, "Bitmap is selected"},
    {PMERR_INV_INFO_TABLE, "Invalid bitmap information table"},
    {PMERR_INV_SCAN_START, "Invalid scan start"},
    {PMERR_INV_LENGTH_OR_COUNT, "Invalid length or count"},
    {PMERR_INV_COLOR_INDEX, "Invalid colour index"},
    {PMERR_INV_DC_TYPE, "Invalid device context type"},
    {PMERR_DEV_FUNC_NOT_INSTALLED, "Device function not installed"},
    {PMERR_CLIPBOARD_NOT_OPEN, "The clipboard is not open"},
    {PMERR_CLIPBOARD_EMPTY, "The clipboard holds no data of that kind"},
    {PMERR_CLIPBOARD_TIMEOUT, "The program that holds the clipboard does not answer"},
    {PMERR_CLIPBOARD_UNREADABLE, "The clipboard cannot be read"},
    {PMERR_CLIPBOARD_BUSY, "The clipboard is in use"},
    {PMERR_SPL_QUEUE_NOT_FOUND, "Print queue not found"},
    {PMERR_SPL_SERVER_NOT_AVAILABLE, "Print server not available"},
    {PMERR_SPL_JOB_NOT_ACCEPTED, "Print job not accepted by the print server"},
    {PMERR_SPL_NO_DOCUMENT, "No print document started"},
    {PMERR_SPL_INV_DEVOPENDATA, "Invalid device open data"},
};

// Compares the error number without its severity, so an id matches whatever severity SetError gave
// it; an unlisted number gets the general text.
const char* ErrorTextOf(ERRORID id) {
    for (const ErrorText& e : kErrorTexts)
        if (e.id == ERRORIDERROR(id)) return e.text;
    return "Window system error";
}
}  // namespace

Anchor* CurrentAnchor() { return tlsAnchor; }
Queue* CurrentQueue() { return tlsAnchor ? tlsAnchor->queue : nullptr; }
HAB AnchorHandle(Anchor* a) { return reinterpret_cast<HAB>(a); }

void SetError(ERRORID err) {
    // An id without a severity becomes a SEVERITY_ERROR; 0 stays 0 and so clears the slot.
    if (err != 0 && ERRORIDSEV(err) == 0) err = MAKEERRORID(SEVERITY_ERROR, err);
    if (tlsAnchor) tlsAnchor->lastError = err;
    else tlsOrphanError = err;
}

// False while there is no application object, even on the thread that will create it.
bool OnInterfaceThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

std::string ApplicationName() { return givenName.empty() ? std::string(program_invocation_short_name) : givenName; }

std::string ProfileFolderName() { return givenProfileFolder.empty() ? ApplicationName() : givenProfileFolder; }

void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        appArgv0 = ApplicationName();
        appArgv[0] = appArgv0.data();
        // The layer's menu bars belong to their frames: no global menu is looked for on the
        // session bus.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        new QApplication(appArgc, appArgv);
        RegisterBuiltinClasses();
    }
}

}  // namespace pm

using namespace pm;

extern "C" {

BOOL PmSetApplication(PCSZ pszName, PCSZ pszProfileFolder) {
    // A null folder means the name doubles as the folder and must be valid as one: "a/b" alone is
    // refused, "a/b" with the folder "ab" is accepted. An empty folder does not fall back to the
    // name and is refused.
    std::string name = pszName ? pszName : "", folder = pszProfileFolder ? pszProfileFolder : name;
    if (QCoreApplication::instance() != nullptr || name.empty() || !ValidFolderName(folder)) {
        SetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    givenName = name;
    givenProfileFolder = folder;
    return TRUE;
}

HAB WinInitialize(ULONG) {
    // A repeated call returns the same handle and counts nothing, so a single WinTerminate ends
    // it.
    if (tlsAnchor) return AnchorHandle(tlsAnchor);
    if (QCoreApplication::instance() == nullptr) EnsureApplication();
    // EnsureApplication registers the classes only when it creates the application object; this
    // call also covers one that already existed.
    RegisterBuiltinClasses();
    Anchor* a = new Anchor;
    a->tid = std::this_thread::get_id();
    // Has to follow EnsureApplication: the thread that creates the application object becomes the
    // interface thread, and before that the answer would be false.
    a->ui = OnInterfaceThread();
    // The program ends with WM_QUIT, not when Qt sees its last window close.
    if (a->ui) QApplication::setQuitOnLastWindowClosed(false);
    tlsAnchor = a;
    return AnchorHandle(a);
}

BOOL WinTerminate(HAB hab) {
    if (tlsAnchor == nullptr || hab != AnchorHandle(tlsAnchor)) {
        SetError(PMERR_INVALID_HAB);
        return FALSE;
    }
    // The queue goes first, while CurrentQueue can still reach it through tlsAnchor.
    if (tlsAnchor->queue) WinDestroyMsgQueue(tlsAnchor->queue->handle);
    delete tlsAnchor;
    tlsAnchor = nullptr;
    return TRUE;
}

// Reading clears the slot, so a second call gives 0. The handle is ignored; the calling thread
// decides. An error set before WinInitialize stays in the spare slot, out of reach until the
// anchor is gone.
ERRORID WinGetLastError(HAB) {
    ERRORID* slot = tlsAnchor ? &tlsAnchor->lastError : &tlsOrphanError;
    ERRORID err = *slot;
    *slot = 0;
    return err;
}

// Builds a single block, to be freed with WinFreeErrorInfo: the ERRINFO, one ULONG, then the text
// with its terminator, 12 + 1 bytes for "Invalid flag". Null when no error is set.
PERRINFO WinGetErrorInfo(HAB) {
    ERRORID* slot = tlsAnchor ? &tlsAnchor->lastError : &tlsOrphanError;
    if (*slot == 0) return nullptr;
    const char* text = ErrorTextOf(*slot);
    size_t cbText = strlen(text) + 1;
    size_t cb = sizeof(ERRINFO) + sizeof(ULONG) + cbText;
    auto* p = static_cast<PBYTE>(calloc(1, cb));
    // The slot is not cleared yet, so the error can still be read after a failed allocation.
    if (p == nullptr) return nullptr;
    auto* pei = reinterpret_cast<PERRINFO>(p);
    pei->cbFixedErrInfo = sizeof(ERRINFO);
    pei->idError = *slot;
    pei->cDetailLevel = 1;
    // The text is found in two steps: this offset leads to the ULONG, whose value leads to the
    // text, both counted from the start of the block.
    pei->offaoffszMsg = sizeof(ERRINFO);
    pei->offBinaryData = 0;
    ULONG offText = sizeof(ERRINFO) + sizeof(ULONG);
    memcpy(p + sizeof(ERRINFO), &offText, sizeof(ULONG));
    memcpy(p + offText, text, cbText);
    *slot = 0;
    return pei;
}

BOOL WinFreeErrorInfo(PERRINFO perrinfo) {
    if (perrinfo == nullptr) return FALSE;
    free(perrinfo);
    return TRUE;
}

}  // extern "C"
