#pragma once
// The connection dialog (TForm3): the proxy of the update downloads, stored at every change.
#include "langpack/TextSource.h"
#include "presenters/ConnectionPresenter.h"
#include "ui-win32/Form.h"

namespace ostv::win32 {

class ConnectionDialog final : public Form {
public:
    ConnectionDialog(IniFile& settings, const TextSource& texts, HWND owner);

protected:
    void OnShow() override { onActivated(); }
    void OnCommand(int id, int code, HWND control) override;
    void OnCloseBox() override { onOk(); }

private:
    void onActivated();
    void onUseProxyChanged();
    // OK and the close box; a port that is no number keeps the dialog open.
    void onOk();

    const TextSource& texts_;
    ConnectionPresenter presenter_;
    HWND useProxyCheck_ = nullptr;
    HWND proxyEdit_ = nullptr;
    HWND portEdit_ = nullptr;
    HWND okButton_ = nullptr;
};

}  // namespace ostv::win32
