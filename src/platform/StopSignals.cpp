#include "platform/StopSignals.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace ostv {

namespace {

std::atomic<bool> g_signalled{false};
std::atomic<bool> g_done{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

#ifdef _WIN32

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_signalled = true;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns: wait for the stop, within the system's 5 s.
        g_signalled = true;
        for (int waited = 0; !g_done && waited < 4500; waited += 50)
            Sleep(50);
        return TRUE;
    default:
        return FALSE;
    }
}

#else

extern "C" void OnStopSignal(int signal)
{
    if (g_signalled.exchange(true)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

extern "C" void OnBrokenPipe(int) {}

// A handler, unlike SIG_IGN, is not inherited by the programs that the launch starts.
void Handle(int signal, void (*handler)(int))
{
    struct sigaction old{};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
        return;
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // reads and writes go on; the waits for the network poll again
    ::sigaction(signal, &action, nullptr);
}

#endif

}  // namespace

void InstallStopSignals()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        Handle(signal, OnStopSignal);
    Handle(SIGPIPE, OnBrokenPipe);
#endif
}

bool StopSignalled() { return g_signalled; }

void StopSignalsDone() { g_done = true; }

}  // namespace ostv
