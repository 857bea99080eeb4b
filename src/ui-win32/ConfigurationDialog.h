#pragma once
// The configuration dialog (TForm2): a view over the configuration presenter, which keeps the
// profiles in an in-memory table and writes them at OK.
#include <functional>
#include <string>
#include <vector>

#include "langpack/TextSource.h"
#include "presenters/ConfigurationPresenter.h"
#include "ui-win32/Form.h"

namespace ostv::win32 {

class ConfigurationDialog final : public Form, private ConfigurationView {
public:
    ConfigurationDialog(IniFile& settings, const GameDirectory& dir, const TextSource& texts, HWND owner);

    // OK wrote the profiles; the Connection and Repair buttons.
    std::function<void()> profilesSaved;
    std::function<void()> connectionRequested;
    std::function<void()> repairRequested;

    // The table behind the fields; the password column holds the stored (scrambled) form.
    const std::vector<Profile>& Rows() const { return presenter_.Rows(); }
    int CurrentRow() const { return presenter_.CurrentRow(); }

protected:
    void OnShow() override { onActivated(); }
    void OnCommand(int id, int code, HWND control) override;
    void OnCloseBox() override { onCancel(); }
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
    EditedField FieldInEdit() const override;

    void onActivated();
    void onPatchSetChosen();
    void onChooseClient();
    void onConnection();
    void onRepair();
    void onCancel();
    void SetProgramText(HWND control, const std::string& text);
    void DrawGridRow(const DRAWITEMSTRUCT& item);
    void Warn(const std::string& message, HWND field);

    const TextSource& texts_;
    ConfigurationPresenter presenter_;
    HWND profileGrid_ = nullptr;
    HWND accountEdit_ = nullptr;
    HWND passwordEdit_ = nullptr;
    HWND clientEdit_ = nullptr;
    HWND chooseClientButton_ = nullptr;
    HWND patchSetCombo_ = nullptr;
    HWND shardEdit_ = nullptr;
    HWND addressEdit_ = nullptr;
    HWND repairButton_ = nullptr;
    HWND newButton_ = nullptr;
    HWND removeButton_ = nullptr;
    HWND connectionButton_ = nullptr;
    HWND cancelButton_ = nullptr;
    HWND okButton_ = nullptr;
    int programSetting_ = 0;     // the program, not the user, is changing a field
    int away_ = 0;               // a box or dialog of this form has the focus
    bool refusalShown_ = false;
};

}  // namespace ostv::win32
