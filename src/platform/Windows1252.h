#pragma once
// The core's 8-bit texts (Windows-1252) and Unicode. Every byte maps to one character and
// back, including the five bytes Windows-1252 leaves unassigned (they stand for the C1
// controls of the same value, as Windows does), so a stored text keeps every byte.
#include <optional>
#include <string>
#include <string_view>

namespace ostv {

char32_t Cp1252ToUnicode(unsigned char byte);
// The byte for `c`, or -1 when Windows-1252 has none.
int UnicodeToCp1252(char32_t c);

std::string Cp1252ToUtf8(std::string_view bytes);
// None when the text is no valid UTF-8 or holds a character Windows-1252 lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// Letter case ignored for every letter Windows-1252 has in both cases.
bool EqualsNoCaseCp1252(std::string_view a, std::string_view b);

}  // namespace ostv
