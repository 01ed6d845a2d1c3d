// Reading the X clipboard selection of another program: a connection and an input-only window
// of our own ask the owner to convert the selection, and every wait for its answer has a
// deadline, so that a program that holds the clipboard and never answers cannot hang ours.
// Large data comes in pieces (the INCR protocol of the inter-client conventions).
#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/pm/clipboard.h"

#ifdef PM_WITH_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

namespace pm {

bool ForeignSelectionReadable() {
#ifdef PM_WITH_XCB
    return QGuiApplication::platformName() == "xcb";
#else
    return false;
#endif
}

#ifndef PM_WITH_XCB
SelectionRead ReadForeignTargets(std::vector<std::string>*, int) { return SelectionRead::Failed; }
SelectionRead ReadForeignSelection(const std::string&, std::string*, int) { return SelectionRead::Failed; }
#else

namespace {
using Clock = std::chrono::steady_clock;
// More than any picture the image library accepts takes as a PNG; an owner that sends more is
// refused rather than followed.
constexpr size_t kMaxSelectionBytes = size_t(1) << 30;

class SelectionReader {
public:
    explicit SelectionReader(int msTimeout) : timeout(std::chrono::milliseconds(msTimeout)) {
        c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c)) return;
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber && it.rem; i++) xcb_screen_next(&it);
        if (!it.rem) return;
        window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, it.data->root_visual, XCB_CW_EVENT_MASK, &mask);
        clipboard = Atom("CLIPBOARD");
        property = Atom("PM_CLIPBOARD_TRANSFER");
        incr = Atom("INCR");
        ok = clipboard != XCB_ATOM_NONE && property != XCB_ATOM_NONE;
    }
    ~SelectionReader() {
        if (window) xcb_destroy_window(c, window);
        xcb_disconnect(c);
    }

    SelectionRead Read(const char* target, std::string* bytes, xcb_atom_t* type) {
        if (!ok) return SelectionRead::Failed;
        xcb_atom_t targetAtom = Atom(target);
        if (targetAtom == XCB_ATOM_NONE) return SelectionRead::Failed;
        xcb_convert_selection(c, window, clipboard, targetAtom, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        deadline = Clock::now() + timeout;
        xcb_selection_notify_event_t notify{};
        SelectionRead r = WaitFor(XCB_SELECTION_NOTIFY, [&](xcb_generic_event_t* e) {
            notify = *reinterpret_cast<xcb_selection_notify_event_t*>(e);
            return notify.requestor == window;
        });
        if (r != SelectionRead::Ok) return r;
        if (notify.property == XCB_ATOM_NONE) return SelectionRead::Absent;
        if (!TakeProperty(bytes, type)) return SelectionRead::Failed;
        return *type == incr ? ReadIncrements(bytes, type) : SelectionRead::Ok;
    }

    // The names of the atoms in a list of 32-bit atom values.
    std::vector<std::string> AtomNames(const std::string& list) {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (size_t off = 0; off + 4 <= list.size(); off += 4) {
            xcb_atom_t atom;
            std::memcpy(&atom, list.data() + off, 4);
            cookies.push_back(xcb_get_atom_name(c, atom));
        }
        std::vector<std::string> names;
        for (auto cookie : cookies) {
            xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, cookie, nullptr);
            if (r) names.emplace_back(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r));
            free(r);
        }
        return names;
    }

private:
    xcb_atom_t Atom(const char* name) {
        auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, cookie, nullptr);
        xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(r);
        return atom;
    }

    // Waits for an event of the kind that the predicate accepts, until the deadline.
    template <typename Accept>
    SelectionRead WaitFor(uint8_t kind, Accept accept) {
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                bool match = (e->response_type & 0x7F) == kind && accept(e);
                free(e);
                if (match) return SelectionRead::Ok;
            }
            if (xcb_connection_has_error(c)) return SelectionRead::Failed;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return SelectionRead::TimedOut;
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&pfd, 1, static_cast<int>(left));
        }
    }

    // Reads and deletes the transfer property; deleting it asks the owner for the next piece.
    bool TakeProperty(std::string* bytes, xcb_atom_t* type) {
        auto cookie = xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF);
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, cookie, nullptr);
        xcb_flush(c);
        if (r == nullptr) return false;
        *type = r->type;
        const auto* value = static_cast<const char*>(xcb_get_property_value(r));
        bytes->assign(value, static_cast<size_t>(xcb_get_property_value_length(r)));
        free(r);
        return true;
    }

    SelectionRead ReadIncrements(std::string* bytes, xcb_atom_t* type) {
        bytes->clear();
        for (;;) {
            deadline = Clock::now() + timeout;   // each piece gets the whole time-out
            SelectionRead r = WaitFor(XCB_PROPERTY_NOTIFY, [&](xcb_generic_event_t* e) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (r != SelectionRead::Ok) return r;
            std::string piece;
            if (!TakeProperty(&piece, type)) return SelectionRead::Failed;
            if (piece.empty()) return SelectionRead::Ok;
            if (bytes->size() + piece.size() > kMaxSelectionBytes) return SelectionRead::Failed;
            bytes->append(piece);
        }
    }

    xcb_connection_t* c = nullptr;
    int screenNumber = 0;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = XCB_ATOM_NONE, property = XCB_ATOM_NONE, incr = XCB_ATOM_NONE;
    bool ok = false;
    std::chrono::milliseconds timeout;
    Clock::time_point deadline;
};
}  // namespace

SelectionRead ReadForeignTargets(std::vector<std::string>* targets, int msTimeout) {
    SelectionReader reader(msTimeout);
    std::string list;
    xcb_atom_t type = XCB_ATOM_NONE;
    SelectionRead r = reader.Read("TARGETS", &list, &type);
    if (r == SelectionRead::Ok) *targets = reader.AtomNames(list);
    return r;
}

SelectionRead ReadForeignSelection(const std::string& target, std::string* bytes, int msTimeout) {
    SelectionReader reader(msTimeout);
    xcb_atom_t type = XCB_ATOM_NONE;
    return reader.Read(target.c_str(), bytes, &type);
}
#endif

}  // namespace pm
