#pragma once
// The progress gauge: a bordered bar, black on white, with the whole-number percentage and
// "%" in its centre.
#include <QWidget>

namespace ostv::ui {

class CGauge : public QWidget {
    Q_OBJECT
public:
    explicit CGauge(QWidget* parent = nullptr);

    // Draws at once: the launch keeps the thread busy, so a later paint would come too late.
    void Show(int minimum, int maximum, int position, int percent);

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }
    int Percent() const { return percent_; }
    int Draws() const { return draws_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int percent_ = 0;
    int draws_ = 0;
};

}  // namespace ostv::ui
