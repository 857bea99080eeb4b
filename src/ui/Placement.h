#pragma once
// Windows of fixed size, placed in the centre of the screen.
#include <QWidget>

namespace ostv::ui {

// Fixes the client area and centres the window on its screen.
void FixClientSize(QWidget* window, int width, int height);
void CentreOnScreen(QWidget* window);

}  // namespace ostv::ui

namespace ostv::ui {

// The forms' font: MS Sans Serif where it exists, characters 11 pixels high.
QFont FormFont();

}  // namespace ostv::ui

namespace ostv::ui {

// Group boxes with their caption on the top border, as the forms were laid out for: a field
// at 16 pixels from the top then sits below the caption.
void StyleGroupBoxes(QWidget* form);

}  // namespace ostv::ui
