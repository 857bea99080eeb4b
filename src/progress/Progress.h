#pragma once
// What every step of a launch reports through: the message box, the gauge and the texts.
#include <string>
#include <string_view>

#include "langpack/TextSource.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"

namespace ostv {

struct Progress {
    MessageList& box;
    Gauge& gauge;
    const TextSource& texts;

    // Append the text of language pack item `name` as a new line.
    void Report(std::string_view name) const { box.Add(texts.Text(name)); }
    std::string Text(std::string_view name) const { return texts.Text(name); }
};

}  // namespace ostv
