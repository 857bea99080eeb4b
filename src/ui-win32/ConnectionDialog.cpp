/*
 * Builds the connection dialog from its window description and passes every check box click and
 * edit change straight to the connection presenter, so each change is stored at once. Each showing
 * loads the stored settings into the controls. OK and the close box close the dialog only when the
 * port text passes the presenter's port check.
 */
#include "ui-win32/ConnectionDialog.h"

#include <string>

#include "presenters/WindowDescriptions.h"

namespace ostv::win32 {

ConnectionDialog::ConnectionDialog(IniFile& settings, const TextSource& texts, HWND owner)
    : texts_(texts), presenter_(settings)
{
    Create(ConnectionDialogDescription(), owner);
    useProxyCheck_ = Control("CheckBox1");
    proxyEdit_ = Control("Edit1");
    portEdit_ = Control("Edit2");
    okButton_ = Control("Button1");
}

void ConnectionDialog::OnCommand(int, int code, HWND control)
{
    if (control == useProxyCheck_ && code == BN_CLICKED)
        onUseProxyChanged();
    else if (control == proxyEdit_ && code == EN_CHANGE)
        presenter_.ProxyChanged(WindowBytes(proxyEdit_));
    else if (control == portEdit_ && code == EN_CHANGE)
        presenter_.PortChanged(WindowBytes(portEdit_));
    else if (control == okButton_ && code == BN_CLICKED)
        onOk();
}

// Setting the check box and the fields stores them as the user's edit would, so a port that
// was missing or no number is stored as the number shown.
void ConnectionDialog::onActivated()
{
    ApplyCaptions(texts_);
    const ConnectionSettings shown = presenter_.Load();
    // BM_SETCHECK sends no BN_CLICKED, so the state before the change is read here and the
    // presenter is told by hand only when the state really changes.
    const bool checked = SendMessageW(useProxyCheck_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageW(useProxyCheck_, BM_SETCHECK, shown.useProxy ? BST_CHECKED : BST_UNCHECKED, 0);
    if (checked != shown.useProxy)
        Guarded(hwnd_, [&] { onUseProxyChanged(); });
    Guarded(hwnd_, [&] { SetWindowBytes(proxyEdit_, shown.proxy); });
    Guarded(hwnd_, [&] { SetWindowBytes(portEdit_, std::to_string(shown.port)); });
}

void ConnectionDialog::onUseProxyChanged()
{
    presenter_.UseProxyChanged(SendMessageW(useProxyCheck_, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

void ConnectionDialog::onOk()
{
    // An empty refusal means the port text is accepted.
    const std::string refusal = ConnectionPresenter::PortRefusal(WindowBytes(portEdit_));
    if (refusal.empty()) {
        Close();
        return;
    }
    // On a refusal the warning box takes the dialog's own title, and the whole port text is
    // selected so that typing replaces it.
    MessageBoxW(hwnd_, Widen(refusal).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONWARNING);
    SetFocus(portEdit_);
    SendMessageW(portEdit_, EM_SETSEL, 0, -1);
}

}  // namespace ostv::win32
