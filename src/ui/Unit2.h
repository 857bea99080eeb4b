#pragma once
// TForm2, the configuration dialog: the profiles in an in-memory table, written at OK.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <string>
#include <vector>

#include "settings/Profiles.h"

namespace ostv::ui {

class TForm1;
class TForm3;
class TForm4;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TForm1& form1);
    void SetDialogs(TForm3* form3, TForm4* form4);

    // The table behind the fields; the password column holds the stored (scrambled) form.
    const std::vector<Profile>& Rows() const { return rows_; }
    int CurrentRow() const { return currentRow_; }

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
    QGroupBox* MakeBox(int top);
    void FillPatchSetList();
    void ShowRow(int row);
    void EmptyFields();
    void SelectGridRow(int row);
    void SetGridShard(int row);
    void LoadFromPatchSet(const std::string& name);
    bool LeaveFields();
    void RefusePassword();
    Profile& Current() { return rows_.at(static_cast<std::size_t>(currentRow_)); }

    TForm1& form1_;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
    std::vector<Profile> rows_;
    int currentRow_ = 0;
    bool filling_ = false;          // New and Remove empty the fields without touching a row
    bool selecting_ = false;        // the grid's selection moved by the program
    bool passwordRefused_ = false;  // the password field holds a password that was not stored
    bool refusalShown_ = false;
};

}  // namespace ostv::ui
