#pragma once
// Where every text the user sees comes from, by item name.
#include <cstdint>
#include <string>
#include <string_view>

namespace ostv {

class TextSource {
public:
    virtual ~TextSource() = default;
    virtual std::string Text(std::string_view name) const = 0;
    // 0x00BBGGRR
    virtual std::uint32_t Colour(std::string_view name) const = 0;
};

}  // namespace ostv
