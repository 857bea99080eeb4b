#include "ui-win32/ConnectionDialog.h"

#include <algorithm>
#include <string>

namespace ostv::win32 {

TForm3::TForm3(IniFile& settings, const TextSource& texts, HWND owner) : texts_(texts), presenter_(settings)
{
    Create(L"TForm3", L"Ostrevan - Connection", WS_POPUP | WS_CAPTION | WS_SYSMENU, 457, 65, owner);
    const HWND box = AddControl(L"BUTTON", L"Proxy", BS_GROUPBOX | WS_CLIPSIBLINGS, 0, 0, 457, 65, kGroupBox1);
    AddControl(L"BUTTON", L"Use Proxy", BS_AUTOCHECKBOX | WS_TABSTOP | WS_CLIPSIBLINGS, 8, 16, 97, 17, kCheckBox1);
    AddControl(L"STATIC", L"Proxy", SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS, 8, 42, 26, 13, kLabel1);
    RefuseUnencodable(AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, 40, 38, 257, 21,
                                 kEdit1, nullptr, WS_EX_CLIENTEDGE));
    AddControl(L"STATIC", L"Port", SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS, 304, 42, 19, 13, kLabel2);
    RefuseUnencodable(AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, 328, 38, 41, 21,
                                 kEdit2, nullptr, WS_EX_CLIENTEDGE));
    AddControl(L"BUTTON", L"&OK", BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, 376, 38, 73, 21, kButton1);
    SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm3::OnCommand(int id, int code, HWND)
{
    if (id == kCheckBox1 && code == BN_CLICKED)
        CheckBox1Click();
    else if (id == kEdit1 && code == EN_CHANGE)
        Edit1Change();
    else if (id == kEdit2 && code == EN_CHANGE)
        Edit2Change();
    else if (id == kButton1 && code == BN_CLICKED)
        Button1Click();
}

// Setting the check box and the fields stores them as the user's edit would, so a port that
// was missing or no number is stored as the number shown.
void TForm3::FormActivate()
{
    auto text = [&](const char* name) { return texts_.Text(name); };
    SetWindowBytes(hwnd_, "Ostrevan - " + text("ConnectionForm_TitleCaption"));
    SetWindowBytes(Item(kGroupBox1), text("ConnectionForm_BoxCaption"));
    SetWindowBytes(Item(kCheckBox1), text("ConnectionForm_CheckBoxCaption"));
    SetWindowBytes(Item(kLabel1), text("ConnectionForm_ProxyCaption"));
    SetWindowBytes(Item(kLabel2), text("ConnectionForm_PortCaption"));
    SetWindowBytes(Item(kButton1), text("ConnectionForm_OKButtonCaption"));
    FitLabel(Item(kLabel1));
    FitLabel(Item(kLabel2));
    // Nothing lies right of the check box: it takes the width its caption needs.
    const int boxWidth = std::max(97, static_cast<int>(CaptionSize(Item(kCheckBox1)).cx) + 24);
    SetWindowPos(Item(kCheckBox1), nullptr, 0, 0, boxWidth, 17, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    const ConnectionSettings shown = presenter_.Load();
    const bool checked = SendMessageW(Item(kCheckBox1), BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageW(Item(kCheckBox1), BM_SETCHECK, shown.useProxy ? BST_CHECKED : BST_UNCHECKED, 0);
    if (checked != shown.useProxy)
        Guarded(hwnd_, [&] { CheckBox1Click(); });
    Guarded(hwnd_, [&] { SetWindowBytes(Item(kEdit1), shown.proxy); });
    Guarded(hwnd_, [&] { SetWindowBytes(Item(kEdit2), std::to_string(shown.port)); });
}

void TForm3::CheckBox1Click()
{
    presenter_.UseProxyChanged(SendMessageW(Item(kCheckBox1), BM_GETCHECK, 0, 0) == BST_CHECKED);
}

void TForm3::Edit1Change()
{
    presenter_.ProxyChanged(WindowBytes(Item(kEdit1)));
}

void TForm3::Edit2Change()
{
    presenter_.PortChanged(WindowBytes(Item(kEdit2)));
}

void TForm3::Button1Click()
{
    const std::string refusal = ConnectionPresenter::PortRefusal(WindowBytes(Item(kEdit2)));
    if (refusal.empty()) {
        Close();
        return;
    }
    MessageBoxW(hwnd_, Widen(refusal).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONWARNING);
    SetFocus(Item(kEdit2));
    SendMessageW(Item(kEdit2), EM_SETSEL, 0, -1);
}

}  // namespace ostv::win32
