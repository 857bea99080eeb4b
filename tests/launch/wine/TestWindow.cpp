// A Windows program that opens one top-level window of the class and title it is given,
// writes "<tag>.ready" in its current directory once the window exists and closes it when
// "<tag>.stop" appears there.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string stopFile;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_TIMER && GetFileAttributesA(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES)
        DestroyWindow(hwnd);
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string tag = argv[3];
    stopFile = tag + ".stop";
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = argv[1];
    if (!RegisterClassA(&wc))
        return 1;
    HWND hwnd = CreateWindowA(argv[1], argv[2], WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              wc.hInstance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, SW_SHOW);
    SetTimer(hwnd, 1, 50, nullptr);
    if (FILE* f = std::fopen((tag + ".ready").c_str(), "w"))
        std::fclose(f);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
