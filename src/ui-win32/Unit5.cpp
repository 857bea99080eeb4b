/*
 * Draws the about dialog's banner into a GDI bitmap and builds the dialog around it. The banner is
 * a bitmap static control whose window text is the version, above two stacked buttons: one for the
 * web address and one for OK. The buttons are created disabled; OnShow enables them through
 * FormActivate and OnHide disables them again through FormHide. The dialog owns two GDI objects,
 * the banner bitmap and the background brush, and frees both in its destructor. WM_ERASEBKGND
 * fills the client area with the brush, and a click on the web button passes the address to the
 * shellOpen callback.
 */
#include "ui-win32/Unit5.h"

#include "app/Version.h"

#include <cmath>
#include <numbers>

namespace ostv::win32 {

HBITMAP DrawBanner(const std::wstring& version)
{
    constexpr int kWidth = 500, kHeight = 80;
    // The screen DC only serves as the reference format and is released at once. The bitmap is
    // made compatible with the screen because a fresh memory DC holds a 1x1 monochrome bitmap, and
    // a bitmap made compatible with it would also be monochrome.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    // The old bitmap is kept so it can be selected back before DeleteDC. This leaves the banner
    // selected into no DC, so the caller can hand it to a control.
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

    // Sky from deep to light blue, top to bottom.
    for (int y = 0; y < kHeight; ++y) {
        RECT line{0, y, kWidth, y + 1};
        // One 1-pixel line per row, with integer division. At y=0 the colour is RGB(0,40,150); at
        // y=79 it is 40+56*79/80=95 and 150+105*79/80=253, so RGB(0,95,253).
        const HBRUSH brush = CreateSolidBrush(RGB(0, 40 + 56 * y / kHeight, 150 + 105 * y / kHeight));
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
    // Rays fanning out from a light low on the left.
    const double sx = 70, sy = 95;
    // The null pen draws the ray polygons with no outline, so only their brush fill shows.
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < 14; ++i) {
        // The angles run from 1.02π at i=0 to 1.93π at i=13, in steps of 0.07π. In y-down
        // coordinates these point from just above left, over the top, to upper right. Each wedge
        // is 0.025 rad wide, and its 700-pixel arms reach past the 500x80 bitmap, so the tips are
        // clipped away.
        const double a = std::numbers::pi * (1.02 + 0.07 * i), b = a + 0.025;
        const POINT ray[] = {{static_cast<LONG>(sx), static_cast<LONG>(sy)},
                             {static_cast<LONG>(sx + std::cos(a) * 700), static_cast<LONG>(sy + std::sin(a) * 700)},
                             {static_cast<LONG>(sx + std::cos(b) * 700), static_cast<LONG>(sy + std::sin(b) * 700)}};
        // i%3 cycles through three shades: RGB(60,120,255), RGB(72,132,255) and RGB(84,144,255).
        const HBRUSH brush = CreateSolidBrush(RGB(60 + 12 * (i % 3), 120 + 12 * (i % 3), 255));
        const HGDIOBJ old = SelectObject(dc, brush);
        Polygon(dc, ray, 3);
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    // A negative height asks GDI for a 54-unit character height rather than cell height, so the
    // letters themselves are about 54 pixels tall.
    const HFONT font = CreateFontW(-54, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                                   L"Times New Roman");
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT area{0, 0, kWidth, kHeight};
    // The shadow is the same box moved 3 pixels right and down. It is drawn first in dark blue so
    // the white text lands on top of it.
    RECT shadow{3, 3, kWidth + 3, kHeight + 3};
    SetTextColor(dc, RGB(0, 20, 80));
    DrawTextW(dc, L"Ostrevan", -1, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, L"Ostrevan", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The version uses the form font. The bold font remains deleted only after oldFont is
    // reselected.
    SelectObject(dc, FormFont());
    // The version box is inset 6 pixels from the right and 3 from the bottom edge. DT_BOTTOM only
    // takes effect together with DT_SINGLELINE.
    RECT corner{0, 0, kWidth - 6, kHeight - 3};
    DrawTextW(dc, version.c_str(), -1, &corner, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    // The caller owns the returned bitmap; TForm5 keeps it in banner_ and deletes it in its
    // destructor.
    return bitmap;
}

TForm5::TForm5(std::string webAddress, std::function<void(const std::string&)> shellOpen, HWND owner)
    : webAddress_(std::move(webAddress)), shellOpen_(std::move(shellOpen))
{
    // The brush paints the dialog background on WM_ERASEBKGND and is freed in the destructor.
    background_ = CreateSolidBrush(RGB(0, 96, 255));
    // A fixed border with no title-bar icons.
    Create(L"TForm5", L"About...", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 500, 115, owner);
    // The version is drawn into the banner and kept as the picture's text for screen readers.
    const std::wstring version = Widen(AboutVersionText());
    banner_ = DrawBanner(version);
    const HWND image = AddControl(L"STATIC", version, SS_BITMAP | WS_CLIPSIBLINGS, 0, 0, 500, 80, kImage1);
    // The static control shows the bitmap but does not delete it, which is why banner_ is kept.
    SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_));
    // This holds the control at exactly 500 x 80 after the image is set.
    SetWindowPos(image, nullptr, 0, 0, 500, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND web = AddControl(L"BUTTON", Widen(webAddress_), BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 80,
                                500, 18, kButton1);
    const HWND ok = AddControl(L"BUTTON", L"OK", BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 98, 500, 18,
                               kButton2);
    // Both buttons start disabled. FormActivate enables them each time the dialog is shown.
    EnableWindow(web, FALSE);
    EnableWindow(ok, FALSE);
}

TForm5::~TForm5()
{
    DeleteObject(banner_);
    DeleteObject(background_);
}

LRESULT TForm5::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        RECT r{};
        GetClientRect(hwnd_, &r);
        // For WM_ERASEBKGND the wParam is the HDC to paint. Returning 1 tells Windows the
        // background is already erased.
        FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
        return 1;
    }
    return Form::OnMessage(message, wParam, lParam);
}

void TForm5::OnCommand(int id, int code, HWND)
{
    // Only click notifications act; any other button notification is ignored.
    if (code != BN_CLICKED)
        return;
    if (id == kButton1)
        Button1Click();
    else if (id == kButton2)
        Button2Click();
}

void TForm5::FormActivate()
{
    EnableWindow(Item(kButton1), TRUE);
    EnableWindow(Item(kButton2), TRUE);
    SetFocus(Item(kButton1));
}

void TForm5::FormHide()
{
    EnableWindow(Item(kButton1), FALSE);
    EnableWindow(Item(kButton2), FALSE);
}

// The shell's own failure is not reported; the button comes back in any case.
void TForm5::Button1Click()
{
    // The button is disabled while the callback runs, so it cannot be clicked again until the call
    // returns.
    EnableWindow(Item(kButton1), FALSE);
    Guarded(hwnd_, [&] {
        if (shellOpen_)
            shellOpen_(webAddress_);
    });
    EnableWindow(Item(kButton1), TRUE);
}

}  // namespace ostv::win32
