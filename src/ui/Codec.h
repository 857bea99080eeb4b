#pragma once
// The one place where the core's Windows-1252 bytes meet the toolkit's Unicode strings.
// Every byte maps to one character and back, including the five bytes that Windows-1252
// leaves unassigned (they stand for the C1 controls of the same value, as Windows does),
// so a stored password read into a field and stored again keeps every byte.
#include <QString>
#include <QValidator>
#include <string>
#include <string_view>

namespace ostv::ui {

QString FromAnsi(std::string_view bytes);

// The position of the first character Windows-1252 cannot hold, or -1.
qsizetype FindUnencodable(const QString& text);

// Callers make sure the text is encodable (AnsiValidator on every field); a character that
// is not is stored as '?'.
std::string ToAnsi(const QString& text);

// Refuses input holding a character that Windows-1252 cannot hold, so that what the user
// sees in a field is exactly what gets stored.
class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

}  // namespace ostv::ui
