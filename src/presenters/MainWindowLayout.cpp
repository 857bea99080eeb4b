#include "presenters/MainWindowLayout.h"

#include <algorithm>

#include "presenters/WindowDescriptions.h"

namespace ostv {

MainWindowLayout LayOutMainWindow(int profileButtons)
{
    const WindowDescription& design = MainWindowDescription();
    MainWindowLayout layout{design.clientWidth,
                            design.clientHeight,
                            design.Control("Panel2").place,
                            design.Control("Memo1").place,
                            design.Control("CGauge1").place,
                            design.Control("ConfigurationButton").place};
    const int rows = std::max(profileButtons, 0) + 3;
    // The same margin below the last row as above the first.
    const int needed = layout.ButtonInRow(rows).top;
    const int extra = std::max(0, needed - layout.panel.height);
    layout.clientHeight += extra;
    layout.panel.height += extra;
    layout.memo.height += extra;
    layout.gauge.top += extra;
    return layout;
}

FittedName FitName(const std::string& name, const Placement& button, const std::function<int(const std::string&)>& width)
{
    // The room a caption keeps from the button's edges.
    const int room = button.width - 8;
    if (width(name) <= room)
        return {name, ""};
    const std::string ellipsis = "\x85";
    // Longer beginnings are never narrower: the longest one that fits lies where the test
    // turns from fitting to not.
    std::size_t fits = 0, tooLong = name.size();
    while (tooLong - fits > 1) {
        const std::size_t mid = fits + (tooLong - fits) / 2;
        if (width(name.substr(0, mid) + ellipsis) <= room)
            fits = mid;
        else
            tooLong = mid;
    }
    return {name.substr(0, fits) + ellipsis, name};
}

}  // namespace ostv
