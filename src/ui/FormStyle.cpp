/*
 * Shared window helpers: fixed sizing, centring, the form font, and measuring and fitting button
 * captions.
 */
#include "ui/FormStyle.h"

#include <QGuiApplication>
#include <QFontMetrics>
#include <QScreen>

namespace ostv::ui {

void FixClientSize(QWidget* window, int width, int height)
{
    window->setFixedSize(width, height);
}

void CentreOnScreen(QWidget* window)
{
    // Falls back to the primary screen while the window has none; with no screen at all the window
    // stays where it is.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centred in the available area: a 400-pixel-wide window on an area 1920 wide at x 0 goes to x
    // 760.
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2);
}

QFont FormFont()
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "DejaVu Sans", "Sans Serif"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

int CaptionWidth(const QAbstractButton* button)
{
    QString plain = button->text();
    // && becomes a literal & and lone & markers are dropped, so "&Save && Exit" measures as "Save
    // & Exit".
    plain.replace("&&", "\x01").remove('&').replace('\x01', '&');  // mnemonics take no room
    // Measured in the parent's font, not the button's own, so a condensed face left by FitCaption
    // does not shrink the result.
    const QFont normal = button->parentWidget() ? button->parentWidget()->font() : FormFont();
    return QFontMetrics(normal).horizontalAdvance(plain);
}

void FitCaption(QAbstractButton* button)
{
    const QFont normal = button->parentWidget() ? button->parentWidget()->font() : FormFont();
    const int room = button->width() - 8;
    // The normal font is set back when the caption fits, so a shorter caption undoes an earlier
    // condensing.
    if (CaptionWidth(button) <= room) {
        button->setFont(normal);
        return;
    }
    QFont condensed = normal;
    condensed.setStretch(QFont::Condensed);
    button->setFont(condensed);
}

QString GroupBoxStyle()
{
    return "QGroupBox { border: 1px solid palette(mid); border-radius: 0px; margin-top: 6px; }"
           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
           " left: 7px; top: 0px; padding: 0px 2px; }";
}

void StyleGroupBoxes(QWidget* form)
{
    form->setStyleSheet(GroupBoxStyle());
}

}  // namespace ostv::ui
