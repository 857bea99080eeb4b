#pragma once
// TForm5, the about dialog: the banner, the web site button and OK.
#include <functional>
#include <string>

#include "ui-win32/Form.h"

namespace ostv::win32 {

class TForm5 final : public Form {
public:
    TForm5(std::string webAddress, std::function<void(const std::string&)> shellOpen, HWND owner);
    ~TForm5() override;

    void FormActivate();
    void FormHide();
    void Button1Click();
    void Button2Click() { Close(); }

protected:
    void OnShow() override { FormActivate(); }
    void OnHide() override { FormHide(); }
    void OnCommand(int id, int code, HWND control) override;
    // No close box: only OK closes the dialog.
    void OnCloseBox() override {}

private:
    std::string webAddress_;
    std::function<void(const std::string&)> shellOpen_;
    HBITMAP banner_ = nullptr;
    HWND webButton_ = nullptr;
    HWND okButton_ = nullptr;
};

// The 500 x 80 banner: the product name in large white letters over blue with light rays,
// the version small in the corner.
HBITMAP DrawBanner(const std::wstring& version);

}  // namespace ostv::win32
