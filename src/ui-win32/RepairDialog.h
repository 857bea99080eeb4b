#pragma once
// TForm4, the repair dialog: a view over the repair presenter, with the dialog's own box.
#include <memory>

#include "langpack/TextSource.h"
#include "presenters/RepairPresenter.h"
#include "ui-win32/Form.h"
#include "ui-win32/MemoBox.h"

namespace ostv::win32 {

class TForm4 final : public Form {
public:
    enum : int { kGroupBox1 = 100, kEdit1, kMemo1, kButton2, kButton3 };

    TForm4(const GameDirectory& dir, IniFile& settings, const TextSource& texts, HWND owner);

    void FormActivate();
    void Edit1Change();
    void Button2Click();
    void Button3Click() { Close(); }

protected:
    void OnShow() override { FormActivate(); }
    void OnCommand(int id, int code, HWND control) override;

private:
    const TextSource& texts_;
    MemoBox memo_;
    ProgressDisplay view_;
    RepairPresenter presenter_;
};

}  // namespace ostv::win32
