// A stand-in for the game client's window: a top-level window of class "Ultima Online",
// shown until the process is ended. Also the trivial Win32 program that the start-up
// benchmark compares ostrevan.exe with.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Ultima Online";
    RegisterClassW(&wc);
    const HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Ultima Online", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                      nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
