#pragma once
// The main window's geometry for a number of profile buttons, the same for every front end:
// the design size holds 8 profiles with Configuration, About and Exit below them; with more,
// the window, the panel and the message box grow by what the extra rows need and the gauge
// moves down with them, so that every button stays within reach.
#include <functional>
#include <string>

#include "presenters/Placement.h"

namespace ostv {

struct MainWindowLayout {
    static constexpr int kDesignWidth = 555;
    static constexpr int kDesignHeight = 251;
    static constexpr int kButtonHeight = 19;
    static constexpr int kRowPitch = kButtonHeight + 2;

    int clientWidth = kDesignWidth;
    int clientHeight = kDesignHeight;
    Placement panel{0, 0, 121, 249};
    Placement memo{128, 0, 425, 233};
    Placement gauge{128, 236, 425, 15};

    // A button of the left panel, in panel coordinates; row r counted from 0.
    Placement ButtonInRow(int row) const { return {3, kRowPitch * row + 2, panel.width - 6, kButtonHeight}; }
};

// `profileButtons` profile rows, then Configuration, About and Exit.
MainWindowLayout LayOutMainWindow(int profileButtons);

// A profile's name on its button: whole when it fits; else its longest beginning that fits,
// followed by "\x85" (the ellipsis of Windows-1252), with the whole name as the tooltip.
// `width` measures a caption in the button's font.
struct FittedName {
    std::string caption;
    std::string tooltip;  // empty when the name fits
};
FittedName FitName(const std::string& name, const Placement& button, const std::function<int(const std::string&)>& width);

}  // namespace ostv
