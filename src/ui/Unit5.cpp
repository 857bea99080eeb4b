/*
 * Shows the About dialog: a banner painted in code with the version in its corner, a button that
 * passes the web address to the shellOpen callback, and OK. Both buttons start disabled. Each show
 * by the program enables them and each hide by the program disables them again.
 */
#include "ui/Unit5.h"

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
#include "ui/FormStyle.h"

namespace ostv::ui {

// Paints a 500×80 image from back to front: sky gradient, rays, glow, shadowed title, then the
// version. Each layer covers the ones before it.
QPixmap DrawBanner(const QString& version)
{
    QImage image(500, 80, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 80);
    sky.setColorAt(0, QColor(0, 40, 150));
    sky.setColorAt(1, QColor(0, 96, 255));
    p.fillRect(image.rect(), sky);

    // Rays fanning out from a light low on the left.
    const QPointF source(70, 95);
    for (int i = 0; i < 14; ++i) {
        // The angles run from 1.02π (i = 0) to 1.93π (i = 13), each ray 0.025 rad wide. Their
        // sines are negative and y grows downward, so every ray rises from the source below the
        // bottom edge. The length of 700 exceeds the image diagonal, so each ray reaches the
        // border.
        const double a = std::numbers::pi * (1.02 + 0.07 * i);
        const double b = a + 0.025;
        QPainterPath ray(source);
        ray.lineTo(source + QPointF(std::cos(a), std::sin(a)) * 700);
        ray.lineTo(source + QPointF(std::cos(b), std::sin(b)) * 700);
        ray.closeSubpath();
        // Alpha cycles 28, 38, 48, 28, … so neighbouring rays differ in brightness.
        p.fillPath(ray, QColor(255, 255, 255, 28 + (i % 3) * 10));
    }
    // Centred on the same point as the rays and fading to fully transparent at radius 120.
    QRadialGradient glow(source, 120);
    glow.setColorAt(0, QColor(255, 255, 230, 150));
    glow.setColorAt(1, QColor(255, 255, 230, 0));
    p.fillRect(image.rect(), glow);

    QFont font;
    font.setFamilies({"DejaVu Serif", "Serif"});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(54);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(font);
    const QRect textArea(0, 0, 500, 80);
    p.setPen(QColor(0, 20, 80, 160));
    // The dark copy is drawn first, 3 px right and down, so the white title painted over it keeps
    // a shadow at lower right.
    p.drawText(textArea.translated(3, 3), Qt::AlignCenter, "Ostrevan");
    p.setPen(Qt::white);
    p.drawText(textArea, Qt::AlignCenter, "Ostrevan");
    QFont small = FormFont();
    p.setFont(small);
    p.drawText(textArea.adjusted(0, 0, -6, -3), Qt::AlignRight | Qt::AlignBottom, version);
    p.end();
    return QPixmap::fromImage(image);
}

// Only the title hint is kept, so the frame shows no close button and OK is the dialog's own way
// out.
TForm5::TForm5(std::string webAddress, std::function<void(const std::string&)> shellOpen,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      webAddress_(std::move(webAddress)),
      shellOpen_(std::move(shellOpen))
{
    setObjectName("Form5");
    setFont(FormFont());
    setWindowTitle("About...");
    FixClientSize(this, 500, 115);
    QPalette palette = this->palette();
    // The window colour matches the bottom of the banner's gradient, so the area behind the
    // buttons continues the sky.
    palette.setColor(QPalette::Window, QColor(0, 96, 255));
    setPalette(palette);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 500, 80);
    const QString version = QString::fromStdString(AboutVersionText());
    Image1->setPixmap(DrawBanner(version));
    // Gives assistive tools the version, since the banner shows it only as pixels.
    Image1->setAccessibleDescription(version);
    Button1 = new QPushButton(FromAnsi(webAddress_), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(0, 80, 500, 18);
    // Stays disabled until FormActivate runs on the first show by the program.
    Button1->setEnabled(false);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton("OK", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(0, 98, 500, 18);
    Button2->setEnabled(false);
    Button2->setAutoDefault(false);
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(this);
        FormActivate();
    }
}

void TForm5::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TForm5::FormActivate()
{
    Button1->setEnabled(true);
    Button2->setEnabled(true);
}

void TForm5::FormHide()
{
    Button1->setEnabled(false);
    Button2->setEnabled(false);
}

// The shell's own failure is not reported; the button comes back in any case.
void TForm5::Button1Click()
{
    // Disabled while the callback runs. A null shellOpen_ makes the click do nothing.
    Button1->setEnabled(false);
    Guarded(this, [&] {
        if (shellOpen_)
            shellOpen_(webAddress_);
    });
    Button1->setEnabled(true);
}

void TForm5::Button2Click()
{
    accept();
}

}  // namespace ostv::ui
