#include "ui-win32/RepairDialog.h"

namespace ostv::win32 {

TForm4::TForm4(const GameDirectory& dir, IniFile& settings, const TextSource& texts, HWND owner)
    : texts_(texts), view_(memo_, nullptr), presenter_(dir, settings, texts, view_)
{
    Create(L"TForm4", L"Ostrevan - Repair", WS_POPUP | WS_CAPTION | WS_SYSMENU, 516, 198, owner);
    const HWND box = AddControl(L"BUTTON", L"Path to Ultima Online CD", BS_GROUPBOX | WS_CLIPSIBLINGS, 0, 0, 513, 41,
                                kGroupBox1);
    RefuseUnencodable(AddControl(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, 8, 16, 497, 21, kEdit1,
                                 nullptr, WS_EX_CLIENTEDGE));
    memo_.Attach(AddControl(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS,
                            0, 48, 513, 121, kMemo1, nullptr, WS_EX_CLIENTEDGE));
    AddControl(L"BUTTON", L"&Repair", BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, 360, 176, 75, 21, kButton2);
    AddControl(L"BUTTON", L"&OK", BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, 440, 176, 75, 21, kButton3);
    SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm4::OnCommand(int id, int code, HWND)
{
    if (id == kEdit1 && code == EN_CHANGE)
        Edit1Change();
    else if (id == kButton2 && code == BN_CLICKED)
        Button2Click();
    else if (id == kButton3 && code == BN_CLICKED)
        Button3Click();
}

void TForm4::FormActivate()
{
    SetWindowBytes(hwnd_, "Ostrevan - " + texts_.Text("RepairForm_TitleCaption"));
    SetWindowBytes(Item(kGroupBox1), texts_.Text("RepairForm_BoxCaption"));
    SetWindowBytes(Item(kButton2), texts_.Text("RepairForm_RepairButtonCaption"));
    SetWindowBytes(Item(kButton3), texts_.Text("RepairForm_OKButtonCaption"));
    const std::string cdPath = presenter_.Open();
    SetWindowBytes(Item(kEdit1), cdPath);
}

void TForm4::Edit1Change()
{
    presenter_.CdPathChanged(WindowBytes(Item(kEdit1)));
}

void TForm4::Button2Click()
{
    const HWND button = Item(kButton2);
    EnableWindow(button, FALSE);
    struct EnableAgain {
        HWND button;
        ~EnableAgain() { EnableWindow(button, TRUE); }
    } enableAgain{button};
    presenter_.Repair(WindowBytes(Item(kEdit1)));
}

}  // namespace ostv::win32
