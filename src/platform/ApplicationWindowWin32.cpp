/*
 * Lets a second instance ask this one to come to the front through a hidden top-level window.
 * RequestActivation posts a registered message to the window whose handle it is given. That
 * window's procedure finds the Impl stored in the window's user data, sets `pending` and calls any
 * handler. TakeActivationRequests dispatches the window's queued messages, then returns and clears
 * `pending`. The Impl must outlive the window, and the destructor destroys the window while
 * `impl_` still holds it.
 */
#include "platform/ApplicationWindow.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ostv {

struct ApplicationWindow::Impl {
    HWND hwnd = nullptr;
    bool pending = false;
    std::function<void()> handler;
};

namespace {

UINT ActivateMessage()
{
    // The same name gives the same message number in every process, so the sender and the receiver
    // agree on it; it is registered once per process.
    static const UINT message = RegisterWindowMessageA("OSTREVAN_ACTIVATE");
    return message;
}

LRESULT CALLBACK ApplicationWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // RegisterWindowMessageA gives 0 on failure, and the second test keeps message 0 from being
    // read as a request.
    if (message == ActivateMessage() && message != 0) {
        // The pointer is stored only after CreateWindowExA returns, so messages sent during
        // creation find 0 and go unanswered.
        auto* impl = reinterpret_cast<ApplicationWindow::Impl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (impl) {
            impl->pending = true;
            if (impl->handler)
                impl->handler();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

ApplicationWindow::ApplicationWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ApplicationWindow::~ApplicationWindow()
{
    // The window is destroyed while Impl is still alive, so messages arriving during destruction
    // still find a valid pointer.
    if (impl_->hwnd)
        DestroyWindow(impl_->hwnd);
}

std::unique_ptr<ApplicationWindow> ApplicationWindow::Create(const std::string& title)
{
    auto impl = std::make_unique<Impl>();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ApplicationWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kApplicationWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    // A hidden top-level window, not a message-only one: EnumWindows must see it.
    impl->hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, kApplicationWindowClass, title.c_str(), WS_POPUP, 0, 0, 0, 0,
                                 nullptr, nullptr, instance, nullptr);
    if (impl->hwnd)
        SetWindowLongPtrA(impl->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
    return std::unique_ptr<ApplicationWindow>(new ApplicationWindow(std::move(impl)));
}

// 0 when creation failed, the value RequestActivation gets from an instance that has no window.
std::uint64_t ApplicationWindow::Handle() const { return reinterpret_cast<std::uintptr_t>(impl_->hwnd); }

int ApplicationWindow::EventFd() const { return -1; }

bool ApplicationWindow::TakeActivationRequests()
{
    if (impl_->hwnd) {
        MSG msg;
        // Only this window's messages are taken, and dispatching them runs ApplicationWindowProc,
        // which sets `pending`.
        while (PeekMessageA(&msg, impl_->hwnd, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // Read and cleared together, so several requests between two calls give a single true.
    const bool asked = impl_->pending;
    impl_->pending = false;
    return asked;
}

void ApplicationWindow::SetActivationHandler(std::function<void()> handler) { impl_->handler = std::move(handler); }

void ApplicationWindow::RequestActivation(std::uint64_t handle)
{
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    DWORD pid = 0;
    // A handle that is no longer a window yields 0, for example after the other instance exited,
    // and nothing is posted.
    if (GetWindowThreadProcessId(hwnd, &pid) == 0)
        return;
    // Lets the other instance take the foreground when it answers.
    AllowSetForegroundWindow(pid);
    PostMessageA(hwnd, ActivateMessage(), 0, 0);
}

}  // namespace ostv
