#include "platform/WindowWalk.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/XcbSupport.h"

namespace ostv {

namespace {

constexpr std::size_t kMaxText = kWindowTextBuffer - 1;

std::string BufferText(std::string s)
{
    const auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    if (s.size() > kMaxText)
        s.resize(kMaxText);
    return s;
}

// WM_CLASS holds the instance name and then the class name, each ended by a NUL.
std::string ClassPart(const std::string& wmClass)
{
    const auto nul = wmClass.find('\0');
    return nul == std::string::npos ? std::string() : BufferText(wmClass.substr(nul + 1));
}

// Under a reparenting window manager the root's child is the manager's frame; the window
// that carries WM_CLASS and the title is the descendant the manager marked with WM_STATE.
xcb_window_t ClientOf(xcb_connection_t* c, xcb_window_t top, xcb_atom_t wmState, bool& gone)
{
    if (wmState == XCB_ATOM_NONE || xcb::ReadProperty(c, top, wmState, 4, gone) || gone)
        return top;
    std::deque<std::pair<xcb_window_t, int>> queue{{top, 0}};
    while (!queue.empty()) {
        const auto [w, depth] = queue.front();
        queue.pop_front();
        if (w != top) {
            bool childGone = false;
            if (xcb::ReadProperty(c, w, wmState, 4, childGone))
                return w;
        }
        if (depth >= 3)
            continue;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            continue;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            queue.emplace_back(kids[i], depth + 1);
        std::free(tree);
    }
    return top;
}

}  // namespace

void WalkTopLevelWindows(const std::function<void(const WindowInfo&)>& visit)
{
    xcb::Connection conn;
    if (!conn)
        return;
    xcb_connection_t* c = conn.get();

    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, conn.Root()), nullptr);
    if (!tree)
        return;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    const std::vector<xcb_window_t> windows(kids, kids + xcb_query_tree_children_length(tree));
    std::free(tree);

    const xcb_atom_t netWmName = xcb::Atom(c, "_NET_WM_NAME", true);
    const xcb_atom_t wmState = xcb::Atom(c, "WM_STATE", true);

    for (const xcb_window_t top : windows) {
        // Stands in for asking a window's owner: it fails once the window has gone.
        xcb_generic_error_t* err = nullptr;
        xcb_get_window_attributes_reply_t* attr =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), &err);
        std::free(err);
        if (!attr)
            break;
        std::free(attr);

        bool gone = false;
        const xcb_window_t w = ClientOf(c, top, wmState, gone);
        const auto wmClass = xcb::ReadProperty(c, w, XCB_ATOM_WM_CLASS, 4096, gone);
        auto title = xcb::ReadProperty(c, w, netWmName, kMaxText + 1, gone);
        if (!title && !gone)
            title = xcb::ReadProperty(c, w, XCB_ATOM_WM_NAME, kMaxText + 1, gone);
        if (gone)
            break;
        visit(WindowInfo{w, wmClass ? ClassPart(*wmClass) : std::string(),
                         title ? BufferText(*title) : std::string()});
    }
}

void BringToForeground(std::uint64_t handle)
{
    xcb::Connection conn;
    if (!conn || handle == 0)
        return;
    xcb_connection_t* c = conn.get();
    const auto w = static_cast<xcb_window_t>(handle);

    // A window manager decides about focus; ask it the standard way, and raise the window
    // ourselves for a desktop without one.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = xcb::Atom(c, "_NET_ACTIVE_WINDOW");
    ev.data.data32[0] = 2;  // from a pager-like tool: honoured without a user timestamp
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, conn.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // round trip: handled before we go
}

}  // namespace ostv
