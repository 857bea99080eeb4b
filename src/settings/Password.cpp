/*
 * Scrambling adds 13 to each byte and unscrambling adds 243, which wraps every byte back modulo
 * 256, so unscrambling a scrambled text gives back the same bytes for any input.
 */
#include "settings/Password.h"

namespace ostv {

namespace {

std::string Shift(std::string_view text, int by)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) + by);
    return out;
}

}  // namespace

std::string ScramblePassword(std::string_view text) { return Shift(text, 13); }
std::string UnscramblePassword(std::string_view text) { return Shift(text, 256 - 13); }

std::optional<std::size_t> FindUnstorablePasswordChar(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 243 || c == 253)
            return i;
    }
    return std::nullopt;
}

}  // namespace ostv
