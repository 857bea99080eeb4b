// ostrevan.exe is a program of the Windows GUI: started from a console, it has no standard
// handles of its own. Before main runs, the output of the commands (--list, --launch,
// --help...) is sent to the console of the process that started it; redirected handles and
// Wine's Unix ones stay as they are.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace {

bool Missing(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

struct ConsoleAttach {
    ConsoleAttach()
    {
        const bool noOutput = Missing(STD_OUTPUT_HANDLE), noError = Missing(STD_ERROR_HANDLE);
        if ((!noOutput && !noError) || !AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        if (noOutput)
            (void)std::freopen("CONOUT$", "w", stdout);
        if (noError)
            (void)std::freopen("CONOUT$", "w", stderr);
    }
} attach;

}  // namespace
