#pragma once
// Internal to the X11 implementations of the window walk and the application window.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ostv::xcb {

// One connection to the display named by DISPLAY; null connection when there is none.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    explicit operator bool() const { return c_ != nullptr; }
    xcb_connection_t* get() const { return c_; }
    xcb_window_t Root() const { return root_; }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name, bool onlyIfExists = false);

// A property's bytes (at most maxBytes); none when the window has no such property.
// `gone` is set when the window no longer exists.
std::optional<std::string> ReadProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                        std::uint32_t maxBytes, bool& gone);

void DebugLog(const char* text);

inline constexpr const char* kActivateAtom = "_OSTREVAN_ACTIVATE";

}  // namespace ostv::xcb
