#pragma once
// TForm2, the configuration dialog: a view over the configuration presenter, which keeps the
// profiles in an in-memory table and writes them at OK.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <string>
#include <vector>

#include "langpack/TextSource.h"
#include "presenters/ConfigurationPresenter.h"

namespace ostv::ui {

class TForm2 : public QDialog, private ConfigurationView {
    Q_OBJECT
public:
    TForm2(IniFile& settings, const GameDirectory& dir, const TextSource& texts, QWidget* parent = nullptr);

    // The table behind the fields; the password column holds the stored (scrambled) form.
    const std::vector<Profile>& Rows() const { return presenter_.Rows(); }
    int CurrentRow() const { return presenter_.CurrentRow(); }

    QTableWidget* StringGrid1;
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QGroupBox* GroupBox6;
    QLineEdit* Edit5;
    QGroupBox* GroupBox2;
    QLineEdit* Edit2;
    QPushButton* Button3;
    QGroupBox* GroupBox3;
    QComboBox* ComboBox1;
    QGroupBox* GroupBox4;
    QLineEdit* Edit3;
    QGroupBox* GroupBox5;
    QLineEdit* Edit4;
    QPushButton* Button7;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button6;
    QPushButton* Button5;
    QPushButton* Button4;

signals:
    // OK wrote the profiles.
    void profilesSaved();
    void connectionRequested();
    void repairRequested();

public slots:
    void FormActivate();
    void StringGrid1SelectCell(int row);
    void Edit1Exit();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    bool Edit5Exit();
    void Button3Click();
    void ComboBox1Enter();
    void ComboBox1Change();
    void ComboBox1Exit();
    void Button1Click();
    void Button2Click();
    void Button6Click();
    void Button7Click();
    void Button4Click();
    void Button5Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ConfigurationView
    void ShowPatchSetChoices(const std::vector<std::string>& names) override;
    void ShowRows(const std::vector<std::string>& shards) override;
    void ShowRowShard(int row, const std::string& shard) override;
    void SelectRow(int row) override;
    void ShowFields(const ProfileFields& fields) override;
    void ShowPatchSet(const std::string& name) override;
    void ShowShardAndAddress(const std::string& shard, const std::string& address) override;
    void SetAddressEnabled(bool enabled) override;
    void Tell(const std::string& message) override;
    void RefusePassword(const std::string& message) override;
    void RefuseAddress(const std::string& message) override;

    QGroupBox* MakeBox(int top);
    bool LeaveFields();

    const TextSource& texts_;
    ConfigurationPresenter presenter_;
    bool selecting_ = false;     // the grid's selection moved by the program
    bool refusalShown_ = false;
};

}  // namespace ostv::ui
