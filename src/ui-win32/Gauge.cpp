/*
 * Implements the gauge's window class. Each gauge window owns a GaugeState that is allocated at
 * WM_NCCREATE, reached through GWLP_USERDATA and freed at WM_NCDESTROY. ShowGaugePercent stores a
 * clamped percentage and paints at once. Every paint increments the state's draw count, which
 * GaugeDraws reports.
 */
#include "ui-win32/Gauge.h"

#include <algorithm>
#include <string>

#include "ui-win32/Form.h"

namespace ostv::win32 {
namespace {

struct GaugeState {
    int percent = 0;
    long draws = 0;
};

// The result is null before WM_NCCREATE stores the state and after WM_NCDESTROY clears it, so
// callers check for null.
GaugeState* StateOf(HWND hwnd)
{
    return reinterpret_cast<GaugeState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Paint(HWND hwnd, HDC dc, GaugeState& state)
{
    ++state.draws;
    RECT all{};
    GetClientRect(hwnd, &all);
    // Drawn off screen and copied whole, so a busy launch shows no flicker.
    const HDC mem = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, all.right, all.bottom);
    const HGDIOBJ oldBitmap = SelectObject(mem, bitmap);

    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inside{1, 1, all.right - 1, all.bottom - 1};
    FillRect(mem, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT filled = inside;
    // The fill is proportional and rounds down. For example, a 198-pixel interior at 50 percent
    // fills 99 pixels.
    filled.right = inside.left + (inside.right - inside.left) * state.percent / 100;
    FillRect(mem, &filled, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    // Black over the empty part, white over the filled part.
    const std::wstring text = std::to_wstring(state.percent) + L"%";
    const HGDIOBJ oldFont = SelectObject(mem, FormFont());
    SetBkMode(mem, TRANSPARENT);
    // Draws the centred text clipped to one part, so a string crossing the fill edge shows black
    // on white and white on black. An empty part is skipped.
    const auto drawClipped = [&](const RECT& clip, COLORREF colour) {
        if (clip.right <= clip.left)
            return;
        SaveDC(mem);
        IntersectClipRect(mem, clip.left, clip.top, clip.right, clip.bottom);
        SetTextColor(mem, colour);
        RECT box = inside;
        DrawTextW(mem, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Restores the DC state saved above, which removes the clip rectangle and the text colour.
        RestoreDC(mem, -1);
    };
    drawClipped(RECT{filled.right, inside.top, inside.right, inside.bottom}, RGB(0, 0, 0));
    drawClipped(filled, RGB(255, 255, 255));

    BitBlt(dc, 0, 0, all.right, all.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
}

LRESULT CALLBACK GaugeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new GaugeState));
        break;
    case WM_NCDESTROY:
        delete StateOf(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased without erasing it, because Paint covers the whole
        // client area.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        if (GaugeState* state = StateOf(hwnd))
            Paint(hwnd, dc, *state);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterGaugeClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = GaugeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kGaugeClass;
    RegisterClassExW(&wc);
}

void ShowGaugePercent(HWND gauge, int percent)
{
    if (GaugeState* state = StateOf(gauge)) {
        // Out-of-range values are clamped, so 130 shows as 100 and -5 as 0. UpdateWindow paints
        // now instead of waiting for the busy message loop.
        state->percent = std::clamp(percent, 0, 100);
        InvalidateRect(gauge, nullptr, FALSE);
        UpdateWindow(gauge);
    }
}

long GaugeDraws(HWND gauge)
{
    const GaugeState* state = StateOf(gauge);
    return state ? state->draws : 0;
}

}  // namespace ostv::win32
