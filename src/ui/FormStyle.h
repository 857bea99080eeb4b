#pragma once
// What every form shares of its look: fixed size, centred on the screen, the forms' font,
// group boxes with their caption on the border.
#include <QFont>
#include <QWidget>

namespace ostv::ui {

void FixClientSize(QWidget* window, int width, int height);
void CentreOnScreen(QWidget* window);

// MS Sans Serif where it exists, characters 11 pixels high.
QFont FormFont();

// The caption sits on the top border, so a field 16 pixels from the box's top lies below it,
// as the forms were laid out for.
void StyleGroupBoxes(QWidget* form);

}  // namespace ostv::ui
