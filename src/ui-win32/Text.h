#pragma once
// Where the core's Windows-1252 bytes meet the W API's UTF-16. Every byte maps to one
// character and back, so a stored text shown in a field and stored again keeps its bytes.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace ostv::win32 {

std::wstring Widen(std::string_view bytes);
// Callers make sure the text is encodable (RefuseUnencodable on every field); a character
// that is not is stored as '?'.
std::string Narrow(std::wstring_view text);
// True when every character of `text` has a Windows-1252 byte.
bool Encodable(std::wstring_view text);

std::wstring WindowText(HWND hwnd);
std::string WindowBytes(HWND hwnd);
void SetWindowBytes(HWND hwnd, std::string_view bytes);

// Makes an edit control (or an editable combo box's edit) refuse typed or pasted text that
// Windows-1252 cannot hold, so that what the user sees is exactly what gets stored.
void RefuseUnencodable(HWND edit);

}  // namespace ostv::win32
