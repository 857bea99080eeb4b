/*
 * Draws a percentage bar. Show stores the range, position and clamped percent, then repaints
 * synchronously. paintEvent counts each paint and fills a white area with a black share
 * proportional to the percent. The minimum, maximum and position are kept for the getters, but the
 * painting uses only the percent.
 */
#include "ui/CGauge.h"

#include <QPainter>
#include <algorithm>

namespace ostv::ui {

CGauge::CGauge(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted by the frame and fill, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGauge::Show(int minimum, int maximum, int position, int percent)
{
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = position;
    // Out-of-range values are clamped: 130 shows as 100, and -5 as 0.
    percent_ = std::clamp(percent, 0, 100);
    repaint();
}

void CGauge::paintEvent(QPaintEvent*)
{
    ++draws_;
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);
    QRect filled = inside;
    // Integer division: with an inside width of 198 and 50 percent, 198*50/100 gives 99 filled
    // pixels.
    filled.setWidth(inside.width() * percent_ / 100);
    painter.fillRect(filled, Qt::black);
    painter.setPen(Qt::black);
    painter.drawRect(frame);

    // The text is black over the empty part and white over the filled part.
    const QString text = QString::number(percent_) + QLatin1Char('%');
    painter.setFont(font());
    painter.save();
    // The first pass clips to the empty part to the right of the fill. The second pass draws the
    // same centred text clipped to the fill, so the two colours meet exactly at the fill's edge.
    painter.setClipRect(inside.adjusted(filled.width(), 0, 0, 0));
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.restore();
    // At 0 percent there is no filled part, so the white pass is skipped.
    if (filled.width() > 0) {
        painter.setClipRect(filled);
        painter.setPen(Qt::white);
        painter.drawText(inside, Qt::AlignCenter, text);
    }
}

}  // namespace ostv::ui
