#pragma once
// The repair dialog (TForm4): a view over the repair presenter, with the dialog's own box.
#include "langpack/TextSource.h"
#include "presenters/RepairPresenter.h"
#include "ui-win32/Form.h"
#include "ui-win32/MemoBox.h"

namespace ostv::win32 {

class RepairDialog final : public Form {
public:
    RepairDialog(const GameDirectory& dir, IniFile& settings, const TextSource& texts, HWND owner);

protected:
    void OnShow() override { onActivated(); }
    void OnCommand(int id, int code, HWND control) override;

private:
    void onActivated();
    void onRepair();

    const TextSource& texts_;
    MemoBox memo_;
    ProgressDisplay view_;
    RepairPresenter presenter_;
    HWND cdPathEdit_ = nullptr;
    HWND repairButton_ = nullptr;
    HWND okButton_ = nullptr;
};

}  // namespace ostv::win32
