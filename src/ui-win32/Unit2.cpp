/*
 * Builds the configuration window in code and serves as the view the configuration presenter draws
 * through: a grid of shard names, six captioned fields and a row of buttons. User actions go to
 * the presenter, most of them after LeaveFields has stored the focused field, and the presenter
 * answers through the Show, Refuse and Tell methods. Two counters keep the directions apart:
 * programSetting_ marks text the window sets itself, so its change notifications are not reported
 * back. away_ marks a message box or dialog in front, so the focus it takes does not count as
 * leaving a field. FormActivate applies the translated captions and then opens the presenter.
 */
#include "ui-win32/Unit2.h"

#include <commctrl.h>
#include <commdlg.h>

#include "platform/ProgramTexts.h"
#include "presenters/ButtonRow.h"
#include "ui-win32/Text.h"

namespace ostv::win32 {
namespace {

// Posted when a password could not be stored on leaving its field, so the check runs again after
// the focus change has finished.
constexpr UINT kConfirmLeaveMessage = WM_APP + 2;
// The height each owner-drawn grid row gets in WM_MEASUREITEM.
constexpr int kRowHeight = 16;

// Counts up for its lifetime and down when the scope ends, also on an exception. Nested boxes
// therefore keep the count above zero until the outermost one closes.
struct Away {
    int& count;
    explicit Away(int& c) : count(c) { ++count; }
    ~Away() { --count; }
};

}  // namespace

TForm2::TForm2(IniFile& settings, const GameDirectory& dir, const TextSource& texts, HWND owner)
    : texts_(texts), presenter_(settings, dir, *this, [this] {
          if (profilesSaved)
              profilesSaved();
      })
{
    Create(L"TForm2", L"Ostrevan - Configuration", WS_POPUP | WS_CAPTION | WS_SYSMENU, 568, 286,
           owner);

    // Created in the tab order; the group boxes go beneath their fields afterwards.
    AddControl(L"LISTBOX", L"",
               LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER |
                   WS_TABSTOP | WS_CLIPSIBLINGS,
               0, 2, 129, 282, kStringGrid1);
    struct Box {
        int boxId, top;
        const wchar_t* caption;
        int fieldId;
    };
    // Boxes stand 44 pixels apart. Each field sits 16 below its box's top and 8 right of its left
    // edge, at 144.
    const Box boxes[] = {{kGroupBox1, 0, L"Accountname", kEdit1}, {kGroupBox6, 44, L"Password", kEdit5},
                         {kGroupBox2, 88, L"Client", kEdit2},     {kGroupBox3, 132, L"PatchFile", kComboBox1},
                         {kGroupBox4, 176, L"Shardname", kEdit3}, {kGroupBox5, 220, L"IP,PORT", kEdit4}};
    for (const Box& b : boxes) {
        AddControl(L"BUTTON", b.caption, BS_GROUPBOX | WS_CLIPSIBLINGS, 136, b.top, 425, 41, b.boxId);
        const int left = 136 + 8, top = b.top + 16;
        if (b.fieldId == kComboBox1) {
            // The combo is sorted and takes typed text in its own edit child.
            const HWND combo = AddControl(L"COMBOBOX", L"",
                                          CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP |
                                              WS_CLIPSIBLINGS,
                                          left, top, 409, 200, kComboBox1);
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            // The child edit is what takes typed and pasted text, so it is the window that must
            // refuse unencodable characters.
            if (GetComboBoxInfo(combo, &info))
                RefuseUnencodable(info.hwndItem);
            continue;
        }
        const DWORD password = b.fieldId == kEdit5 ? ES_PASSWORD : 0;
        const HWND edit = AddControl(L"EDIT", L"", ES_AUTOHSCROLL | password | WS_TABSTOP | WS_CLIPSIBLINGS, left, top,
                                     b.fieldId == kEdit2 ? 377 : 409, 21, b.fieldId, nullptr, WS_EX_CLIENTEDGE);
        RefuseUnencodable(edit);
        if (b.fieldId == kEdit2)
            AddControl(L"BUTTON", L"...", BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, 136 + 392, top, 25, 21,
                       kButton3);
    }
    // Without a password character set here, the field would show whatever default the system
    // gives ES_PASSWORD.
    SendMessageW(Item(kEdit5), EM_SETPASSWORDCHAR, L'*', 0);
    struct Button {
        int id, left;
        const wchar_t* caption;
    };
    // The buttons start 72 pixels apart and are 65 wide; FormActivate may widen and shift them for
    // translated captions.
    const Button buttons[] = {{kButton7, 136, L"Re&pair"}, {kButton1, 208, L"&New"},  {kButton2, 280, L"&Remove"},
                              {kButton6, 352, L"Conn&ection"}, {kButton5, 424, L"&Cancel"}, {kButton4, 496, L"&OK"}};
    for (const Button& b : buttons)
        AddControl(L"BUTTON", b.caption, BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS, b.left, 264, 65, 21, b.id);
    // The boxes are not tab stops, so moving them to the end of the z order leaves the fields' tab
    // order as they were created.
    for (const Box& b : boxes)
        SetWindowPos(Item(b.boxId), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    // The password hint.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    // The tool is registered with a fixed text here; FormActivate replaces it with the translated
    // hint.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the tooltip watch the mouse over the password field itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Item(kEdit5));
    std::wstring hint = L"Hinweis : Die Verschl\u00fcsselung des Passworts ist SEHR unsicher !!!";
    tool.lpszText = hint.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

LRESULT TForm2::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM:
        // The grid is a fixed-height owner-drawn list, so this one height serves every row.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
        return TRUE;
    case WM_DRAWITEM:
        DrawGridRow(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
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
void TForm2::DrawGridRow(const DRAWITEMSTRUCT& item)
{
    // Only the grid is drawn here; owner-draw requests from any other control are left alone.
    if (item.CtlID != kStringGrid1)
        return;
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The item id is -1 when the list is empty but focused: then only the background, grid line
    // and focus rectangle are drawn.
    if (item.itemID != static_cast<UINT>(-1)) {
        const int length = static_cast<int>(SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0));
        // One extra unit for the terminator LB_GETTEXT writes. A negative length (LB_ERR) counts
        // as empty.
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The text stops one pixel above the bottom so it does not cover the grid line drawn
        // there.
        RECT textBox{r.left + 2, r.top, r.right, r.bottom - 1};
        DrawTextW(dc, text.c_str(), -1, &textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The pen lives for one row; the old pen is selected back before it is deleted.
    const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &r);
}

void TForm2::OnCommand(int id, int code, HWND control)
{
    (void)control;
    // While the window sets a control itself, the notifications that causes are not taken as the
    // user's edits.
    const bool program = programSetting_ > 0;
    switch (id) {
    case kStringGrid1:
        if (code == LBN_SELCHANGE && !program)
            StringGrid1SelectCell(static_cast<int>(SendMessageW(Item(kStringGrid1), LB_GETCURSEL, 0, 0)));
        break;
    case kEdit1:
        // Losing the focus to a message box or dialog is no leave of the field.
        if (code == EN_KILLFOCUS && !away_)
            Edit1Exit();
        break;
    case kEdit5:
        if (code == EN_CHANGE && !program)
            presenter_.PasswordEdited();
        else if (code == EN_KILLFOCUS && !away_) {
            // Cleared first, so the posted check can tell whether this leave already showed its
            // own refusal.
            refusalShown_ = false;
            if (!Edit5Exit())
                PostMessageW(hwnd_, kConfirmLeaveMessage, 0, 0);
        }
        break;
    case kEdit2:
        if (code == EN_CHANGE)
            Edit2Change();
        break;
    case kEdit3:
        if (code == EN_CHANGE)
            Edit3Change();
        break;
    case kEdit4:
        if (code == EN_CHANGE)
            Edit4Change();
        break;
    case kComboBox1:
        // Entering and leaving the combo are ignored while a box or dialog has the focus, for the
        // same reason as the fields.
        if (code == CBN_SETFOCUS && !away_) {
            ComboBox1Enter();
        } else if (code == CBN_KILLFOCUS && !away_) {
            ComboBox1Exit();
        } else if (code == CBN_EDITCHANGE && !program) {
            // For typing, the edit already holds the new text.
            ComboBox1Change(WindowBytes(Item(kComboBox1)));
        } else if (code == CBN_SELCHANGE && !program) {
            // At CBN_SELCHANGE the edit does not yet show the chosen item, so the text is read
            // from the list at the selected index.
            const HWND combo = Item(kComboBox1);
            const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            if (index != CB_ERR) {
                const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
                // One extra unit for the terminator CB_GETLBTEXT writes, cut off afterwards.
                std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
                SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
                text.resize(static_cast<std::size_t>(length));
                ComboBox1Change(Narrow(text));
            }
        }
        break;
    default:
        // Everything else is a button, and only its click acts.
        if (code != BN_CLICKED)
            break;
        switch (id) {
        case kButton3: Button3Click(); break;
        case kButton7: Button7Click(); break;
        case kButton1: Button1Click(); break;
        case kButton2: Button2Click(); break;
        case kButton6: Button6Click(); break;
        case kButton5: Button5Click(); break;
        case kButton4: Button4Click(); break;
        default: break;
        }
    }
}

void TForm2::FormActivate()
{
    auto text = [&](const char* name) { return texts_.Text(name); };
    // The title keeps the program's name before the translated caption.
    SetWindowBytes(hwnd_, "Ostrevan - " + text("ConfigForm_TitleCaption"));
    const std::pair<int, const char*> captions[] = {
        {kGroupBox1, "ConfigForm_AccountCaption"},        {kGroupBox6, "ConfigForm_PasswordCaption"},
        {kGroupBox2, "ConfigForm_ClientCaption"},         {kGroupBox3, "ConfigForm_PatchFileCaption"},
        {kGroupBox4, "ConfigForm_ShardnameCaption"},      {kGroupBox5, "ConfigForm_LocationCaption"},
        {kButton7, "ConfigForm_RapairButtonCaption"},     {kButton1, "ConfigForm_NewButtonCaption"},
        {kButton2, "ConfigForm_RemoveButtonCaption"},     {kButton6, "ConfigForm_ConnectionButtonCaption"},
        {kButton5, "ConfigForm_CancelButtonCaption"},     {kButton4, "ConfigForm_OKButtonCaption"}};
    // Every caption is looked up by its name in the text source; a name the source lacks gets
    // whatever Text returns for it.
    for (const auto& [id, item] : captions)
        SetWindowBytes(Item(id), text(item));
    // A longer translation widens its button rather than squeezing its caption.
    const int row[] = {kButton7, kButton1, kButton2, kButton6, kButton5, kButton4};
    std::vector<Placement> design;
    std::vector<int> needed;
    for (std::size_t i = 0; i < std::size(row); ++i) {
        // The designed row repeats the constructor's: left edges 136, 208, 280, 352, 424 and 496,
        // each 65 wide at 264.
        design.push_back({136 + 72 * static_cast<int>(i), 264, 65, 21});
        // A button needs its caption's width plus the margin.
        needed.push_back(CaptionWidth(Item(row[i])) + kCaptionMargin);
    }
    // FitButtonRow returns one place per button, in the same order as the design.
    const std::vector<Placement> placed = FitButtonRow(design, needed, 136);
    for (std::size_t i = 0; i < std::size(row); ++i)
        SetWindowPos(Item(row[i]), nullptr, placed[i].left, placed[i].top, placed[i].width, placed[i].height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    std::wstring hint = Widen(text("ConfigForm_PasswordHintCaption"));
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Item(kEdit5));
    tool.lpszText = hint.data();
    // The tool keeps its registration, found by the window and the field handle; only its text
    // changes.
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));

    // The presenter fills the grid and the fields through the Show methods below; the focus then
    // goes to the grid.
    presenter_.Open();
    SetFocus(Item(kStringGrid1));
}

// The presenter's requests: draw, without reporting back what the program itself set,
// except the client, shard and address fields, whose change reports store the same values.

void TForm2::SetProgramText(HWND control, const std::string& text)
{
    // A counter rather than a flag, so a set nested inside another keeps notifications suppressed
    // until the outer one ends.
    ++programSetting_;
    SetWindowBytes(control, text);
    --programSetting_;
}

void TForm2::ShowPatchSetChoices(const std::vector<std::string>& names)
{
    const HWND combo = Item(kComboBox1);
    // The typed patch-set name is read before the list is reset and written back afterwards, so
    // replacing the choices keeps it.
    const std::string text = WindowBytes(combo);
    ++programSetting_;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : names)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(name).c_str()));
    SetWindowBytes(combo, text);
    --programSetting_;
}

void TForm2::ShowRows(const std::vector<std::string>& shards)
{
    const HWND grid = Item(kStringGrid1);
    ++programSetting_;
    // Redraw is off while the rows are replaced, so the list paints once afterwards instead of
    // once per row.
    SendMessageW(grid, WM_SETREDRAW, FALSE, 0);
    SendMessageW(grid, LB_RESETCONTENT, 0, 0);
    for (const std::string& shard : shards)
        SendMessageW(grid, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(shard).c_str()));
    SendMessageW(grid, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(grid, nullptr, TRUE);
    --programSetting_;
}

void TForm2::ShowRowShard(int row, const std::string& shard)
{
    const HWND grid = Item(kStringGrid1);
    ++programSetting_;
    // Deleting and reinserting a row can move the selection, so the selected index is read first
    // and restored.
    const LRESULT selected = SendMessageW(grid, LB_GETCURSEL, 0, 0);
    SendMessageW(grid, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendMessageW(grid, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(Widen(shard).c_str()));
    if (selected != LB_ERR)
        SendMessageW(grid, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    --programSetting_;
}

void TForm2::SelectRow(int row)
{
    ++programSetting_;
    SendMessageW(Item(kStringGrid1), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    --programSetting_;
}

void TForm2::ShowFields(const ProfileFields& fields)
{
    // Account, password and patch set are set under the counter, so the presenter does not hear
    // its own values as edits.
    SetProgramText(Item(kEdit1), fields.account);
    SetWindowBytes(Item(kEdit2), fields.client);
    SetWindowBytes(Item(kEdit3), fields.shard);
    SetWindowBytes(Item(kEdit4), fields.address);
    SetProgramText(Item(kEdit5), fields.password);
    SetProgramText(Item(kComboBox1), fields.patch);
}

void TForm2::ShowPatchSet(const std::string& name)
{
    SetProgramText(Item(kComboBox1), name);
}

void TForm2::ShowShardAndAddress(const std::string& shard, const std::string& address)
{
    SetWindowBytes(Item(kEdit3), shard);
    SetWindowBytes(Item(kEdit4), address);
}

void TForm2::SetAddressEnabled(bool enabled)
{
    EnableWindow(Item(kEdit4), enabled);
}

void TForm2::Tell(const std::string& message)
{
    // The box takes the focus; away_ keeps that from counting as the user leaving a field. The
    // box's title is the window's own caption.
    const Away away(away_);
    MessageBoxW(hwnd_, Widen(message).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONINFORMATION);
}

void TForm2::RefusePassword(const std::string& message)
{
    // Set before the box, so the posted check after this leave sees that the refusal was already
    // shown.
    refusalShown_ = true;
    {
        const Away away(away_);
        MessageBoxW(hwnd_, Widen(message).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONWARNING);
    }
    // The focus goes back to the field with all its text selected, ready to be typed over.
    SetFocus(Item(kEdit5));
    SendMessageW(Item(kEdit5), EM_SETSEL, 0, -1);
}

void TForm2::RefuseAddress(const std::string& message)
{
    {
        const Away away(away_);
        MessageBoxW(hwnd_, Widen(message).c_str(), WindowText(hwnd_).c_str(), MB_OK | MB_ICONWARNING);
    }
    // The address is handed back to the user the same way as a refused password.
    SetFocus(Item(kEdit4));
    SendMessageW(Item(kEdit4), EM_SETSEL, 0, -1);
}

// The user's actions, forwarded.

void TForm2::StringGrid1SelectCell(int row)
{
    // A refused leave puts the grid's selection back on the presenter's row, so the grid and the
    // shown fields keep to the same profile.
    if (!LeaveFields()) {
        SelectRow(presenter_.CurrentRow());
        return;
    }
    presenter_.SelectRow(row);
}

void TForm2::Edit1Exit()
{
    presenter_.AccountLeft(WindowBytes(Item(kEdit1)));
}

void TForm2::Edit2Change()
{
    presenter_.ClientChanged(WindowBytes(Item(kEdit2)));
}

void TForm2::Edit3Change()
{
    presenter_.ShardChanged(WindowBytes(Item(kEdit3)));
}

void TForm2::Edit4Change()
{
    presenter_.AddressChanged(WindowBytes(Item(kEdit4)));
}

bool TForm2::Edit5Exit()
{
    return presenter_.PasswordLeft(WindowBytes(Item(kEdit5)));
}

// Fields stored on leaving them are stored before another control acts, also when that
// control was reached without moving the focus (an access key). False when a password that
// cannot be stored stands; the user has been told.
bool TForm2::LeaveFields()
{
    const HWND focus = GetFocus();
    // The combo's focus rests on its edit child, hence the check of the focused window's parent.
    if (focus == Item(kEdit1))
        Edit1Exit();
    else if (focus && (focus == Item(kComboBox1) || GetParent(focus) == Item(kComboBox1)))
        ComboBox1Exit();
    else if (focus == Item(kEdit5))
        Edit5Exit();
    // ConfirmLeave runs in every case, also when no field held the focus.
    return presenter_.ConfirmLeave();
}

void TForm2::Button3Click()
{
    if (!LeaveFields())
        return;
    // The picker starts in the client path's directory: C:\game\client.exe gives C:\game. A path
    // without a slash leaves the start to the picker.
    std::wstring start = WindowText(Item(kEdit2));
    const auto slash = start.find_last_of(L"\\/");
    start = slash == std::wstring::npos ? std::wstring() : start.substr(0, slash);
    wchar_t file[MAX_PATH * 4] = L"";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    // The filter is the translated label, a NUL, *.exe and a NUL; 7 counts those characters
    // including both embedded NULs. The terminator c_str adds supplies the second NUL that ends
    // the list.
    const std::wstring filter = Widen(Tr(ProgramText::ExecutableFilter)) + std::wstring(L"\0*.exe\0", 7);
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrDefExt = L"exe";
    // The program's directory is the game directory; the picker must not move it.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    BOOL chosen;
    {
        // The picker takes the focus, which must not count as leaving a field.
        const Away away(away_);
        chosen = GetOpenFileNameW(&ofn);
    }
    if (!chosen)
        return;
    // A path Windows-1252 cannot hold is refused, and the field keeps its old text, as typing it
    // would have been refused.
    if (!Encodable(file)) {
        Tell(ConfigurationPresenter::UnstorableClientPathText());
        return;
    }
    // Setting the text reports it through Edit2Change as well; ClientChosen then gets the same
    // path.
    SetWindowTextW(Item(kEdit2), file);
    presenter_.ClientChosen(Narrow(file));
}

void TForm2::ComboBox1Enter()
{
    presenter_.PatchSetEntered();
}

void TForm2::ComboBox1Change(const std::string& text)
{
    presenter_.PatchSetChanged(text);
}

void TForm2::ComboBox1Exit()
{
    presenter_.PatchSetLeft(WindowBytes(Item(kComboBox1)));
}

void TForm2::Button1Click()
{
    // A new profile is made only after the focused field was stored and no unstorable password
    // stands.
    if (LeaveFields())
        presenter_.New();
}

void TForm2::Button2Click()
{
    // Removal waits for the same leave as New.
    if (LeaveFields())
        presenter_.Remove();
}

void TForm2::Button6Click()
{
    // The connection dialog takes the focus for its whole run, so away_ covers it.
    if (LeaveFields() && connectionRequested) {
        const Away away(away_);
        connectionRequested();
    }
}

void TForm2::Button7Click()
{
    if (LeaveFields() && repairRequested) {
        const Away away(away_);
        // The repair dialog likewise runs with away_ raised.
        repairRequested();
    }
}

void TForm2::Button4Click()
{
    // OK closes only when the fields could be left and the presenter accepted.
    if (LeaveFields() && presenter_.Ok())
        Close();
}

void TForm2::Button5Click()
{
    // Cancel does not call LeaveFields, so the focused field's leave handler does not run before
    // it.
    presenter_.Cancel();
    Close();
}

}  // namespace ostv::win32
