/*
 * Converts between Windows-1252 bytes and QString, one UTF-16 unit per byte, through the
 * platform's table functions. A negative result from UnicodeToCp1252 marks a character with no
 * byte. FindUnencodable and the validator use it to refuse such text, and ToAnsi writes it as '?'.
 */
#include "ui/Codec.h"

#include <QApplication>

#include "platform/Windows1252.h"

namespace ostv::ui {

QString FromAnsi(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char ch : bytes) {
        // The byte is cast to unsigned first, so that values 0x80 and above index as 128 to 255
        // instead of going negative.
        const auto b = static_cast<unsigned char>(ch);
        text.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(b))));
    }
    return text;
}

qsizetype FindUnencodable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (UnicodeToCp1252(text[i].unicode()) < 0)
            return i;
    return -1;
}

std::string ToAnsi(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        const int b = UnicodeToCp1252(c.unicode());
        bytes.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return bytes;
}

QValidator::State AnsiValidator::validate(QString& input, int&) const
{
    // The validator never returns Intermediate. Any unencodable character rejects the whole edit
    // with a beep, so the field keeps its previous text.
    if (FindUnencodable(input) < 0)
        return Acceptable;
    QApplication::beep();
    return Invalid;
}

}  // namespace ostv::ui
