#pragma once
// The repair dialog (TForm4): renews the saved original data files from the game CD and
// marks every file group for rebuilding.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "langpack/TextSource.h"
#include "presenters/RepairPresenter.h"
#include "progress/ProgressView.h"
#include "ui/MemoBox.h"

namespace ostv::ui {

class RepairDialog : public QDialog {
    Q_OBJECT
public:
    RepairDialog(const GameDirectory& dir, IniFile& settings, const TextSource& texts, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onActivated();
    void onCdPathChanged();
    void onRepair();

    const TextSource& texts_;
    QLineEdit* cdPathEdit_;
    MemoBox* messages_;
    QPushButton* repairButton_;
    std::unique_ptr<ProgressView> view_;
    std::unique_ptr<RepairPresenter> presenter_;
};

}  // namespace ostv::ui
