#pragma once
// What every form shares of its look: fixed size, centred on the screen, the forms' font,
// group boxes with their caption on the border.
#include <QAbstractButton>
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
QString GroupBoxStyle();

// The width of a button's caption in the form's font, mnemonics left out, and the room a
// caption keeps from its button's edges.
int CaptionWidth(const QAbstractButton* button);
inline constexpr int kCaptionMargin = 10;

// A caption wider than its button is set in a condensed face of the form's font, so that
// longer translations still fit the forms' fixed button sizes.
void FitCaption(QAbstractButton* button);

}  // namespace ostv::ui
