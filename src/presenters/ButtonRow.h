#pragma once
// A row of equal buttons of fixed design size whose captions come from the language pack: a
// caption that needs more room than its button has widens that button, and the row grows to
// the left from its right end (where OK sits) as far as `leftmost`, keeping the gaps of the
// design; with captions that fit, every button keeps its design place.
#include <vector>

#include "presenters/Placement.h"
#include "presenters/WindowDescription.h"

namespace ostv {

// `design`: the buttons from left to right; `needed`: the width each caption needs.
std::vector<Placement> FitButtonRow(const std::vector<Placement>& design, const std::vector<int>& needed,
                                    int leftmost);

// The described row of a window; `needed` in the row's order.
std::vector<Placement> FitButtonRow(const WindowDescription& window, const std::vector<int>& needed);

}  // namespace ostv
