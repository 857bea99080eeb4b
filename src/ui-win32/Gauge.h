#pragma once
// TCGauge: a horizontal bar with a single border, black on white, filled in proportion to
// the percentage done, with the percentage and "%" in its centre. It draws only when told,
// and then at once: the launch keeps the thread busy.
#include "ui-win32/Text.h"

namespace ostv::win32 {

inline constexpr const wchar_t* kGaugeClass = L"TCGauge";

void RegisterGaugeClass();
// Redraws the gauge at once with `percent` (0 to 100).
void ShowGaugePercent(HWND gauge, int percent);
// How often the gauge has been drawn; the drawing must follow the shown percentage only.
long GaugeDraws(HWND gauge);

}  // namespace ostv::win32
