/*
 * Converts between the core's Windows-1252 bytes and UTF-16, one unit per byte, through the
 * platform's Cp1252 tables. Window text is read and set as bytes on top of those conversions. An
 * edit control can also be subclassed so that typed or pasted characters with no Windows-1252 byte
 * are refused with a beep before the edit's default handling sees them.
 */
#include "ui-win32/Text.h"

#include "ui-win32/CommonControls.h"

#include "platform/Windows1252.h"

namespace ostv::win32 {

std::wstring Widen(std::string_view bytes)
{
    std::wstring out;
    // Each byte becomes exactly one UTF-16 unit, so the lengths match.
    out.reserve(bytes.size());
    for (const char b : bytes)
        out.push_back(static_cast<wchar_t>(Cp1252ToUnicode(static_cast<unsigned char>(b))));
    return out;
}

std::string Narrow(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        const int b = UnicodeToCp1252(static_cast<char32_t>(c));
        // A negative result means no byte exists for the character.
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool Encodable(std::wstring_view text)
{
    for (const wchar_t c : text)
        if (UnicodeToCp1252(static_cast<char32_t>(c)) < 0)
            return false;
    return true;
}

std::wstring WindowText(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    // One extra unit for the terminator GetWindowTextW writes. The string is then cut to the count
    // it reports copying.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

std::string WindowBytes(HWND hwnd)
{
    return Narrow(WindowText(hwnd));
}

void SetWindowBytes(HWND hwnd, std::string_view bytes)
{
    SetWindowTextW(hwnd, Widen(bytes).c_str());
}

namespace {

std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    // If the clipboard cannot be opened the text is empty, which is encodable, so the paste goes
    // on to the default handling.
    if (!OpenClipboard(owner))
        return text;
    // Only Unicode clipboard text is looked at.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

LRESULT CALLBACK RefusingEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    // Codes below the space (backspace, Enter, Ctrl combinations) pass unchecked, so editing keys
    // still work.
    if (message == WM_CHAR && wParam >= 0x20 && !Encodable(std::wstring(1, static_cast<wchar_t>(wParam)))) {
        MessageBeep(MB_OK);
        return 0;
    }
    if (message == WM_PASTE) {
        std::wstring text = ClipboardText(hwnd);
        // A single-line edit takes the first line only; the line break itself is no input.
        if (const auto end = text.find_first_of(L"\r\n"); end != std::wstring::npos)
            text.resize(end);
        // Only the part the edit would take is checked. An accepted paste is done by the default
        // handling below.
        if (!Encodable(text)) {
            MessageBeep(MB_OK);
            return 0;
        }
    }
    return DefaultSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RefuseUnencodable(HWND edit)
{
    // Subclass id 1 identifies this subclass on the control.
    Subclass(edit, RefusingEditProc, 1);
}

}  // namespace ostv::win32
