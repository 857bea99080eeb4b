/*
 * Fits a row of buttons to their captions. Each button grows to its needed width, and the row is
 * laid out so it ends at the design's right edge. When it would then start left of `leftmost`, the
 * gaps first shrink, to no less than 2. If that still overflows, every button gets the same share.
 */
#include "presenters/ButtonRow.h"

#include <algorithm>

namespace ostv {

std::vector<Placement> FitButtonRow(const std::vector<Placement>& design, const std::vector<int>& needed,
                                    int leftmost)
{
    std::vector<Placement> row = design;
    if (row.empty())
        return row;
    bool wider = false;
    for (std::size_t i = 0; i < row.size() && i < needed.size(); ++i)
        if (needed[i] > row[i].width) {
            row[i].width = needed[i];
            wider = true;
        }
    if (!wider)
        return row;
    const int gaps = static_cast<int>(row.size()) - 1;
    // The gap between the first two buttons is used for every gap in the row.
    const int designGap = gaps > 0 ? design[1].left - (design[0].left + design[0].width) : 0;
    const int right = design.back().left + design.back().width;
    int widths = 0;
    for (const Placement& p : row)
        widths += p.width;
    // Too wide even from the leftmost place: the gaps give way first, then the buttons share
    // the room evenly (the captions then take a condensed face).
    int spacing = designGap;
    if (gaps > 0 && right - (widths + designGap * gaps) < leftmost)
        spacing = std::max(2, (right - leftmost - widths) / gaps);
    if (right - (widths + spacing * gaps) < leftmost) {
        // The equal share may be smaller than some captions need. With right 561, leftmost 136,
        // spacing 2 and 6 buttons it is (425-10)/6 = 69.
        const int each = (right - leftmost - spacing * gaps) / static_cast<int>(row.size());
        for (Placement& p : row)
            p.width = each;
        widths = each * static_cast<int>(row.size());
    }
    // Rounding in the equal share can leave the row starting a few pixels right of leftmost, but
    // never left of it.
    int left = std::max(leftmost, right - (widths + spacing * gaps));
    for (Placement& p : row) {
        p.left = left;
        left += p.width + spacing;
    }
    return row;
}

// Each name in buttonRow is looked up with Control, so it must name a control of the window;
// `needed` pairs with the names by position.
std::vector<Placement> FitButtonRow(const WindowDescription& window, const std::vector<int>& needed)
{
    std::vector<Placement> design;
    for (const std::string& name : window.buttonRow)
        design.push_back(window.Control(name).place);
    return FitButtonRow(design, needed, window.rowLeftmost);
}

}  // namespace ostv
