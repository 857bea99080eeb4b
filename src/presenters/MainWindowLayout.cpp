#include "presenters/MainWindowLayout.h"

#include <algorithm>

namespace ostv {

MainWindowLayout LayOutMainWindow(int profileButtons)
{
    MainWindowLayout layout;
    const int rows = std::max(profileButtons, 0) + 3;
    // The same margin below the last row as above the first.
    const int needed = MainWindowLayout::kRowPitch * rows + 2;
    const int extra = std::max(0, needed - layout.panel.height);
    layout.clientHeight += extra;
    layout.panel.height += extra;
    layout.memo.height += extra;
    layout.gauge.top += extra;
    return layout;
}

}  // namespace ostv
