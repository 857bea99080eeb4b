/*
 * Shows the program's messages in a multi-line edit. Lines are appended after a CR LF, the last
 * line can be overwritten in place, and after each change the caret goes to the end so the newest
 * text is in view and painted at once. ProgressDisplay passes the progress view's calls on to the
 * box, and the percent on to the gauge when there is one.
 */
#include "ui-win32/MemoBox.h"

#include "ui-win32/Gauge.h"

namespace ostv::win32 {

MemoBox::MemoBox(HWND edit)
{
    if (edit)
        Attach(edit);
}

void MemoBox::Attach(HWND edit)
{
    edit_ = edit;
    SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);  // no 32 KB limit on a long run's lines
}

void MemoBox::Clear()
{
    SetWindowTextW(edit_, L"");
    hasLine_ = false;
    lastLineStart_ = 0;
    ShowNow();
}

void MemoBox::AddLine(const std::string& text)
{
    const int length = GetWindowTextLengthW(edit_);
    const std::wstring added = (hasLine_ ? L"\r\n" : L"") + Widen(text);
    // The new line begins after the old text and its separator: with 10 units shown, it begins at
    // 12.
    lastLineStart_ = length + (hasLine_ ? 2 : 0);
    hasLine_ = true;
    SendMessageW(edit_, EM_SETSEL, length, length);
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    ShowNow();
}

void MemoBox::ReplaceLastLine(const std::string& text)
{
    if (!hasLine_) {
        AddLine(text);
        return;
    }
    const std::wstring line = Widen(text);
    // Selecting from the last line's start to the end (-1) and replacing the selection rewrites
    // only that line.
    SendMessageW(edit_, EM_SETSEL, lastLineStart_, -1);
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    ShowNow();
}

void MemoBox::ShowNow()
{
    const int end = GetWindowTextLengthW(edit_);
    SendMessageW(edit_, EM_SETSEL, end, end);
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    // Painting at once shows the text even while the caller keeps the message loop from running.
    UpdateWindow(edit_);
}

void ProgressDisplay::GaugeChanged(int, int, int, int percent)
{
    // The gauge is optional: the repair dialog's display has none.
    if (gauge_)
        ShowGaugePercent(gauge_, percent);
}

}  // namespace ostv::win32
