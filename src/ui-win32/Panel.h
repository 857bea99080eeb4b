#pragma once
// TPanel: a raised panel of one colour that holds buttons and passes their notifications on
// to the form, as the form's own controls would.
#include "ui-win32/Text.h"

namespace ostv::win32 {

inline constexpr const wchar_t* kPanelClass = L"TPanel";

void RegisterPanelClass();
void SetPanelColour(HWND panel, COLORREF colour);

}  // namespace ostv::win32
