#pragma once
// TForm3, the connection dialog: the proxy settings of the auto-update, stored at every
// change by its presenter.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "langpack/TextSource.h"
#include "presenters/ConnectionPresenter.h"

namespace ostv::ui {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(IniFile& settings, const TextSource& texts, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QPushButton* Button1;

public slots:
    void FormActivate();
    void CheckBox1Click();
    void Edit1Change();
    void Edit2Change();
    void Button1Click();

    // OK, the close box and Escape all end here; a port that is no number keeps the dialog open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ConnectionPresenter presenter_;
    const TextSource& texts_;
};

}  // namespace ostv::ui
