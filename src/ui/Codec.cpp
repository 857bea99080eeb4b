#include "ui/Codec.h"

#include <QApplication>
#include <array>

namespace ostv::ui {
namespace {

// 0x80..0x9F; the unassigned ones map to the control character of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int Encode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

}  // namespace

QString FromAnsi(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
    return text;
}

qsizetype FindUnencodable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (Encode(text[i].unicode()) < 0)
            return i;
    return -1;
}

std::string ToAnsi(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        const int b = Encode(c.unicode());
        bytes.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return bytes;
}

QValidator::State AnsiValidator::validate(QString& input, int&) const
{
    if (FindUnencodable(input) < 0)
        return Acceptable;
    QApplication::beep();
    return Invalid;
}

}  // namespace ostv::ui
