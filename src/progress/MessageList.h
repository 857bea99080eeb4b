#pragma once
// The message box: an ordered list of lines the user reads.
#include <string>
#include <vector>

#include "progress/ProgressView.h"

namespace ostv {

class MessageList {
public:
    explicit MessageList(ProgressView* view = nullptr) : view_(view) {}
    void SetView(ProgressView* view) { view_ = view; }

    void Add(const std::string& text);
    // With no line yet the text becomes the first line.
    void ReplaceLast(const std::string& text);
    void Clear();

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    ProgressView* view_;
    std::vector<std::string> lines_;
};

}  // namespace ostv
