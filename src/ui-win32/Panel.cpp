/*
 * Registers the window class of a plain panel and runs its messages. Commands, colour requests and
 * owner-draw requests from its children go up to the parent, so the form handles them as its own.
 * The background is filled with the colour that SetPanelColour keeps in the window's user data,
 * and a raised inner edge is drawn round it. RegisterPanelClass must run before any panel is
 * created.
 */
#include "ui-win32/Panel.h"

namespace ostv::win32 {
namespace {

LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_DRAWITEM:
        // The reply is the parent's reply, so a brush the form returns for a button's colour
        // request reaches the button.
        return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(hwnd, &r);
        // The brush lives only for this erase. Until SetPanelColour runs the user data is zero,
        // which is RGB(0,0,0).
        const HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        // A nonzero result tells Windows the background is done.
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterPanelClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The class has no background brush; WM_ERASEBKGND paints it instead.
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
}

void SetPanelColour(HWND panel, COLORREF colour)
{
    SetWindowLongPtrW(panel, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    // Erasing on the next paint lets the new colour fill the whole panel.
    InvalidateRect(panel, nullptr, TRUE);
}

}  // namespace ostv::win32
