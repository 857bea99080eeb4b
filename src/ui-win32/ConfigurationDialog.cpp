/*
 * Win32 view of the profile configuration: it builds the window from its description, turns
 * control notifications into calls on ConfigurationPresenter, and carries out the presenter's
 * requests to show rows, fields and messages. Two counters keep the two sides from feeding each
 * other: programSetting_ is raised while the code itself changes a control, so the notifications
 * this causes are ignored, and away_ is raised while a message box, the file picker or another
 * window has focus, so the fields' focus-loss checks do not fire. A password the presenter will
 * not accept is followed up by a posted message once focus has settled.
 */
#include "ui-win32/ConfigurationDialog.h"

#include <commdlg.h>

#include "presenters/WindowDescriptions.h"
#include "platform/ProgramTexts.h"
#include "ui-win32/Text.h"

namespace ostv::win32 {
namespace {

// Posted, not sent, when the password field loses focus, so the confirmation runs only after the
// focus change has finished.
constexpr UINT kConfirmLeaveMessage = WM_APP + 2;
// Pixel height of every grid row, given to Windows in WM_MEASUREITEM.
constexpr int kRowHeight = 16;

// Looked up when the picker opens, not imported: under Wine, comdlg32 and the printing DLLs
// it brings took a good part of the program's start-up.
BOOL OpenFileDialog(OPENFILENAMEW* ofn)
{
    using Open = BOOL(WINAPI*)(OPENFILENAMEW*);
    // Looked up once, on the first call; when comdlg32 or its export is missing, open stays null
    // for good and every pick returns FALSE, as a cancelled dialog would.
    static const Open open = [] {
        const HMODULE comdlg32 = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return comdlg32 ? reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(comdlg32, "GetOpenFileNameW")))
                        : nullptr;
    }();
    return open && open(ofn);
}

// Raises a counter for its lifetime and lowers it on every exit, exceptions included; nested uses
// stack, so the counter is zero only when nothing has taken the focus away.
struct Away {
    int& count;
    explicit Away(int& c) : count(c) { ++count; }
    ~Away() { --count; }
};

}  // namespace

ConfigurationDialog::ConfigurationDialog(IniFile& settings, const GameDirectory& dir, const TextSource& texts,
                                         HWND owner)
    : texts_(texts), presenter_(settings, dir, *this, [this] {
          if (profilesSaved)
              profilesSaved();
      })
{
    // Create must run first: Control finds each child by its name in the description, so these
    // names have to match the ones there.
    Create(ConfigurationDialogDescription(), owner);
    profileGrid_ = Control("StringGrid1");
    accountEdit_ = Control("Edit1");
    passwordEdit_ = Control("Edit5");
    clientEdit_ = Control("Edit2");
    chooseClientButton_ = Control("Button3");
    patchSetCombo_ = Control("ComboBox1");
    shardEdit_ = Control("Edit3");
    addressEdit_ = Control("Edit4");
    repairButton_ = Control("Button7");
    newButton_ = Control("Button1");
    removeButton_ = Control("Button2");
    connectionButton_ = Control("Button6");
    cancelButton_ = Control("Button5");
    okButton_ = Control("Button4");
}

LRESULT ConfigurationDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
        return TRUE;
    case WM_DRAWITEM:
        DrawGridRow(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    // refusalShown_ is set by RefusePassword and cleared each time the password field loses focus,
    // so a refusal already shown during PasswordLeft suppresses this second notice.
    case kConfirmLeaveMessage:
        // A password that cannot be stored stands: say so again, unless it was said already
        // or the user went to another program.
        if (!refusalShown_ && Modal() && GetActiveWindow() == hwnd_)
            Guarded(hwnd_, [&] { presenter_.ConfirmLeave(); });
        return 0;
    default:
        return Form::OnMessage(message, wParam, lParam);
    }
}

// The grid's rows: the shard names in one column, with grid lines.
void ConfigurationDialog::DrawGridRow(const DRAWITEMSTRUCT& item)
{
    // WM_DRAWITEM may come from any owner-drawn child; only the grid is painted here.
    if (item.hwndItem != profileGrid_)
        return;
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // An itemID of -1 comes when the list is empty but has focus; then only the background, the
    // grid line and the focus rectangle are drawn.
    if (item.itemID != static_cast<UINT>(-1)) {
        // LB_GETTEXTLEN can report LB_ERR (-1), so the length is clamped to 0; the buffer gets one
        // extra character for the terminator and is trimmed after the copy.
        const int length = static_cast<int>(SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0));
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The text starts two pixels in and stops above the row's last pixel line, which the grid
        // line uses.
        RECT textBox{r.left + 2, r.top, r.right, r.bottom - 1};
        DrawTextW(dc, text.c_str(), -1, &textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // A pen is made for each row and deleted only after the previous pen is selected back, since
    // an object still selected into the DC must not be deleted.
    const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &r);
}

void ConfigurationDialog::OnCommand(int, int code, HWND control)
{
    // True while the code itself is changing a control; the selection, edit and patch set reports
    // this causes are dropped. Focus losses are dropped instead while away_ is up, so a message
    // box taking focus does not start another leave check.
    const bool program = programSetting_ > 0;
    if (control == profileGrid_) {
        if (code == LBN_SELCHANGE && !program)
            presenter_.SelectRow(static_cast<int>(SendMessageW(profileGrid_, LB_GETCURSEL, 0, 0)));
    } else if (control == accountEdit_) {
        if (code == EN_KILLFOCUS && !away_)
            presenter_.AccountLeft(WindowBytes(accountEdit_));
    } else if (control == passwordEdit_) {
        if (code == EN_CHANGE && !program) {
            presenter_.PasswordEdited();
        } else if (code == EN_KILLFOCUS && !away_) {
            refusalShown_ = false;
            if (!presenter_.PasswordLeft(WindowBytes(passwordEdit_)))
                PostMessageW(hwnd_, kConfirmLeaveMessage, 0, 0);
        }
    } else if (control == clientEdit_) {
        if (code == EN_CHANGE)
            presenter_.ClientChanged(WindowBytes(clientEdit_));
    } else if (control == shardEdit_) {
        if (code == EN_CHANGE)
            presenter_.ShardChanged(WindowBytes(shardEdit_));
    } else if (control == addressEdit_) {
        if (code == EN_CHANGE)
            presenter_.AddressChanged(WindowBytes(addressEdit_));
    } else if (control == patchSetCombo_) {
        if (code == CBN_SETFOCUS && !away_)
            presenter_.PatchSetEntered();
        else if (code == CBN_KILLFOCUS && !away_)
            presenter_.PatchSetLeft(WindowBytes(patchSetCombo_));
        else if (code == CBN_EDITCHANGE && !program)
            presenter_.PatchSetChanged(WindowBytes(patchSetCombo_));
        else if (code == CBN_SELCHANGE && !program)
            onPatchSetChosen();
    } else if (code == BN_CLICKED) {
        if (control == chooseClientButton_)
            onChooseClient();
        else if (control == repairButton_)
            onRepair();
        else if (control == newButton_)
            presenter_.New();
        else if (control == removeButton_)
            presenter_.Remove();
        else if (control == connectionButton_)
            onConnection();
        else if (control == cancelButton_)
            onCancel();
        else if (control == okButton_ && presenter_.Ok())
            Close();
    }
}

void ConfigurationDialog::onActivated()
{
    // Captions are applied before the presenter fills the controls, and the grid gets focus last,
    // so no field starts out being edited.
    ApplyCaptions(texts_);
    presenter_.Open();
    SetFocus(profileGrid_);
}

// The list's choice: its text, not yet the field's, is the new patch set.
void ConfigurationDialog::onPatchSetChosen()
{
    const LRESULT index = SendMessageW(patchSetCombo_, CB_GETCURSEL, 0, 0);
    // CB_ERR means nothing is selected in the list, so there is no choice to report.
    if (index == CB_ERR)
        return;
    const auto length = SendMessageW(patchSetCombo_, CB_GETLBTEXTLEN, index, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(patchSetCombo_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    presenter_.PatchSetChanged(Narrow(text));
}

// The presenter's requests: draw, without reporting back what the program itself set,
// except the client, shard and address fields, whose change reports store the same values.

void ConfigurationDialog::SetProgramText(HWND control, const std::string& text)
{
    // A counter, not a flag, so program changes nested inside another one keep the guard up until
    // the outer change ends.
    ++programSetting_;
    SetWindowBytes(control, text);
    --programSetting_;
}

void ConfigurationDialog::ShowPatchSetChoices(const std::vector<std::string>& names)
{
    // CB_RESETCONTENT also empties the combo box's edit text, so the text is saved first and put
    // back once the list is refilled.
    const std::string text = WindowBytes(patchSetCombo_);
    ++programSetting_;
    SendMessageW(patchSetCombo_, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : names)
        SendMessageW(patchSetCombo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(name).c_str()));
    SetWindowBytes(patchSetCombo_, text);
    --programSetting_;
}

void ConfigurationDialog::ShowRows(const std::vector<std::string>& shards)
{
    ++programSetting_;
    // Drawing is switched off while the list is refilled, and the whole grid is invalidated
    // afterwards, because turning redraw back on does not repaint by itself.
    SendMessageW(profileGrid_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(profileGrid_, LB_RESETCONTENT, 0, 0);
    for (const std::string& shard : shards)
        SendMessageW(profileGrid_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(shard).c_str()));
    SendMessageW(profileGrid_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(profileGrid_, nullptr, TRUE);
    --programSetting_;
}

void ConfigurationDialog::ShowRowShard(int row, const std::string& shard)
{
    ++programSetting_;
    // Deleting the row can drop the selection, so the selected index is saved and set again;
    // replacing the selected row 3 leaves row 3 selected.
    const LRESULT selected = SendMessageW(profileGrid_, LB_GETCURSEL, 0, 0);
    SendMessageW(profileGrid_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendMessageW(profileGrid_, LB_INSERTSTRING, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(Widen(shard).c_str()));
    if (selected != LB_ERR)
        SendMessageW(profileGrid_, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    --programSetting_;
}

void ConfigurationDialog::SelectRow(int row)
{
    ++programSetting_;
    SendMessageW(profileGrid_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    --programSetting_;
}

void ConfigurationDialog::ShowFields(const ProfileFields& fields)
{
    // Account, password and patch set are set as program changes; client, shard and address go
    // through SetWindowBytes without the guard, so their change reports reach the presenter with
    // the values it has just given.
    SetProgramText(accountEdit_, fields.account);
    SetWindowBytes(clientEdit_, fields.client);
    SetWindowBytes(shardEdit_, fields.shard);
    SetWindowBytes(addressEdit_, fields.address);
    SetProgramText(passwordEdit_, fields.password);
    SetProgramText(patchSetCombo_, fields.patch);
}

void ConfigurationDialog::ShowPatchSet(const std::string& name)
{
    SetProgramText(patchSetCombo_, name);
}

void ConfigurationDialog::ShowShardAndAddress(const std::string& shard, const std::string& address)
{
    SetWindowBytes(shardEdit_, shard);
    SetWindowBytes(addressEdit_, address);
}

void ConfigurationDialog::SetAddressEnabled(bool enabled)
{
    EnableWindow(addressEdit_, enabled);
}

void ConfigurationDialog::Tell(const std::string& message)
{
    // Away keeps the focus loss caused by the message box from reaching the presenter; the box
    // uses the dialog's title as its caption.
    const Away away(away_);
    MessageBoxW(hwnd_, Widen(message).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONINFORMATION);
}

// Says why the field's value cannot be used and puts the user back into it.
void ConfigurationDialog::Warn(const std::string& message, HWND field)
{
    {
        const Away away(away_);
        MessageBoxW(hwnd_, Widen(message).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONWARNING);
    }
    // Focus goes back to the field and its whole text is selected, ready to be typed over.
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

void ConfigurationDialog::RefusePassword(const std::string& message)
{
    // Set before the warning, so the posted confirmation, when it arrives, sees that the user was
    // already told.
    refusalShown_ = true;
    Warn(message, passwordEdit_);
}

void ConfigurationDialog::RefuseAddress(const std::string& message)
{
    Warn(message, addressEdit_);
}

EditedField ConfigurationDialog::FieldInEdit() const
{
    const HWND focus = GetFocus();
    if (!focus)
        return {};
    if (focus == accountEdit_)
        return {EditedField::Account, WindowBytes(accountEdit_)};
    // A drop-down combo box gives focus to its inner edit control, so a child of the combo box
    // also counts as the patch set field.
    if (focus == patchSetCombo_ || GetParent(focus) == patchSetCombo_)
        return {EditedField::PatchSet, WindowBytes(patchSetCombo_)};
    if (focus == passwordEdit_)
        return {EditedField::Password, WindowBytes(passwordEdit_)};
    // Any other control, or no focus at all, gives an empty EditedField.
    return {};
}

// The user's actions, forwarded.

void ConfigurationDialog::onChooseClient()
{
    // The presenter first checks the field being edited; when it refuses, the picker does not
    // open.
    if (!presenter_.LeaveFields())
        return;
    std::wstring start = WindowText(clientEdit_);
    // The picker starts in the folder of the current client path, the text before its last slash
    // or backslash; with no slash it starts in its own default folder.
    const auto slash = start.find_last_of(L"\\/");
    start = slash == std::wstring::npos ? std::wstring() : start.substr(0, slash);
    wchar_t file[MAX_PATH * 4] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    // The filter is a list of NUL-ended strings closed by one more NUL: the seven characters add
    // the separator, the pattern and the pattern's NUL, and c_str supplies the closing NUL.
    const std::wstring filter = Widen(Tr(ProgramText::ExecutableFilter)) + std::wstring(L"\0*.exe\0", 7);
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    // nMaxFile counts characters, which std::size gives for the wide array.
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrDefExt = L"exe";
    // The program's directory is the game directory; the picker must not move it.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    BOOL chosen;
    {
        const Away away(away_);
        chosen = OpenFileDialog(&ofn);
    }
    if (!chosen)
        return;
    // A path that Encodable refuses is not put into the field; the user is told why instead.
    if (!Encodable(file)) {
        Tell(ConfigurationPresenter::UnstorableClientPathText());
        return;
    }
    // Setting the field's text also fires EN_CHANGE, which reports the path through ClientChanged
    // before ClientChosen is called.
    SetWindowTextW(clientEdit_, file);
    presenter_.ClientChosen(Narrow(file));
}

void ConfigurationDialog::onConnection()
{
    // The callback runs only when the fields may be left and a handler is set; away_ stays up for
    // its whole run, so the other window taking focus does not trigger leave checks.
    if (presenter_.LeaveFields() && connectionRequested) {
        const Away away(away_);
        connectionRequested();
    }
}

void ConfigurationDialog::onRepair()
{
    if (presenter_.LeaveFields() && repairRequested) {
        const Away away(away_);
        repairRequested();
    }
}

void ConfigurationDialog::onCancel()
{
    // Cancel does not go through LeaveFields: the presenter is told first, then the dialog closes
    // whatever the fields hold.
    presenter_.Cancel();
    Close();
}

}  // namespace ostv::win32
