/*
 * Builds the repair dialog from its description and finds its controls by name. Its message box
 * becomes the view the repair presenter writes to. On showing, the captions are applied and the
 * presenter supplies the CD path. Edits to the path and clicks on Repair go to the presenter; OK
 * closes.
 */
#include "ui-win32/RepairDialog.h"

#include "presenters/WindowDescriptions.h"

namespace ostv::win32 {

RepairDialog::RepairDialog(const GameDirectory& dir, IniFile& settings, const TextSource& texts, HWND owner)
    : texts_(texts), view_(memo_, nullptr), presenter_(dir, settings, texts, view_)
{
    Create(RepairDialogDescription(), owner);
    cdPathEdit_ = Control("Edit1");
    repairButton_ = Control("Button2");
    okButton_ = Control("Button3");
    // The edit handle exists only after Create, so the box is attached here.
    memo_.Attach(Control("Memo1"));
}

void RepairDialog::OnCommand(int, int code, HWND control)
{
    // Each change of the path is passed on at once, as bytes.
    if (control == cdPathEdit_ && code == EN_CHANGE)
        presenter_.CdPathChanged(WindowBytes(cdPathEdit_));
    else if (control == repairButton_ && code == BN_CLICKED)
        onRepair();
    else if (control == okButton_ && code == BN_CLICKED)
        Close();
}

void RepairDialog::onActivated()
{
    ApplyCaptions(texts_);
    const std::string cdPath = presenter_.Open();
    SetWindowBytes(cdPathEdit_, cdPath);
}

void RepairDialog::onRepair()
{
    EnableWindow(repairButton_, FALSE);
    // Re-enables the button when the scope ends, also when Repair throws, so a failed repair never
    // leaves Repair disabled.
    struct EnableAgain {
        HWND button;
        ~EnableAgain() { EnableWindow(button, TRUE); }
    } enableAgain{repairButton_};
    presenter_.Repair(WindowBytes(cdPathEdit_));
}

}  // namespace ostv::win32
