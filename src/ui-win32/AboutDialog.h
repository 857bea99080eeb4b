#pragma once
// The about dialog (TForm5): the banner, the web site button and OK.
#include <functional>
#include <string>

#include "ui-win32/Form.h"

namespace ostv::win32 {

class AboutDialog final : public Form {
public:
    AboutDialog(std::string webAddress, std::function<void(const std::string&)> shellOpen, HWND owner);
    ~AboutDialog() override;

protected:
    // The buttons live only while the dialog is shown.
    void OnShow() override;
    void OnHide() override;
    void OnCommand(int id, int code, HWND control) override;
    // No close box: only OK closes the dialog.
    void OnCloseBox() override {}

private:
    void onOpenWebSite();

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
