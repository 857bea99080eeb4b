/*
 * Builds the Qt about dialog from its form description and draws its banner with QPainter.
 * Controls are looked up by name. The version goes onto the banner and into its accessible
 * description, and the web button shows the Windows-1252 address decoded to Unicode. Both buttons
 * are enabled on a non-spontaneous show and disabled on a non-spontaneous hide. OK accepts the
 * dialog, and the web button passes the address to the shellOpen callback.
 */
#include "ui/AboutDialog.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QShowEvent>
#include <cmath>
#include <numbers>

#include "app/Version.h"
#include "ui/Codec.h"
#include "ui/ErrorBox.h"
#include "ui/FormBuilder.h"
#include "ui/FormStyle.h"
#include "presenters/WindowDescriptions.h"

namespace ostv::ui {

QPixmap DrawBanner(const QString& version)
{
    // RGB888 has no alpha channel; the sky gradient below paints every pixel.
    QImage image(500, 80, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient from y 0 to 80 runs from RGB(0,40,150) at the top to RGB(0,96,255) at
    // the bottom.
    QLinearGradient sky(0, 0, 0, 80);
    sky.setColorAt(0, QColor(0, 40, 150));
    sky.setColorAt(1, QColor(0, 96, 255));
    p.fillRect(image.rect(), sky);

    // Rays fanning out from a light low on the left.
    const QPointF source(70, 95);
    for (int i = 0; i < 14; ++i) {
        // The angles go from 1.02π to 1.93π in 0.07π steps, and each wedge is 0.025 rad wide.
        // Their 700-pixel arms run past the image and are clipped.
        const double a = std::numbers::pi * (1.02 + 0.07 * i);
        const double b = a + 0.025;
        QPainterPath ray(source);
        ray.lineTo(source + QPointF(std::cos(a), std::sin(a)) * 700);
        ray.lineTo(source + QPointF(std::cos(b), std::sin(b)) * 700);
        ray.closeSubpath();
        // The rays are translucent white, with alpha cycling through 28, 38 and 48.
        p.fillPath(ray, QColor(255, 255, 255, 28 + (i % 3) * 10));
    }
    // A 120-pixel glow is centred on the source, which lies 15 pixels below the bottom edge. Only
    // its upper part shows, fading to fully transparent.
    QRadialGradient glow(source, 120);
    glow.setColorAt(0, QColor(255, 255, 230, 150));
    glow.setColorAt(1, QColor(255, 255, 230, 0));
    p.fillRect(image.rect(), glow);

    QFont font;
    // The families are tried in order, and the Serif style hint guides the fallback if neither is
    // found.
    font.setFamilies({"DejaVu Serif", "Serif"});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(54);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(font);
    const QRect textArea(0, 0, 500, 80);
    // The shadow is drawn first, semi-transparent and shifted 3 pixels right and down, so the
    // white text covers most of it.
    p.setPen(QColor(0, 20, 80, 160));
    p.drawText(textArea.translated(3, 3), Qt::AlignCenter, "Ostrevan");
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignCenter, "Ostrevan");
    QFont small = FormFont();
    p.setFont(small);
    // The version box is inset 6 pixels from the right and 3 from the bottom, and uses the smaller
    // form font.
    p.drawText(textArea.adjusted(0, 0, -6, -3), Qt::AlignRight | Qt::AlignBottom, version);
    // The painter is ended before the image is converted, so all painting is finished on it.
    p.end();
    return QPixmap::fromImage(image);
}

AboutDialog::AboutDialog(std::string webAddress, std::function<void(const std::string&)> shellOpen,
                         QWidget* parent)
    : QDialog(parent), webAddress_(std::move(webAddress)), shellOpen_(std::move(shellOpen))
{
    BuildForm(this, AboutDialogDescription());
    webButton_ = Control<QPushButton>(this, "Button1");
    okButton_ = Control<QPushButton>(this, "Button2");
    auto* banner = Control<QLabel>(this, "Image1");
    const QString version = QString::fromStdString(AboutVersionText());
    banner->setPixmap(DrawBanner(version));
    banner->setAccessibleDescription(version);
    // The address is held as Windows-1252 bytes, so it is decoded before being shown.
    webButton_->setText(FromAnsi(webAddress_));

    connect(webButton_, &QPushButton::clicked, this, &AboutDialog::onOpenWebSite);
    connect(okButton_, &QPushButton::clicked, this, &AboutDialog::accept);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show and hide events come from the window system, for example minimising or
    // restoring. Only show() and hide() centre the dialog and enable the buttons.
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        onActivated();
    }
}

void AboutDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        onHidden();
}

void AboutDialog::onActivated()
{
    webButton_->setEnabled(true);
    okButton_->setEnabled(true);
}

void AboutDialog::onHidden()
{
    webButton_->setEnabled(false);
    okButton_->setEnabled(false);
}

// The shell's own failure is not reported; the button comes back in any case.
void AboutDialog::onOpenWebSite()
{
    // The button is disabled while the callback runs, so a second click cannot start another open
    // meanwhile.
    webButton_->setEnabled(false);
    Guarded(this, [&] {
        if (shellOpen_)
            shellOpen_(webAddress_);
    });
    webButton_->setEnabled(true);
}

}  // namespace ostv::ui
