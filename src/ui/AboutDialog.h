#pragma once
// TForm5, the about dialog: the banner, the web site button and OK.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>

namespace ostv::ui {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(std::string webAddress, std::function<void(const std::string&)> shellOpen,
           QWidget* parent = nullptr);

    QLabel* Image1;
    QPushButton* Button1;
    QPushButton* Button2;

public slots:
    void FormActivate();
    void FormHide();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::string webAddress_;
    std::function<void(const std::string&)> shellOpen_;
};

// The 500 x 80 banner, drawn rather than stored: the product name in large white letters
// over blue with rays of light, the version small in the corner.
QPixmap DrawBanner(const QString& version);

}  // namespace ostv::ui
