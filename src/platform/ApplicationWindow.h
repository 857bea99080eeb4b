#pragma once
// The program's own top-level application window, of class "TApplication" and titled with
// the application title: the mark by which another instance finds this one, and the
// mailbox through which it asks this one to come to the front. Never shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ostv {

inline constexpr const char* kApplicationWindowClass = "TApplication";

class ApplicationWindow {
public:
    // Returns an object even without a display; its Handle() is then 0.
    static std::unique_ptr<ApplicationWindow> Create(const std::string& title);
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    std::uint64_t Handle() const;

    // X11: the connection's descriptor, readable when events arrive; -1 when there is none
    // (no display, or Windows, where the thread's message loop delivers them).
    int EventFd() const;

    // Reads the pending events; true when another instance asked this one to come to the
    // front since the last call.
    bool TakeActivationRequests();

    // Windows: called from the window procedure when a request arrives, so that the UI need
    // not poll. Unused on X11, where EventFd() tells when to call TakeActivationRequests().
    void SetActivationHandler(std::function<void()> handler);

    // Asks the instance that owns the application window `handle` to come to the front.
    static void RequestActivation(std::uint64_t handle);

    struct Impl;

private:
    explicit ApplicationWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ostv
