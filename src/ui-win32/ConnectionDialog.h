#pragma once
// TForm3, the connection dialog: the proxy of the update downloads, stored at every change.
#include "langpack/TextSource.h"
#include "presenters/ConnectionPresenter.h"
#include "ui-win32/Form.h"

namespace ostv::win32 {

class TForm3 final : public Form {
public:
    enum : int { kGroupBox1 = 100, kCheckBox1, kLabel1, kEdit1, kLabel2, kEdit2, kButton1 };

    TForm3(IniFile& settings, const TextSource& texts, HWND owner);

    void FormActivate();
    void CheckBox1Click();
    void Edit1Change();
    void Edit2Change();
    // OK and the close box; a port that is no number keeps the dialog open.
    void Button1Click();

protected:
    void OnShow() override { FormActivate(); }
    void OnCommand(int id, int code, HWND control) override;
    void OnCloseBox() override { Button1Click(); }

private:
    const TextSource& texts_;
    ConnectionPresenter presenter_;
};

}  // namespace ostv::win32
