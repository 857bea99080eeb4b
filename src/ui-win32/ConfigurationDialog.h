#pragma once
// TForm2, the configuration dialog: a view over the configuration presenter, which keeps the
// profiles in an in-memory table and writes them at OK.
#include <functional>
#include <string>
#include <vector>

#include "langpack/TextSource.h"
#include "presenters/ConfigurationPresenter.h"
#include "ui-win32/Form.h"

namespace ostv::win32 {

class TForm2 final : public Form, private ConfigurationView {
public:
    enum : int { kStringGrid1 = 100, kGroupBox1, kEdit1, kGroupBox6, kEdit5, kGroupBox2, kEdit2, kButton3,
                 kGroupBox3, kComboBox1, kGroupBox4, kEdit3, kGroupBox5, kEdit4, kButton7, kButton1, kButton2,
                 kButton6, kButton5, kButton4 };

    TForm2(IniFile& settings, const GameDirectory& dir, const TextSource& texts, HWND owner);

    // OK wrote the profiles; the Connection and Repair buttons.
    std::function<void()> profilesSaved;
    std::function<void()> connectionRequested;
    std::function<void()> repairRequested;

    const std::vector<Profile>& Rows() const { return presenter_.Rows(); }
    int CurrentRow() const { return presenter_.CurrentRow(); }

    void FormActivate();
    void StringGrid1SelectCell(int row);
    void Edit1Exit();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    bool Edit5Exit();
    void Button3Click();
    void ComboBox1Enter();
    void ComboBox1Change(const std::string& text);
    void ComboBox1Exit();
    void Button1Click();
    void Button2Click();
    void Button6Click();
    void Button7Click();
    void Button4Click();
    void Button5Click();

protected:
    void OnShow() override { FormActivate(); }
    void OnCommand(int id, int code, HWND control) override;
    void OnCloseBox() override { Button5Click(); }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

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

    bool LeaveFields();
    void SetProgramText(HWND control, const std::string& text);
    void DrawGridRow(const DRAWITEMSTRUCT& item);

    const TextSource& texts_;
    ConfigurationPresenter presenter_;
    HWND tooltip_ = nullptr;
    int programSetting_ = 0;     // the program, not the user, is changing a field
    int away_ = 0;               // a box or dialog of this form has the focus
    bool refusalShown_ = false;
};

}  // namespace ostv::win32
