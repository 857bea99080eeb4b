#pragma once
// A read-only box of text lines: the main window's message box and the repair dialog's.
#include <QPlainTextEdit>
#include <QStringList>

namespace ostv::ui {

class MemoBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoBox(QWidget* parent = nullptr);

    // Each shows the change at once and keeps the newest line in view.
    void AddLine(const QString& text);
    void ReplaceLastLine(const QString& text);  // with no line, the text becomes the first
    void ClearNow();

    const QStringList& Lines() const { return lines_; }

private:
    void ShowNow();

    QStringList lines_;
};

}  // namespace ostv::ui
