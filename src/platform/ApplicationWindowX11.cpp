/*
 * Gives each instance an unmapped, input-only child of the root on its own xcb connection. Its
 * WM_CLASS and name properties let another instance find it by class and title. RequestActivation
 * opens a second, short-lived connection and sends this window a client message whose type is the
 * activation atom. TakeActivationRequests drains this connection's events and reports whether such
 * a message addressed to the window arrived. EventFd exposes the connection's descriptor so the
 * caller can wait on it before calling. A stored handler is kept but never called here.
 */
#include "platform/ApplicationWindow.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/XcbSupport.h"

namespace ostv {

struct ApplicationWindow::Impl {
    // A Connection that tests false means no display; every method then does nothing or returns
    // its empty value (0, -1, false).
    std::optional<xcb::Connection> conn;
    xcb_window_t window = 0;
    xcb_atom_t activate = XCB_ATOM_NONE;
    std::function<void()> handler;
};

namespace {

void SetText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

}  // namespace

ApplicationWindow::ApplicationWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ApplicationWindow::~ApplicationWindow()
{
    if (impl_->conn && *impl_->conn && impl_->window) {
        xcb_destroy_window(impl_->conn->get(), impl_->window);
        xcb_flush(impl_->conn->get());
    }
}

std::unique_ptr<ApplicationWindow> ApplicationWindow::Create(const std::string& title)
{
    auto impl = std::make_unique<Impl>();
    impl->conn.emplace();
    if (*impl->conn) {
        xcb_connection_t* c = impl->conn->get();
        const xcb_window_t w = xcb_generate_id(c);
        // Never mapped: a window manager leaves it alone, and other instances still find it
        // among the root's children.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, impl->conn->Root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // WM_CLASS holds an instance name and a class name, each ended by a NUL; here both are
        // "TApplication".
        const std::string wmClass = std::string(kApplicationWindowClass) + '\0' + kApplicationWindowClass + '\0';
        SetText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
        SetText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        SetText(c, w, xcb::Atom(c, "_NET_WM_NAME"), xcb::Atom(c, "UTF8_STRING"), title);
        // Both sides intern the atom by the same name, so the type of a sent message matches the
        // type stored here.
        impl->activate = xcb::Atom(c, xcb::kActivateAtom);
        // Round trip, so that the window and its properties exist when Create returns.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // Set only after the window is fully made, so Handle() stays 0 without a display.
        impl->window = w;
    }
    return std::unique_ptr<ApplicationWindow>(new ApplicationWindow(std::move(impl)));
}

std::uint64_t ApplicationWindow::Handle() const { return impl_->window; }

int ApplicationWindow::EventFd() const
{
    return impl_->conn && *impl_->conn ? xcb_get_file_descriptor(impl_->conn->get()) : -1;
}

bool ApplicationWindow::TakeActivationRequests()
{
    if (!impl_->conn || !*impl_->conn)
        return false;
    bool asked = false;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(impl_->conn->get())) {
        // The high bit of response_type marks an event delivered by SendEvent, which is how
        // requests arrive; masking it lets them match XCB_CLIENT_MESSAGE.
        if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* msg = reinterpret_cast<const xcb_client_message_event_t*>(ev);
            if (msg->window == impl_->window && msg->type == impl_->activate)
                asked = true;
        }
        // xcb_poll_for_event hands over each event to be freed, matched or not; events of other
        // kinds are dropped.
        std::free(ev);
    }
    return asked;
}

void ApplicationWindow::SetActivationHandler(std::function<void()> handler) { impl_->handler = std::move(handler); }

void ApplicationWindow::RequestActivation(std::uint64_t handle)
{
    xcb::Connection conn;
    // 0 is what Handle() returns for an instance that has no display.
    if (!conn || handle == 0)
        return;
    xcb_connection_t* c = conn.get();
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    // The data words stay zero; the receiver reads only the window and the type.
    ev.format = 32;
    ev.window = static_cast<xcb_window_t>(handle);
    ev.type = xcb::Atom(c, xcb::kActivateAtom);
    // An empty event mask delivers the message to the client that created the window.
    xcb_send_event(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    // The round trip makes sure the event reached the server before `conn` closes on return.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace ostv
