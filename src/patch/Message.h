#pragma once
// A line that the patch engine reports: a language pack item by name, or, where the pack has
// no item (the UOP containers' files), the program's own English text.
#include <string>
#include <string_view>

#include "progress/Progress.h"

namespace ostv {

struct Message {
    constexpr Message() = default;
    constexpr Message(const char* item) : item(item) {}
    constexpr Message(std::string_view item) : item(item) {}
    static constexpr Message Own(std::string_view text)
    {
        Message m;
        m.own = text;
        return m;
    }

    bool IsOwn() const { return !own.empty(); }
    bool Empty() const { return item.empty() && own.empty(); }

    std::string_view item;  // language pack item
    std::string_view own;   // the program's own text, when there is no item
};

inline std::string TextOf(const Progress& progress, const Message& m)
{
    return m.IsOwn() ? std::string(m.own) : progress.Text(m.item);
}

inline void Report(const Progress& progress, const Message& m) { progress.box.Add(TextOf(progress, m)); }

}  // namespace ostv
