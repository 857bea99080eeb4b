/*
 * Small XCB helpers for the window walk: a Connection to the default display and the root window
 * of the screen it names, atom lookup, property reads capped in size, and logging switched on by
 * OSTV_DEBUG. A Connection that fails stays null and is tested through its bool operator rather
 * than throwing, so callers check it before using get() or Root().
 */
#include "platform/XcbSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostv::xcb {

Connection::Connection()
{
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so the error is tested separately and the
    // object is still disconnected.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        DebugLog("no X display; the window walk finds nothing");
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen DISPLAY named; for screen 1 that is one step. If the setup lists fewer
    // screens, rem reaches 0 and the connection is given up.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        DebugLog("X display without the screen it names");
        return;
    }
    c_ = c;
    root_ = it.data->root;
}

Connection::~Connection()
{
    if (c_)
        xcb_disconnect(c_);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists)
{
    // Blocking round trip. With onlyIfExists the server answers XCB_ATOM_NONE for an unknown name
    // instead of creating the atom; a failed reply also gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

std::optional<std::string> ReadProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                        std::uint32_t maxBytes, bool& gone)
{
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_generic_error_t* err = nullptr;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (maxBytes + 3) / 4), &err);
    if (err) {
        // Only a BadWindow error sets `gone`, and nothing here clears it, so one flag can collect
        // several reads of the same window.
        gone = gone || err->error_code == XCB_WINDOW;
        std::free(err);
        std::free(r);
        return std::nullopt;
    }
    if (!r)
        return std::nullopt;
    std::optional<std::string> out;
    // Type NONE means the window lacks the property and gives nullopt, while an existing empty
    // property gives an empty string.
    if (r->type != XCB_ATOM_NONE) {
        const int len = xcb_get_property_value_length(r);
        const char* data = static_cast<const char*>(xcb_get_property_value(r));
        out.emplace(data, static_cast<std::size_t>(len > 0 ? len : 0));
        if (out->size() > maxBytes)
            out->resize(maxBytes);
    }
    std::free(r);
    return out;
}

void DebugLog(const char* text)
{
    if (std::getenv("OSTV_DEBUG"))
        std::fprintf(stderr, "ostv: %s\n", text);
}

}  // namespace ostv::xcb
