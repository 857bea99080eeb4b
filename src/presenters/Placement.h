#pragma once
// A rectangle of a window's client area or of a control within its parent: left, top, width,
// height in pixels.
namespace ostv {

struct Placement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Bottom() const { return top + height; }
    bool operator==(const Placement&) const = default;
};

}  // namespace ostv
