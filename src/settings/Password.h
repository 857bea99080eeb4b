#pragma once
// The stored form of account passwords: every byte moved 13 up (modulo 256). It is no
// protection, and the configuration dialog says so.
#include <optional>
#include <string>
#include <string_view>

namespace ostv {

std::string ScramblePassword(std::string_view text);
std::string UnscramblePassword(std::string_view text);

// A byte whose scrambled form the settings file cannot hold: 243 scrambles to NUL (ends the
// value) and 253 to a line feed (ends the line). The position of the first one, or none.
std::optional<std::size_t> FindUnstorablePasswordChar(std::string_view text);

}  // namespace ostv
