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
    int clientWidth = 0;
    int clientHeight = 0;
    Placement panel;
    Placement memo;
    Placement gauge;
    Placement firstButton;  // the panel's first row

    // A button of the left panel, in panel coordinates; row r counted from 0, each row the
    // button's height and a gap of 2 below the one before.
    Placement ButtonInRow(int row) const
    {
        return {firstButton.left, (firstButton.height + 2) * row + firstButton.top, panel.width - 2 * firstButton.left,
                firstButton.height};
    }
};

// `profileButtons` profile rows, then Configuration, About and Exit; with none, the window as
// its description has it.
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
