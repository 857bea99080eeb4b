#include "ui-win32/Unit5.h"

#include "app/Version.h"
#include "presenters/WindowDescriptions.h"

#include <cmath>
#include <numbers>

namespace ostv::win32 {

HBITMAP DrawBanner(const std::wstring& version)
{
    constexpr int kWidth = 500, kHeight = 80;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);

    // Sky from deep to light blue, top to bottom.
    for (int y = 0; y < kHeight; ++y) {
        RECT line{0, y, kWidth, y + 1};
        const HBRUSH brush = CreateSolidBrush(RGB(0, 40 + 56 * y / kHeight, 150 + 105 * y / kHeight));
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
    // Rays fanning out from a light low on the left.
    const double sx = 70, sy = 95;
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < 14; ++i) {
        const double a = std::numbers::pi * (1.02 + 0.07 * i), b = a + 0.025;
        const POINT ray[] = {{static_cast<LONG>(sx), static_cast<LONG>(sy)},
                             {static_cast<LONG>(sx + std::cos(a) * 700), static_cast<LONG>(sy + std::sin(a) * 700)},
                             {static_cast<LONG>(sx + std::cos(b) * 700), static_cast<LONG>(sy + std::sin(b) * 700)}};
        const HBRUSH brush = CreateSolidBrush(RGB(60 + 12 * (i % 3), 120 + 12 * (i % 3), 255));
        const HGDIOBJ old = SelectObject(dc, brush);
        Polygon(dc, ray, 3);
        SelectObject(dc, old);
        DeleteObject(brush);
    }
    const HFONT font = CreateFontW(-54, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                                   L"Times New Roman");
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT area{0, 0, kWidth, kHeight};
    RECT shadow{3, 3, kWidth + 3, kHeight + 3};
    SetTextColor(dc, RGB(0, 20, 80));
    DrawTextW(dc, L"Ostrevan", -1, &shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, L"Ostrevan", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, FormFont());
    RECT corner{0, 0, kWidth - 6, kHeight - 3};
    DrawTextW(dc, version.c_str(), -1, &corner, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
}

TForm5::TForm5(std::string webAddress, std::function<void(const std::string&)> shellOpen, HWND owner)
    : webAddress_(std::move(webAddress)), shellOpen_(std::move(shellOpen))
{
    Create(AboutDialogDescription(), owner);
    webButton_ = Control("Button1");
    okButton_ = Control("Button2");
    SetWindowBytes(webButton_, webAddress_);
    // The version is drawn into the banner and kept as the picture's text for screen readers.
    const std::wstring version = Widen(AboutVersionText());
    banner_ = DrawBanner(version);
    const HWND image = Control("Image1");
    SetWindowTextW(image, version.c_str());
    SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_));
    const Placement place = AboutDialogDescription().Control("Image1").place;
    SetWindowPos(image, nullptr, place.left, place.top, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TForm5::~TForm5()
{
    DeleteObject(banner_);
}

void TForm5::OnCommand(int, int code, HWND control)
{
    if (code != BN_CLICKED)
        return;
    if (control == webButton_)
        Button1Click();
    else if (control == okButton_)
        Button2Click();
}

void TForm5::FormActivate()
{
    EnableWindow(webButton_, TRUE);
    EnableWindow(okButton_, TRUE);
    SetFocus(webButton_);
}

void TForm5::FormHide()
{
    EnableWindow(webButton_, FALSE);
    EnableWindow(okButton_, FALSE);
}

// The shell's own failure is not reported; the button comes back in any case.
void TForm5::Button1Click()
{
    EnableWindow(webButton_, FALSE);
    Guarded(hwnd_, [&] {
        if (shellOpen_)
            shellOpen_(webAddress_);
    });
    EnableWindow(webButton_, TRUE);
}

}  // namespace ostv::win32
