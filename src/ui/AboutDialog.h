#pragma once
// The about dialog (TForm5): the banner, the web site button and OK.
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <string>

namespace ostv::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(std::string webAddress, std::function<void(const std::string&)> shellOpen,
                QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The buttons live only while the dialog is shown.
    void onActivated();
    void onHidden();
    void onOpenWebSite();

    std::string webAddress_;
    std::function<void(const std::string&)> shellOpen_;
    QPushButton* webButton_;
    QPushButton* okButton_;
};

// The 500 x 80 banner, drawn rather than stored: the product name in large white letters
// over blue with rays of light, the version small in the corner.
QPixmap DrawBanner(const QString& version);

}  // namespace ostv::ui
