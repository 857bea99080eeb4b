#pragma once
// TForm4, the repair dialog: renews the saved original data files from the game CD and
// marks every file group for rebuilding.
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "langpack/TextSource.h"
#include "presenters/RepairPresenter.h"
#include "progress/ProgressView.h"
#include "ui/MemoBox.h"

namespace ostv::ui {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    TForm4(const GameDirectory& dir, IniFile& settings, const TextSource& texts, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    MemoBox* Memo1;
    QPushButton* Button2;
    QPushButton* Button3;

public slots:
    void FormActivate();
    void Edit1Change();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TextSource& texts_;
    std::unique_ptr<ProgressView> view_;
    std::unique_ptr<RepairPresenter> presenter_;
};

}  // namespace ostv::ui
