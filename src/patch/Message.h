#pragma once
// A line that the patch engine reports: a language pack item by name, or, where the pack has
// no item (the UOP containers' files), the program's own text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProgramTexts.h"
#include "progress/Progress.h"

namespace ostv {

struct Message {
    constexpr Message() = default;
    constexpr Message(const char* item) : item(item) {}
    constexpr Message(std::string_view item) : item(item) {}
    // The program's own text about `file`, where the pack has no item.
    static constexpr Message Own(ProgramText text, std::string_view file)
    {
        Message m;
        m.own = text;
        m.file = file;
        return m;
    }

    bool IsOwn() const { return own.has_value(); }
    bool Empty() const { return item.empty() && !own; }

    std::string_view item;           // language pack item
    std::optional<ProgramText> own;  // the program's own text, when there is no item
    std::string_view file;           // the file that text names
};

inline std::string TextOf(const Progress& progress, const Message& m)
{
    return m.IsOwn() ? Tr(*m.own, {{"file", std::string(m.file)}}) : progress.Text(m.item);
}

inline void Report(const Progress& progress, const Message& m) { progress.box.Add(TextOf(progress, m)); }

}  // namespace ostv
