/*
 * Keeps a read-only text box and lines_, its list of lines, in step; each change then scrolls to
 * the end and repaints at once instead of waiting for the event loop.
 */
#include "ui/MemoBox.h"

#include <QTextBlock>
#include <QTextCursor>

namespace ostv::ui {

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

// Lines are kept by hand: appendPlainText would fold an empty first line into the next.
void MemoBox::AddLine(const QString& text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the document's initial empty block and each later one opens a new
    // block, so blocks and lines_ match one to one.
    if (!lines_.isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    lines_.append(text);
    ShowNow();
}

void MemoBox::ReplaceLastLine(const QString& text)
{
    if (lines_.isEmpty()) {
        AddLine(text);
        return;
    }
    QTextCursor cursor(document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    lines_.last() = text;
    ShowNow();
}

void MemoBox::ClearNow()
{
    clear();
    lines_.clear();
    viewport()->repaint();
}

void MemoBox::ShowNow()
{
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
    viewport()->repaint();
}

}  // namespace ostv::ui
