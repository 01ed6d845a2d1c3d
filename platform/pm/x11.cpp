// What the layer asks of the X server itself: whether a window manager runs, which then draws
// the windows' decorations (and its own system-menu button).
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pm/pmcore.h"

#ifdef PM_WITH_XCB
#include <xcb/xcb.h>
#endif

namespace pm {

namespace {
#ifdef PM_WITH_XCB
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// The window named by a WINDOW property of w, or none.
xcb_window_t WindowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = XCB_WINDOW_NONE;
    if (r && r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r) >= 4)
        value = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    free(r);
    return value;
}

xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The check's atom, asked for once per connection (an atom stays while the server runs).
xcb_atom_t CheckAtom(xcb_connection_t* c) {
    static xcb_connection_t* asked = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (asked != c || atom == XCB_ATOM_NONE) {
        atom = Atom(c, "_NET_SUPPORTING_WM_CHECK");
        asked = c;
    }
    return atom;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Whether the root's _NET_SUPPORTED list holds the named atom.
bool ManagerSupports(xcb_connection_t* c, const char* name) {
    xcb_atom_t wanted = Atom(c, name), supported = Atom(c, "_NET_SUPPORTED");
    if (wanted == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (r && r->type == XCB_ATOM_ATOM && r->format == 32) {
        auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        int n = xcb_get_property_value_length(r) / 4;
        found = std::find(atoms, atoms + n, wanted) != atoms + n;
    }
    free(r);
    return found;
}

// A client message about the top-level window, to the window manager through the root.
void SendToManager(xcb_connection_t* c, QWidget* top, const char* type, std::array<uint32_t, 5> data) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(top->winId());
    ev.type = Atom(c, type);
    std::copy(data.begin(), data.end(), ev.data.data32);
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
}

// The EWMH check: the root names a window that names itself.
bool ManagerOnX11() {
    xcb_connection_t* c = Connection();
    if (c == nullptr) return false;
    xcb_window_t root = Root(c);
    xcb_atom_t check = CheckAtom(c);
    if (check == XCB_ATOM_NONE) return false;
    xcb_window_t child = WindowProperty(c, root, check);
    return child != XCB_WINDOW_NONE && WindowProperty(c, child, check) == child;
}
#endif
}  // namespace

bool WindowManagerRunning() {
#ifdef PM_WITH_XCB
    return ManagerOnX11();
#else
    return false;
#endif
}

// Asks the window manager to make the mapped window full screen (the EWMH request), for when
// Qt's own request met the window while the manager was still letting it go.
void AskManagerForFullScreen(QWidget* top) {
#ifdef PM_WITH_XCB
    xcb_connection_t* c = Connection();
    if (c == nullptr || !top->testAttribute(Qt::WA_WState_Created)) return;
    // Add the state, from an application.
    SendToManager(c, top, "_NET_WM_STATE", {1, Atom(c, "_NET_WM_STATE_FULLSCREEN"), 0, 1, 0});
#else
    (void)top;
#endif
}

// Hands the window to the window manager's own keyboard move or size (the EWMH request);
// false when no manager runs that offers it.
bool AskManagerToMoveOrSize(QWidget* top, bool size) {
#ifdef PM_WITH_XCB
    xcb_connection_t* c = Connection();
    if (c == nullptr || !top->testAttribute(Qt::WA_WState_Created) || !ManagerOnX11() ||
        !ManagerSupports(c, "_NET_WM_MOVERESIZE"))
        return false;
    const uint32_t kSizeKeyboard = 9, kMoveKeyboard = 10, kFromApplication = 1;
    QPoint at = top->geometry().center() * top->devicePixelRatioF();
    SendToManager(c, top, "_NET_WM_MOVERESIZE",
                  {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y()), size ? kSizeKeyboard : kMoveKeyboard,
                   0, kFromApplication});
    return true;
#else
    (void)top, (void)size;
    return false;
#endif
}

}  // namespace pm
