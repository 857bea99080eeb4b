#pragma once
// comctl32, loaded when the first control that needs it is made (a tooltip, a field that
// refuses characters) rather than imported: under Wine, loading it registers every common
// control class and sets up theming, which took a good part of the program's start-up, and
// the main window needs none of it until a shard name is too long for its button.
#include "ui-win32/Text.h"  // windows.h before commctrl.h

#include <commctrl.h>

namespace ostv::win32 {

// A tooltip window of `owner`, its tools added by TTM_ADDTOOLW.
HWND CreateTooltip(HWND owner);
// comctl32's SetWindowSubclass and DefSubclassProc.
void Subclass(HWND control, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefaultSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ostv::win32
